#pragma once

#include "widgets/password_prompt.h"

struct AppContext;

// The diary's password prompt. It checks what is typed against the stored hash of the diary
// password and, when it closes, leaves its verdict in "Diary Termination": false when the
// right password was given, true on Cancel, the close box or the third wrong entry.
class TFrmDiaryPassword : public PasswordPrompt {
    Q_OBJECT
public:
    static constexpr int HelpTopic = 9;

    explicit TFrmDiaryPassword(AppContext& context, QWidget* parent = nullptr);

    void done(int result) override;

private:
    AppContext& m_context;
};
