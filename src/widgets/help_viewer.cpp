/*
 * Shows the help pages built into the resources in one window: an index list on the left, filled
 * from the links of the index page, and a text browser on the right with Back and Forward buttons
 * tied to its history. showContents(), showIndex() and showTopic() set the browser's page and call
 * present(), which picks the modality from any open modal dialog and places the window over the
 * window that asked. Every page change runs pageChanged(), which moves the index selection to that
 * page's entry. Topic numbers live as a dynamic property on windows and are found by walking up
 * the parent chain.
 */
#include "help_viewer.h"

#include "font_scale.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QShortcut>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// The dynamic property under which setHelpTopic() stores a topic and helpTopicOwner() looks for
// one.
const char* const topicProperty = "helpTopic";

// The index lists every page's title with its address, as the contents page links them.
void fillIndex(QListWidget* index) {
    QFile contents(QStringLiteral(":/help/index.html"));
    // Without the index resource the list stays empty; the browser still works.
    if (!contents.open(QIODevice::ReadOnly))
        return;
    // Captures the address, then the title: <a href="topic6.html">Schedule</a> gives the entry
    // "Schedule" for qrc:/help/topic6.html. A link whose text holds other tags does not match and
    // gets no entry.
    static const QRegularExpression link(QStringLiteral("<a href=\"([^\"]+)\">([^<]+)</a>"));
    const QString html = QString::fromUtf8(contents.readAll());
    for (auto it = link.globalMatch(html); it.hasNext();) {
        const auto match = it.next();
        auto* item = new QListWidgetItem(match.captured(2), index);
        item->setData(Qt::UserRole, QUrl(QStringLiteral("qrc:/help/") + match.captured(1)));
    }
    // Entries are sorted by title, not kept in the index page's order.
    index->sortItems();
}

QPushButton* navigationButton(QWidget* parent, const QString& name, const QString& caption,
                              QStyle::StandardPixmap picture) {
    auto* button = new QPushButton(parent->style()->standardIcon(picture), caption, parent);
    button->setObjectName(name);
    // Not auto-default, so Enter does not press it; it starts disabled until the browser reports
    // history in that direction.
    button->setAutoDefault(false);
    button->setEnabled(false);
    return button;
}

// Over the window that asked, whole on that window's screen.
void placeOver(QWidget* viewer, const QWidget* asker) {
    // With no asking window, the primary screen and its centre are used.
    const QScreen* screen = asker ? asker->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // A viewer bigger than the screen's free area is shrunk to fit it.
    const QSize size = viewer->size().boundedTo(available.size());
    QPoint topLeft = asker ? asker->frameGeometry().center() - QPoint(size.width() / 2, size.height() / 2)
                           : available.center() - QPoint(size.width() / 2, size.height() / 2);
    // Clamping keeps the whole window on screen: with a free area 1920 wide from 0, width 720 and
    // a centre at x 1900, the left edge 1540 is pulled back to 1200.
    topLeft.setX(std::clamp(topLeft.x(), available.left(), available.right() + 1 - size.width()));
    topLeft.setY(std::clamp(topLeft.y(), available.top(), available.bottom() + 1 - size.height()));
    viewer->setGeometry(QRect(topLeft, size));
}
} // namespace

HelpViewer::HelpViewer(QWidget* parent)
    : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("HelpViewer"));
    setWindowTitle(QStringLiteral("Quillory Help"));
    // The 720 by 520 size grows with the font's height.
    resize(FontScale::scaled(QSize(720, 520), this));

    m_index = new QListWidget(this);
    m_index->setObjectName(QStringLiteral("HelpIndex"));
    fillIndex(m_index);

    m_index->setAccessibleName(QStringLiteral("Help contents"));

    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("HelpBrowser"));
    m_browser->setOpenExternalLinks(true);

    auto* back =
        navigationButton(this, QStringLiteral("BackButton"), QStringLiteral("&Back"), QStyle::SP_ArrowBack);
    auto* forward = navigationButton(this, QStringLiteral("ForwardButton"), QStringLiteral("&Forward"),
                                     QStyle::SP_ArrowForward);
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName(QStringLiteral("CloseButton"));
    close->setAutoDefault(false);
    connect(back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
    connect(forward, &QPushButton::clicked, m_browser, &QTextBrowser::forward);
    // The browser's history signals enable and disable the two buttons.
    connect(m_browser, &QTextBrowser::backwardAvailable, back, &QWidget::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, forward, &QWidget::setEnabled);
    // Every new source, by link, history or index, updates the index selection.
    connect(m_browser, &QTextBrowser::sourceChanged, this, &HelpViewer::pageChanged);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(back);
    buttons->addWidget(forward);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* pages = new QHBoxLayout;
    // Stretch 1 against 3 gives the index a quarter of the width.
    pages->addWidget(m_index, 1);
    pages->addWidget(m_browser, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addLayout(pages, 1);

    // Activation (Enter or double-click) and a single click both open the entry's page.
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
    // Topic 6 looks for ":/help/topic6.html"; a topic without a resource gives an empty URL.
    if (!QFile::exists(QStringLiteral(":/help/") + name))
        return {};
    return QUrl(QStringLiteral("qrc:/help/") + name);
}

void HelpViewer::present() {
    // A modal dialog blocks every window shown before it: from inside one, the viewer is
    // shown as the newest modal window, over the dialog. Modality changes only while hidden.
    QWidget* modal = QApplication::activeModalWidget();
    // The viewer itself, when already shown modally, is not a dialog to open over.
    if (modal == this)
        modal = nullptr;
    const Qt::WindowModality wanted = modal ? Qt::ApplicationModal : Qt::NonModal;
    if (isVisible() && windowModality() != wanted)
        hide();
    // Only a hidden viewer gets its modality and position set; one still shown with the right
    // modality stays where it is.
    if (!isVisible()) {
        setWindowModality(wanted);
        // Placed over the modal dialog when there is one, else over the active window.
        placeOver(this, modal ? modal : QApplication::activeWindow());
    }
    show();
    raise();
    activateWindow();
}

void HelpViewer::pageChanged(const QUrl& page) {
    // The contents list follows the page shown, by link or by Back and Forward: the entry of
    // that very place, else the first entry of the page.
    QListWidgetItem* shown = nullptr;
    for (int i = 0; i < m_index->count(); ++i) {
        const QUrl entry = m_index->item(i)->data(Qt::UserRole).toUrl();
        // An exact match, fragment included, wins at once; otherwise the first entry with the same
        // file name is kept.
        if (entry == page) {
            shown = m_index->item(i);
            break;
        }
        if (!shown && entry.fileName() == page.fileName())
            shown = m_index->item(i);
    }
    if (shown)
        m_index->setCurrentItem(shown);
    else
        m_index->clearSelection();
    // Screen readers hear the page's title, or a fixed name when it has none.
    m_browser->setAccessibleName(m_browser->documentTitle().isEmpty() ? QStringLiteral("Help page")
                                                                      : m_browser->documentTitle());
}

QString HelpViewer::currentIndexEntry() const {
    const QListWidgetItem* item = m_index->currentItem();
    // isSelected() is checked too because clearSelection() leaves a current item in place.
    return item && item->isSelected() ? item->text() : QString();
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
    // The contents go first so the viewer is shown even when the topic has no page; with one, Back
    // returns to the contents.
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
    // The nearest widget with the property wins; a stored 0 still counts as set, although
    // helpTopic() then returns 0 as for none.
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
