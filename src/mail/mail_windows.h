#pragma once

#include "widgets/child_window_registry.h"

// The E-mail Client, as the program registers it.
ChildWindowTable mailWindows();
