#pragma once

#include "widgets/child_window_registry.h"

// Every child window of the program: each subsystem's table, then the windows still to be
// built, known by name so that the layout restore keeps them and their commands stay off.
ChildWindowTable programWindows();

// Registers programWindows() in the registry.
void registerChildWindows(ChildWindowRegistry& registry);
