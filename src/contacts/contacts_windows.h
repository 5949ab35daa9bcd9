#pragma once

#include "widgets/child_window_registry.h"

// The Contact Manager's and the birthday notice's child windows and commands, as the program registers them.
ChildWindowTable contactsWindows();
