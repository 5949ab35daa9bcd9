#pragma once

#include "widgets/child_window_registry.h"

// The Quick Note window and the command that opens it, as the program registers them.
ChildWindowTable prefsWindows();
