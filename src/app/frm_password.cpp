/*
 * Sets up the shared password prompt with this dialog's object name, captions and help topic.
 */
#include "frm_password.h"

using namespace Qt::StringLiterals;

TFrmPassword::TFrmPassword(Verify verify, Dialogs& dialogs, QWidget* parent)
    : PasswordPrompt(std::move(verify), dialogs,
                     {u"TFrmPassword"_s, u"Quillory - Enter Password"_s, u"Quillory"_s, HelpTopic, 48}, parent) {}
