#include "help_viewer.h"

#include <QFile>
#include <QHBoxLayout>
#include <QListWidget>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {
const char* const topicProperty = "helpTopic";

// The index lists every page's title with its address, as the contents page links them.
void fillIndex(QListWidget* index) {
    QFile contents(QStringLiteral(":/help/index.html"));
    if (!contents.open(QIODevice::ReadOnly))
        return;
    static const QRegularExpression link(QStringLiteral("<a href=\"([^\"]+)\">([^<]+)</a>"));
    const QString html = QString::fromUtf8(contents.readAll());
    for (auto it = link.globalMatch(html); it.hasNext();) {
        const auto match = it.next();
        auto* item = new QListWidgetItem(match.captured(2), index);
        item->setData(Qt::UserRole, QUrl(QStringLiteral("qrc:/help/") + match.captured(1)));
    }
    index->sortItems();
}
} // namespace

HelpViewer::HelpViewer(QWidget* parent)
    : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("HelpViewer"));
    setWindowTitle(QStringLiteral("Quillory Help"));
    resize(720, 520);

    m_index = new QListWidget(this);
    m_index->setObjectName(QStringLiteral("HelpIndex"));
    fillIndex(m_index);

    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("HelpBrowser"));
    m_browser->setOpenExternalLinks(true);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_index, 1);
    layout->addWidget(m_browser, 3);

    connect(m_index, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { m_browser->setSource(item->data(Qt::UserRole).toUrl()); });
    connect(m_index, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { m_browser->setSource(item->data(Qt::UserRole).toUrl()); });
}

QUrl HelpViewer::contentsPage() {
    return QUrl(QStringLiteral("qrc:/help/contents.html"));
}

QUrl HelpViewer::topicPage(int topic) {
    const QString name = QStringLiteral("topic%1.html").arg(topic);
    if (!QFile::exists(QStringLiteral(":/help/") + name))
        return {};
    return QUrl(QStringLiteral("qrc:/help/") + name);
}

void HelpViewer::present() {
    show();
    raise();
    activateWindow();
}

void HelpViewer::showContents() {
    m_browser->setSource(contentsPage());
    present();
}

void HelpViewer::showIndex() {
    m_browser->setSource(QUrl(QStringLiteral("qrc:/help/index.html")));
    m_index->setFocus();
    present();
}

void HelpViewer::showTopic(int topic) {
    showContents();
    const QUrl page = topicPage(topic);
    if (!page.isEmpty())
        m_browser->setSource(page);
}

QUrl HelpViewer::currentPage() const {
    return m_browser->source();
}

void HelpViewer::setHelpTopic(QWidget* window, int topic) {
    window->setProperty(topicProperty, topic);
}

const QWidget* HelpViewer::helpTopicOwner(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->property(topicProperty).isValid())
            return w;
    }
    return nullptr;
}

int HelpViewer::helpTopic(const QWidget* widget) {
    const QWidget* owner = helpTopicOwner(widget);
    return owner ? owner->property(topicProperty).toInt() : 0;
}
