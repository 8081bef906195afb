#pragma once
// Which commands of the main window may be used: a table of (control, rule) rows applied in order,
// computed from the playing state, the two lists and whether a tool runs, with the list headers'
// texts and whether the lists' pop-up menus are attached. Knows no widget; the window applies the result.
// Main thread.

#include "app/audition_engine.h"

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <QString>

namespace cantrevo {

// Everything the command states depend on.
struct CommandInputs {
    bool playing = false;
    // The list being played, if any.
    std::optional<WindowList> activeList;
    int auditionCount = 0;
    int passedCount = 0;
    // The selected index of the list being played, -1 when nothing is selected.
    int playingListIndex = -1;
    // A conversion or a copy runs: the commands that start one are off until it ends.
    bool toolRunning = false;
};

enum class EnableRule : uint8_t {
    Idle,              // not playing
    Playing,           // playing
    AuditionIdle,      // the Audition list has entries and nothing plays
    PassedIdle,        // the Passed list has entries and nothing plays
    PassedFilled,      // the Passed list has entries, also while playing
    SameAsCopy,        // whatever the copy button was just given
    LaterEntryPlaying, // playing, and the list being played has an entry after its selected one
};

struct CommandRow {
    const char* control; // the control's object name
    EnableRule rule;
};

// The rows in the order they are applied; a later row for the same control wins.
std::span<const CommandRow> commandRows();

struct CommandState {
    const char* control;
    bool enabled;
};

struct CommandOutcome {
    // One entry per row, in the order the rows are applied.
    std::vector<CommandState> states;
    QString auditionHeader;
    QString passedHeader;
    // The lists offer their pop-up menus (and the menus' shortcuts) only while nothing plays.
    bool popupsAttached = true;

    // The state the control ends with; false for a control that no row names.
    bool enabled(std::string_view control) const;
};

CommandOutcome checkButtons(const CommandInputs& inputs);

QString auditionHeaderText(int count);
QString passedHeaderText(int count);

} // namespace cantrevo
