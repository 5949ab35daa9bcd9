#pragma once

class QWidget;
struct AppContext;

// Starts the user's e-mail program from its stored command line ("Email Application"). With
// none stored, asks whether to locate it now and, on Yes, lets the user choose the program,
// stores its path and starts it. True when a program was started.
bool runEmailApplication(AppContext& context, QWidget* parent);
