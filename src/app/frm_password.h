#pragma once

#include "widgets/password_prompt.h"

// The start-up password prompt, shown before the main window when the start-up password is
// on. Accepted when the right password was given; rejected on Cancel, the close box or the
// third wrong entry, after which the program ends.
class TFrmPassword : public PasswordPrompt {
    Q_OBJECT
public:
    static constexpr int HelpTopic = 1;

    // verify compares an entry with the stored password (its salted hash).
    TFrmPassword(Verify verify, Dialogs& dialogs, QWidget* parent = nullptr);
};
