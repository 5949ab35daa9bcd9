/*
 * Lists the stored shortcuts by name in store order, and removes the current one after a yes/no
 * question, from the Remove button or the Delete key in the list. List row r stands for shortcut
 * number r + 1 in the store, so the list must keep the store's order. Removing also takes the item
 * out of the list, so the rows below move up one, as the store renumbers the later shortcuts. The
 * Remove button is enabled only while the list has items.
 */
#include "frm_remove_shortcut.h"

#include "widgets/dialog_frame.h"
#include "core/dialogs.h"
#include "shortcuts.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFrmRemoveShortcut::TFrmRemoveShortcut(SettingsStore& store, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent)
    , m_store(store)
    , m_dialogs(dialogs) {
    auto* caption = new QLabel(u"Here are the shortcuts:"_s, this);
    m_list = new QListWidget(this);
    m_list->setObjectName(u"ShortcutsList"_s);
    m_list->setAccessibleName(u"Shortcuts"_s);
    // The filter sends the Delete key to RemoveButtonClick.
    m_list->installEventFilter(this);
    caption->setBuddy(m_list);
    for (const Shortcut& shortcut : Shortcuts::stored(m_store))
        m_list->addItem(shortcut.name);

    m_remove = new QPushButton(u"&Remove"_s, this);
    m_remove->setObjectName(u"RemoveButton"_s);
    // An empty store leaves nothing to remove, so the button starts disabled.
    m_remove->setEnabled(m_list->count() > 0);
    auto* close = new QPushButton(u"&Close"_s, this);
    close->setObjectName(u"CloseButton"_s);
    connect(m_remove, &QPushButton::clicked, this, &TFrmRemoveShortcut::RemoveButtonClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_remove);
    buttons->addWidget(close);
    buttons->addStretch(1);
    auto* body = new QHBoxLayout;
    body->addWidget(m_list, 1);
    body->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addLayout(body);
    DialogFrame::prepare(this, u"TFrmRemoveShortcut"_s, u"Remove Shortcut..."_s, HelpTopic);
}

void TFrmRemoveShortcut::RemoveButtonClick() {
    // The question comes before the selection check, so it is asked even when nothing ends up
    // removed.
    if (!m_dialogs.askYesNo(this, u"Confirm"_s, u"Are you sure want to remove selected shortcut?"_s))
        return;
    const int row = m_list->currentRow();
    // Nothing is removed without a current row that is also selected.
    if (row < 0 || !m_list->currentItem()->isSelected())
        return;
    // Store numbers start at 1, so row 0 is shortcut 1.
    Shortcuts::remove(m_store, row + 1);
    delete m_list->takeItem(row);
    m_remove->setEnabled(m_list->count() > 0);
}

bool TFrmRemoveShortcut::eventFilter(QObject* watched, QEvent* event) {
    // Delete is consumed here so the list does not also act on it.
    if (watched == m_list && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        RemoveButtonClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
