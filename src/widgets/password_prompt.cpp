/*
 * Builds a modal password dialog that counts wrong entries. The caller's verify function judges
 * the text; OKButtonClick() accepts on a match, otherwise warns through Dialogs and either clears
 * the box for another try or rejects after AllowedTries failures. isAccepted() becomes true only
 * on the accepting path.
 */
#include "password_prompt.h"

#include "core/dialogs.h"
#include "dialog_frame.h"
#include "font_scale.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

PasswordPrompt::PasswordPrompt(Verify verify, Dialogs& dialogs, const Look& look, QWidget* parent)
    : QDialog(parent)
    , m_verify(std::move(verify))
    , m_dialogs(dialogs)
    , m_warningTitle(look.warningTitle) {
    auto* prompt = new QLabel(u"Enter your password"_s, this);
    m_password = new QLineEdit(this);
    m_password->setObjectName(u"PasswordEdit"_s);
    m_password->setEchoMode(QLineEdit::Password);
    // The box's minimum width grows with the font.
    m_password->setMinimumWidth(FontScale::scaled(220, m_password));
    prompt->setBuddy(m_password);

    m_ok = new QPushButton(u"&OK"_s, this);
    m_ok->setObjectName(u"OKButton"_s);
    // Default, so Enter presses OK; it stays disabled while the box is empty, enabled by the
    // textChanged handler.
    m_ok->setDefault(true);
    m_ok->setEnabled(false);
    auto* cancel = new QPushButton(u"&Cancel"_s, this);
    cancel->setObjectName(u"CancelButton"_s);
    connect(m_password, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_ok->setEnabled(!text.isEmpty()); });
    connect(m_ok, &QPushButton::clicked, this, &PasswordPrompt::OKButtonClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* fields = new QVBoxLayout;
    fields->addWidget(prompt);
    fields->addWidget(m_password);
    auto* top = new QHBoxLayout;
    top->addWidget(DialogFrame::picture(this, u"dialog-password"_s, look.pictureSize), 0, Qt::AlignTop);
    top->addLayout(fields, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(DialogFrame::buttonRow({m_ok, cancel}));
    DialogFrame::prepare(this, look.className, look.caption, look.helpTopic);
}

void PasswordPrompt::OKButtonClick() {
    if (m_verify(m_password->text())) {
        // The flag is set before accept() so it already reads true when the dialog's result is
        // handled.
        m_accepted = true;
        accept();
        return;
    }
    m_dialogs.warn(this, m_warningTitle, u"Invalid Password!"_s);
    // With AllowedTries at 3, the first two failures clear the box; the third rejects after its
    // warning.
    if (++m_wrongEntries >= AllowedTries) {
        reject();
        return;
    }
    // The wrong entry is cleared and focus returns to the box for the next try.
    m_password->clear();
    m_password->setFocus();
}
