/*
 * Builds the About box: a bold double-size name, the version and the credit beside the program
 * picture, two side buttons, two clickable link texts and a Close button. The home page button and
 * its link share one lambda that opens the page through the shell; the contact link opens a
 * mailto: address, while the Author button only opens a help topic through the callback. Close
 * rejects the dialog, and DialogFrame::prepare runs last, once the layout is set.
 */
#include "frm_about.h"

#include "clickable_text.h"
#include "widgets/dialog_frame.h"
#include "core/shell.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
QPushButton* button(QWidget* parent, const QString& name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // No button made here becomes default by taking focus, so Enter presses only the one set as
    // default, Close.
    b->setAutoDefault(false);
    return b;
}
} // namespace

QString TFrmAbout::creditLine() {
    return u"A personal organiser made with care, for you."_s;
}

TFrmAbout::TFrmAbout(Shell& shell, QUrl homePage, QString authorAddress, std::function<void(int)> showHelp,
                     QWidget* parent)
    : QDialog(parent)
    , m_shell(shell)
    , m_homePage(std::move(homePage))
    , m_authorAddress(std::move(authorAddress)) {
    auto* name = new QLabel(u"Quillory"_s, this);
    name->setObjectName(u"NameLabel"_s);
    QFont large = name->font();
    large.setBold(true);
    large.setPointSizeF(large.pointSizeF() * 2);
    name->setFont(large);
    auto* version = new QLabel(u"(Version 1.0 - 10.30.2001)"_s, this);
    version->setObjectName(u"VersionLabel"_s);
    auto* credit = new QLabel(creditLine(), this);
    credit->setObjectName(u"CreditLabel"_s);

    auto* homePageButton = button(this, u"HomePageButton"_s, u"&Home Page"_s);
    auto* authorButton = button(this, u"AuthorButton"_s, u"&Author"_s);
    auto* homePageLink = new ClickableText(u"Quillory Home Page:\n"_s + m_homePage.toString(), this);
    homePageLink->setObjectName(u"HomePageLink"_s);
    auto* authorLink = new ClickableText(u"Contact Author:\n"_s + m_authorAddress, this);
    authorLink->setObjectName(u"ContactAuthorLink"_s);
    auto* close = button(this, u"CloseButton"_s, u"&Close"_s);
    close->setDefault(true);

    // The lambda captures this and reads m_homePage at click time, so both connections below open
    // the same page.
    const auto openHomePage = [this] {
        m_shell.openUrl(m_homePage);
    };
    connect(homePageButton, &QPushButton::clicked, this, openHomePage);
    connect(homePageLink, &ClickableText::clicked, this, openHomePage);
    connect(authorLink, &ClickableText::clicked, this,
            [this] { m_shell.openUrl(QUrl(u"mailto:"_s + m_authorAddress)); });
    // showHelp is copied into the lambda, so the caller's function object need not outlive this
    // constructor.
    connect(authorButton, &QPushButton::clicked, this, [showHelp] { showHelp(AuthorHelpTopic); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* texts = new QVBoxLayout;
    texts->addWidget(name);
    texts->addWidget(version);
    texts->addWidget(credit);
    auto* sideButtons = new QVBoxLayout;
    sideButtons->addWidget(homePageButton);
    sideButtons->addWidget(authorButton);
    sideButtons->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addWidget(DialogFrame::picture(this), 0, Qt::AlignTop);
    top->addLayout(texts, 1);
    top->addLayout(sideButtons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addSpacing(8);
    layout->addWidget(homePageLink);
    layout->addWidget(authorLink);
    layout->addLayout(DialogFrame::buttonRow({close}));
    // prepare comes last because it needs the layout already on the dialog.
    DialogFrame::prepare(this, u"TFrmAbout"_s, u"About Quillory"_s, HelpTopic);
}
