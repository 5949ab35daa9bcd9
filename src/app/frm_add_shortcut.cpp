/*
 * Builds the Add Shortcut dialog: a file field with a browse button, a name field, and Add and
 * Cancel buttons. Each change of the file text replaces the name with one suggested from the file,
 * and each change of either field re-checks whether Add is enabled, so Add can accept only with
 * both fields filled in. Callers read fileName() and shortcutName() once the dialog is accepted.
 */
#include "frm_add_shortcut.h"

#include "widgets/dialog_frame.h"
#include "core/dialogs.h"
#include "widgets/font_scale.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFrmAddShortcut::TFrmAddShortcut(Dialogs& dialogs, QWidget* parent)
    : QDialog(parent)
    , m_dialogs(dialogs) {
    m_file = new QLineEdit(this);
    m_file->setObjectName(u"FileNameEdit"_s);
    m_file->setAccessibleName(u"File to open"_s);
    m_file->setMinimumWidth(FontScale::scaled(300, m_file));
    auto* browse = new QToolButton(this);
    browse->setObjectName(u"BrowseButton"_s);
    browse->setAccessibleName(u"Browse for the file"_s);
    browse->setText(u"..."_s);
    browse->setToolTip(u"Browse"_s);
    browse->setStatusTip(u"Browse"_s);
    m_name = new QLineEdit(this);
    m_name->setObjectName(u"ShortcutNameEdit"_s);

    m_add = new QPushButton(u"&Add Shortcut"_s, this);
    m_add->setObjectName(u"AddShortcutButton"_s);
    m_add->setDefault(true);
    auto* cancel = new QPushButton(u"&Cancel"_s, this);
    cancel->setObjectName(u"CancelButton"_s);
    cancel->setAutoDefault(false);

    // A new file text overwrites any name the user typed; setting the name fires its own
    // textChanged, so updateAddButton runs twice here.
    connect(m_file, &QLineEdit::textChanged, this, [this](const QString& file) {
        m_name->setText(suggestedName(file));
        updateAddButton();
    });
    connect(m_name, &QLineEdit::textChanged, this, &TFrmAddShortcut::updateAddButton);
    connect(browse, &QToolButton::clicked, this, &TFrmAddShortcut::BrowseButtonClick);
    connect(m_add, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(browse);
    auto* form = new QFormLayout;
    form->addRow(u"File name"_s, fileRow);
    form->addRow(u"Shortcut name"_s, m_name);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(DialogFrame::buttonRow({m_add, cancel}));
    DialogFrame::prepare(this, u"TFrmAddShortcut"_s, u"Add Shortcut...."_s, HelpTopic);
    // Both fields start empty, so this first call leaves Add disabled.
    updateAddButton();
}

QString TFrmAddShortcut::fileName() const {
    return m_file->text();
}

QString TFrmAddShortcut::shortcutName() const {
    return m_name->text();
}

QString TFrmAddShortcut::suggestedName(const QString& file) {
    const QString name = QFileInfo(file).fileName();
    // The dot must sit exactly four from the end: "Editor.exe" (size 10, dot at index 6) gives
    // "Editor"; ".bat" alone (dot at index 0) gives an empty name, which leaves Add disabled.
    if (name.size() >= 4 && name.at(name.size() - 4) == u'.')
        return name.chopped(4);
    return name;
}

void TFrmAddShortcut::BrowseButtonClick() {
    // Any file may be a shortcut; programs are simply listed first.
    const QString chosen = m_dialogs.openFileName(
        this, u"Browse..."_s, QFileInfo(m_file->text()).absolutePath(), u"Programs (*);;All Files (*)"_s);
    // A cancelled file dialog returns an empty name and leaves the file field unchanged.
    if (!chosen.isEmpty())
        m_file->setText(chosen);
}

void TFrmAddShortcut::updateAddButton() {
    m_add->setEnabled(!m_file->text().isEmpty() && !m_name->text().isEmpty());
}
