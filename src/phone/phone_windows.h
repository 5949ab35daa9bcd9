#pragma once

#include "widgets/child_window_registry.h"

// Quick Dial, as the program registers it.
ChildWindowTable phoneWindows();
