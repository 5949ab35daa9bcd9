#include "frm_password.h"

#include "dialog_frame.h"
#include "core/dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFrmPassword::TFrmPassword(std::function<bool(const QString&)> verify, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent)
    , m_verify(std::move(verify))
    , m_dialogs(dialogs) {
    auto* prompt = new QLabel(u"Enter your password"_s, this);
    m_password = new QLineEdit(this);
    m_password->setObjectName(u"PasswordEdit"_s);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMinimumWidth(220);
    prompt->setBuddy(m_password);

    m_ok = new QPushButton(u"&OK"_s, this);
    m_ok->setObjectName(u"OKButton"_s);
    m_ok->setDefault(true);
    m_ok->setEnabled(false);
    auto* cancel = new QPushButton(u"&Cancel"_s, this);
    cancel->setObjectName(u"CancelButton"_s);
    connect(m_password, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_ok->setEnabled(!text.isEmpty()); });
    connect(m_ok, &QPushButton::clicked, this, &TFrmPassword::OKButtonClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* fields = new QVBoxLayout;
    fields->addWidget(prompt);
    fields->addWidget(m_password);
    auto* top = new QHBoxLayout;
    top->addWidget(DialogFrame::picture(this, u"dialog-password"_s), 0, Qt::AlignTop);
    top->addLayout(fields, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(DialogFrame::buttonRow({m_ok, cancel}));
    DialogFrame::prepare(this, u"TFrmPassword"_s, u"Quillory - Enter Password"_s, HelpTopic);
}

void TFrmPassword::OKButtonClick() {
    if (m_verify(m_password->text())) {
        accept();
        return;
    }
    m_dialogs.warn(this, u"Quillory"_s, u"Invalid Password!"_s);
    if (++m_wrongEntries >= AllowedTries) {
        reject();
        return;
    }
    m_password->clear();
    m_password->setFocus();
}
