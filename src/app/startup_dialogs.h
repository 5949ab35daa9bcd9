#pragma once

class QWidget;

// The dialogs of the program's start: the start-up password and the tip of the day. The main
// window runs the start-up choice and calls these at their place in it; without them (a
// build that has not got them yet) the password step is skipped and no tip is shown.
class StartupDialogs {
public:
    virtual ~StartupDialogs() = default;
    // Asks the start-up password modally; true when the right one was given.
    virtual bool askStartupPassword(QWidget* parent) = 0;
    // Shows the tip of the day modally.
    virtual void showTips(QWidget* parent) = 0;
};
