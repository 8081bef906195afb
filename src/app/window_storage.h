#pragma once
// What the main window keeps across runs in the settings file by itself: its placement, the two
// lists' fonts and colours, the dock each toolbar sits in and the meters' bar colours. Restored
// when the window is first shown, saved when it closes. Main thread.

#include <array>

class QListWidget;
class QMainWindow;
class QToolBar;

namespace cantrevo {

class MMLevel;
class SettingsFile;

// A toolbar with the dock areas it may sit in: the top and left areas of docks, named as stored.
struct ToolbarHome {
    QToolBar* toolbar;
    QMainWindow* docks;
    const char* key;
    const char* topDock;
    const char* leftDock; // nullptr: the toolbar docks at the top only
};

struct StoredWindow {
    QMainWindow* window;
    QListWidget* audList;
    QListWidget* passedList;
    std::array<ToolbarHome, 4> toolbars;
    MMLevel* levelL;
    MMLevel* levelR;
};

// Keys that are missing or unreadable leave their property as it is; a placement is kept within the
// available area of the screen.
void restoreWindow(const SettingsFile& settings, const StoredWindow& stored);
// All keys in one rewrite of the file; false when it failed.
bool saveWindow(SettingsFile& settings, const StoredWindow& stored);

} // namespace cantrevo
