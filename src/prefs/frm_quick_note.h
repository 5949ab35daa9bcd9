#pragma once

#include "widgets/child_window.h"

class QPlainTextEdit;

// Quick Note: one free-text notepad. Its lines live in the layout file beside the window's
// placement ("TFrmQuickNote.QuickNoteMemo_Lines"), saved on every close, also when the
// backup asks the window to close ("Quick Note Deactivation").
class TFrmQuickNote : public ChildWindow {
    Q_OBJECT
public:
    static constexpr int HelpTopic = 12;
    static QString className() { return QStringLiteral("TFrmQuickNote"); }

    explicit TFrmQuickNote(AppContext& context);

    QPlainTextEdit* memo() const { return m_memo; }

private:
    QPlainTextEdit* m_memo = nullptr;
};
