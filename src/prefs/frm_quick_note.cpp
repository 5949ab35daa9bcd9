/*
 * Builds the Quick Note window around one unwrapped plain-text editor with both scroll bars always
 * shown. It registers the editor's lines with the window's placement storage under the editor's
 * object name and turns on the deactivation poll under its setting.
 */
#include "frm_quick_note.h"

#include "core/settings_names.h"
#include "widgets/placement_storage.h"

#include <QPlainTextEdit>

TFrmQuickNote::TFrmQuickNote(AppContext& context)
    : ChildWindow(context, className(), HelpTopic) {
    setWindowTitle(QStringLiteral("Quick Note"));
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("QuickNoteMemo"));
    m_memo->setAccessibleName(QStringLiteral("Quick Note"));
    m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setCentralWidget(m_memo);
    placement().addControl(m_memo->objectName(), PlacementStorage::Property::Lines);
    enableDeactivationPoll(Settings::QuickNoteDeactivation);
}
