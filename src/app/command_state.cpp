/*
 * Turns a snapshot of the player's state into an on or off state for each command. A constant
 * table pairs control names with rules, and checkButtons walks it once from top to bottom, working
 * out each rule from the inputs and then forcing off the commands that start a tool while one
 * runs. The order of the rows matters, since one rule reuses the result of an earlier row. Nothing
 * is kept between calls, so the caller has to ask again after its inputs change.
 */
#include "app/command_state.h"

#include "components/message_texts.h"

#include <algorithm>
#include <array>

namespace cantrevo {

namespace {

using enum EnableRule;

// Group by group: the playing state, the Audition list, the Passed list, copying with the Passed
// toolbar's edit buttons, and Skip.
constexpr std::array rows{
    CommandRow{"tbPlay", Idle},
    CommandRow{"tbStop", Playing},
    CommandRow{"tbPause", Playing},
    CommandRow{"LoadAuditionList1", Idle},
    CommandRow{"OpenPassedList1", Idle},
    CommandRow{"miOpen1", Idle},
    CommandRow{"BatchFormatConversion1", Idle},
    CommandRow{"Search1", Idle},
    CommandRow{"Mixer1", Idle},
    CommandRow{"tbbSearch", Idle},
    CommandRow{"tbaOpenAL", Idle},
    CommandRow{"tbpOpenPL", Idle},

    CommandRow{"CheckFilesExist2", AuditionIdle},
    CommandRow{"ClearAuditionList1", AuditionIdle},
    CommandRow{"SaveAuditionList1", AuditionIdle},
    CommandRow{"SaveAuditionlist", AuditionIdle},
    CommandRow{"tbasaveAL", AuditionIdle},
    CommandRow{"tbaClearAll", AuditionIdle},
    CommandRow{"tbaDeleteEntry", AuditionIdle},
    CommandRow{"alBPM", AuditionIdle},
    CommandRow{"tbaBPM", AuditionIdle},
    CommandRow{"DeleteEntry2", AuditionIdle},
    CommandRow{"DeleteSelectedFile1", AuditionIdle},
    CommandRow{"CheckFilesAreValid1", AuditionIdle},
    CommandRow{"Convertfile", AuditionIdle},

    CommandRow{"plConvertfile", PassedIdle},
    CommandRow{"CheckFilesExist1", PassedIdle},
    CommandRow{"PLBPM", PassedIdle},
    CommandRow{"tbpbpm", PassedIdle},
    CommandRow{"ClearPassedList1", PassedIdle},
    CommandRow{"SavePassedList1", PassedIdle},
    CommandRow{"SavePassedList", PassedIdle},
    CommandRow{"tbpSavePL", PassedIdle},
    CommandRow{"DeleteEntry1", PassedIdle},
    CommandRow{"DeleteSelectedFile2", PassedIdle},
    CommandRow{"Print1", PassedIdle},
    CommandRow{"tbSwoplists", PassedIdle},
    CommandRow{"CheckFilesAreValid2", PassedIdle},

    CommandRow{"tbbCopy", PassedFilled},
    CommandRow{"tbpDeleteEntry", SameAsCopy},
    CommandRow{"tbpClearPassedList", SameAsCopy},

    CommandRow{"tbSkip", LaterEntryPlaying},
};

// The commands that start a conversion or a copy.
constexpr std::array<std::string_view, 4> toolCommands{"Convertfile", "plConvertfile",
                                                       "BatchFormatConversion1", "tbbCopy"};

bool startsTool(std::string_view control) {
    return std::find(toolCommands.begin(), toolCommands.end(), control) != toolCommands.end();
}

// The last row of a list is its count minus 1, so with 5 entries index 3 still has a later entry
// and index 4 has none. An index of -1, nothing selected, counts as before the first row: it gives
// true for a list with entries and false for an empty one, where -1 < -1 fails.
bool laterEntryPlaying(const CommandInputs& in) {
    if (!in.playing)
        return false;
    if (in.activeList == WindowList::Audition)
        return in.playingListIndex < in.auditionCount - 1;
    if (in.activeList == WindowList::Passed)
        return in.playingListIndex < in.passedCount - 1;
    // No list is being played: an empty activeList equals neither value.
    return false;
}

} // namespace

std::span<const CommandRow> commandRows() {
    return rows;
}

// Scans to the end instead of stopping at the first match, so that a control named by several rows
// ends with the state of its last one.
bool CommandOutcome::enabled(std::string_view control) const {
    bool result = false;
    for (const CommandState& state : states) {
        if (control == state.control)
            result = state.enabled;
    }
    return result;
}

CommandOutcome checkButtons(const CommandInputs& in) {
    const bool auditionFilled = in.auditionCount > 0;
    const bool passedFilled = in.passedCount > 0;
    CommandOutcome outcome;
    outcome.states.reserve(rows.size());
    // Carries the copy row's result to the SameAsCopy rows below it; such a row placed above the
    // copy row would read false.
    bool copyEnabled = false;
    for (const CommandRow& row : rows) {
        bool enabled = false;
        switch (row.rule) {
        case Idle:
            enabled = !in.playing;
            break;
        case Playing:
            enabled = in.playing;
            break;
        case AuditionIdle:
            enabled = auditionFilled && !in.playing;
            break;
        case PassedIdle:
            enabled = passedFilled && !in.playing;
            break;
        case PassedFilled:
            enabled = passedFilled;
            // Taken before the tool check below, so with 3 passed entries and a tool running
            // tbbCopy goes off while tbpDeleteEntry stays on.
            copyEnabled = enabled;
            break;
        case SameAsCopy:
            enabled = copyEnabled;
            break;
        case LaterEntryPlaying:
            enabled = laterEntryPlaying(in);
            break;
        }
        // The edit buttons that follow Copy keep following its rule while a tool runs.
        if (in.toolRunning && startsTool(row.control))
            enabled = false;
        outcome.states.push_back({row.control, enabled});
    }
    outcome.auditionHeader = auditionHeaderText(in.auditionCount);
    outcome.passedHeader = passedHeaderText(in.passedCount);
    outcome.popupsAttached = !in.playing;
    return outcome;
}

QString auditionHeaderText(int count) {
    return texts::auditionListHeader.arg(count);
}

QString passedHeaderText(int count) {
    return texts::passedListHeader.arg(count);
}

} // namespace cantrevo
