#include "frm_diary_password.h"

#include "core/app_context.h"
#include "core/dialogs.h"
#include "core/password_store.h"
#include "core/settings_names.h"
#include "core/settings_store.h"
#include "widgets/help_viewer.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
QLabel* passwordPicture(QWidget* parent) {
    QIcon icon = QIcon::fromTheme(u"dialog-password"_s);
    if (icon.isNull())
        icon = QApplication::windowIcon();
    if (icon.isNull())
        icon = parent->style()->standardIcon(QStyle::SP_MessageBoxQuestion);
    auto* label = new QLabel(parent);
    label->setPixmap(icon.pixmap(32, 32));
    return label;
}
} // namespace

TFrmDiaryPassword::TFrmDiaryPassword(AppContext& context, QWidget* parent)
    : QDialog(parent)
    , m_context(context)
    , m_password(std::make_unique<PasswordStore>(context.store, Settings::DiaryPassword)) {
    setObjectName(u"TFrmDiaryPassword"_s);
    setWindowTitle(u"Diary - Enter Password"_s);
    setModal(true);
    HelpViewer::setHelpTopic(this, HelpTopic);

    auto* prompt = new QLabel(u"Enter your password"_s, this);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(u"PasswordEdit"_s);
    m_edit->setEchoMode(QLineEdit::Password);
    m_edit->setMinimumWidth(220);
    prompt->setBuddy(m_edit);

    m_ok = new QPushButton(u"&OK"_s, this);
    m_ok->setObjectName(u"OKButton"_s);
    m_ok->setDefault(true);
    m_ok->setEnabled(false);
    auto* cancel = new QPushButton(u"&Cancel"_s, this);
    cancel->setObjectName(u"CancelButton"_s);
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString& text) { m_ok->setEnabled(!text.isEmpty()); });
    connect(m_ok, &QPushButton::clicked, this, &TFrmDiaryPassword::OKButtonClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* fields = new QVBoxLayout;
    fields->addWidget(prompt);
    fields->addWidget(m_edit);
    auto* top = new QHBoxLayout;
    top->addWidget(passwordPicture(this), 0, Qt::AlignTop);
    top->addLayout(fields, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);

    // Centred on the desktop rather than on the window that asked.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        adjustSize();
        move(screen->availableGeometry().center() - rect().center());
    }
}

TFrmDiaryPassword::~TFrmDiaryPassword() = default;

void TFrmDiaryPassword::OKButtonClick() {
    if (m_password->verify(m_edit->text())) {
        m_accepted = true;
        accept();
        return;
    }
    m_context.dialogs.warn(this, u"Diary"_s, u"Invalid Password!"_s);
    if (++m_wrongEntries >= AllowedTries) {
        reject();
        return;
    }
    m_edit->clear();
    m_edit->setFocus();
}

void TFrmDiaryPassword::done(int result) {
    m_context.store.write(Settings::DiaryTermination, !m_accepted);
    QDialog::done(m_accepted ? QDialog::Accepted : result);
}
