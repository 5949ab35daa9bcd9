#pragma once

class ChildWindowRegistry;

// Registers the eight child window classes the layout restore knows, in their fixed order,
// each with its window's factory where this build has the window.
void registerChildWindows(ChildWindowRegistry& registry);
