/*
 * Checks how checkButtons turns playback state, active list, entry counts and selected index into
 * an enabled state for each control, two header texts and a popup flag. Controls expected to
 * behave alike are grouped in the vectors below, and a case holds one expected flag per group, so
 * the same cases serve several parameterised tests. Further tests compare the table from
 * commandRows with those groups, check its row order, and cover a running tool.
 */
#include "../named_cases.h"
#include "../qstring_printer.h"
#include "app/command_state.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace cantrevo {
namespace {

using named_cases::CaseName;
using named_cases::PrintTo;

// The controls by what their state follows.
const std::vector<std::string> idleCommands{
    "tbPlay", "LoadAuditionList1", "OpenPassedList1", "miOpen1",  "BatchFormatConversion1", "Search1",
    "Mixer1", "tbbSearch",         "tbaOpenAL",       "tbpOpenPL"};
// These have no flag of their own in a case: they are expected to be the exact opposite of the
// idle group.
const std::vector<std::string> playingCommands{"tbStop", "tbPause"};
// On only while nothing plays and the Audition List has entries; the Passed List's count does not
// matter.
const std::vector<std::string> auditionCommands{
    "CheckFilesExist2", "ClearAuditionList1", "SaveAuditionList1",   "SaveAuditionlist",
    "tbasaveAL",        "tbaClearAll",        "tbaDeleteEntry",      "alBPM",
    "tbaBPM",           "DeleteEntry2",       "DeleteSelectedFile1", "CheckFilesAreValid1",
    "Convertfile"};
// The same rule applied to the Passed List's count.
const std::vector<std::string> passedCommands{
    "plConvertfile",      "CheckFilesExist1",    "PLBPM",          "tbpbpm",
    "ClearPassedList1",   "SavePassedList1",     "SavePassedList", "tbpSavePL",
    "DeleteEntry1",       "DeleteSelectedFile2", "Print1",         "tbSwoplists",
    "CheckFilesAreValid2"};
// Only the Passed List's count decides here, so these stay on during playback: 2 passed entries
// while playing gives on, 0 gives off. A running tool changes this for tbbCopy alone.
const std::vector<std::string> copyCommands{"tbbCopy", "tbpDeleteEntry", "tbpClearPassedList"};

// The flags are written out by hand for each case instead of being worked out from the inputs, so
// the test does not repeat the rule it checks.
struct CommandCase {
    const char* name;
    CommandInputs inputs;
    bool idle;
    bool auditionCommandsOn;
    bool passedCommandsOn;
    bool copyOn;
    bool skipOn;
    const char* auditionHeader;
    const char* passedHeader;
};

// The values are passed on by position, so their order must match the members of CommandInputs.
// toolRunning is not among them; a test that needs it sets it afterwards.
CommandInputs inputs(bool playing, std::optional<WindowList> activeList, int auditionCount, int passedCount,
                     int index) {
    return {playing, activeList, auditionCount, passedCount, index};
}

class CommandStateTest : public ::testing::TestWithParam<CommandCase> {};

TEST_P(CommandStateTest, EnablesEachControlAsItsGroupSays) {
    const CommandCase& c = GetParam();
    const CommandOutcome outcome = checkButtons(c.inputs);
    for (const std::string& control : idleCommands)
        EXPECT_EQ(outcome.enabled(control), c.idle) << control;
    for (const std::string& control : playingCommands)
        EXPECT_EQ(outcome.enabled(control), !c.idle) << control;
    for (const std::string& control : auditionCommands)
        EXPECT_EQ(outcome.enabled(control), c.auditionCommandsOn) << control;
    for (const std::string& control : passedCommands)
        EXPECT_EQ(outcome.enabled(control), c.passedCommandsOn) << control;
    for (const std::string& control : copyCommands)
        EXPECT_EQ(outcome.enabled(control), c.copyOn) << control;
    // Skip has no group, as it needs playback, a marked list and an entry after the selected one.
    // With 3 entries, index 0 gives on and index 2 gives off; index -1 with 1 entry still gives
    // on, since that entry lies ahead.
    EXPECT_EQ(outcome.enabled("tbSkip"), c.skipOn);
}

// The headers depend on the counts alone, so the expected texts follow the same pattern whether or
// not something plays.
TEST_P(CommandStateTest, WritesBothCountsIntoTheHeaders) {
    const CommandCase& c = GetParam();
    const CommandOutcome outcome = checkButtons(c.inputs);
    EXPECT_EQ(outcome.auditionHeader, QString::fromLatin1(c.auditionHeader));
    EXPECT_EQ(outcome.passedHeader, QString::fromLatin1(c.passedHeader));
}

TEST_P(CommandStateTest, AttachesThePopupMenusOnlyWhileNothingPlays) {
    const CommandCase& c = GetParam();
    EXPECT_EQ(checkButtons(c.inputs).popupsAttached, c.idle);
}

// Asking must leave nothing behind that alters a later answer. States are compared by position, so
// the sizes have to match before the loop may index both.
TEST_P(CommandStateTest, GivesTheSameStatesWhenAskedAgain) {
    const CommandCase& c = GetParam();
    const CommandOutcome first = checkButtons(c.inputs);
    const CommandOutcome second = checkButtons(c.inputs);
    ASSERT_EQ(first.states.size(), second.states.size());
    for (std::size_t i = 0; i < first.states.size(); ++i)
        EXPECT_EQ(first.states[i].enabled, second.states[i].enabled) << first.states[i].control;
}

// name, inputs (playing, active list, audition count, passed count, selected index of the list
// played), then idle, Audition commands, Passed commands, copy, Skip, and the headers.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandStateTest,
    ::testing::Values(
        CommandCase{"EmptyListsWhileIdle", inputs(false, WindowList::Audition, 0, 0, -1), true, false, false,
                    false, false, "Audition List (0 Files)", "Passed List (0 Files)"},
        CommandCase{"BothListsFilledWhileIdle", inputs(false, WindowList::Audition, 3, 2, 0), true, true,
                    true, true, false, "Audition List (3 Files)", "Passed List (2 Files)"},
        CommandCase{"OnlyTheAuditionListFilledWhileIdle", inputs(false, WindowList::Audition, 4, 0, 1), true,
                    true, false, false, false, "Audition List (4 Files)", "Passed List (0 Files)"},
        CommandCase{"OnlyThePassedListFilledWhileIdle", inputs(false, WindowList::Passed, 0, 1, -1), true,
                    false, true, true, false, "Audition List (0 Files)", "Passed List (1 Files)"},
        CommandCase{"PlayingWithAFilledPassedList", inputs(true, WindowList::Audition, 3, 2, 0), false, false,
                    false, true, true, "Audition List (3 Files)", "Passed List (2 Files)"},
        CommandCase{"PlayingWithAnEmptyPassedList", inputs(true, WindowList::Audition, 3, 0, 0), false, false,
                    false, false, true, "Audition List (3 Files)", "Passed List (0 Files)"},
        CommandCase{"PlayingTheLastAuditionEntry", inputs(true, WindowList::Audition, 3, 2, 2), false, false,
                    false, true, false, "Audition List (3 Files)", "Passed List (2 Files)"},
        CommandCase{"PlayingTheAuditionListWithNothingSelected", inputs(true, WindowList::Audition, 1, 0, -1),
                    false, false, false, false, true, "Audition List (1 Files)", "Passed List (0 Files)"},
        CommandCase{"PlayingThePassedListBeforeItsLastEntry", inputs(true, WindowList::Passed, 0, 3, 1),
                    false, false, false, true, true, "Audition List (0 Files)", "Passed List (3 Files)"},
        CommandCase{"PlayingTheLastPassedEntry", inputs(true, WindowList::Passed, 5, 3, 2), false, false,
                    false, true, false, "Audition List (5 Files)", "Passed List (3 Files)"},
        CommandCase{"PlayingWithNoListMarked", inputs(true, std::nullopt, 5, 3, 0), false, false, false, true,
                    false, "Audition List (5 Files)", "Passed List (3 Files)"},
        CommandCase{"IdleWithEntriesAfterTheSelectedOne", inputs(false, WindowList::Audition, 5, 5, 0), true,
                    true, true, true, false, "Audition List (5 Files)", "Passed List (5 Files)"}),
    CaseName());

TEST(CommandTable, NamesEveryControlOnce) {
    std::set<std::string> seen;
    // insert reports false for a name already in the set, which is how a control with two rows is
    // caught.
    for (const CommandRow& row : commandRows())
        EXPECT_TRUE(seen.insert(row.control).second) << row.control;
    // Comparing whole sets catches a missing control as well as an extra one, so a new table row
    // also needs its name in one of the groups above. tbSkip is put in by hand because it belongs
    // to none.
    std::set<std::string> expected{"tbSkip"};
    for (const auto* group :
         {&idleCommands, &playingCommands, &auditionCommands, &passedCommands, &copyCommands})
        expected.insert(group->begin(), group->end());
    EXPECT_EQ(seen, expected);
}

// Row order matters because the two later buttons depend on the state already given to tbbCopy;
// moving its row below theirs must fail here.
TEST(CommandTable, GivesTheCopyButtonItsStateBeforeTheButtonsThatFollowIt) {
    std::vector<std::string> order;
    for (const CommandRow& row : commandRows())
        order.emplace_back(row.control);
    const auto position = [&](const char* control) { return std::find(order.begin(), order.end(), control); };
    // Iterators into the same vector compare by position, so "less than" means an earlier row.
    EXPECT_LT(position("tbbCopy"), position("tbpDeleteEntry"));
    EXPECT_LT(position("tbbCopy"), position("tbpClearPassedList"));
}

TEST(CommandTable, TurnsOffTheCommandsThatStartAToolWhileOneRunsAndNothingElse) {
    // Nothing plays and both lists have entries, so all four tool commands start out on. With an
    // empty list some would be off already and the tool's effect on them would not show.
    CommandInputs running = inputs(false, std::nullopt, 3, 2, -1);
    const CommandOutcome idle = checkButtons(running);
    running.toolRunning = true;
    const CommandOutcome busy = checkButtons(running);
    const std::set<std::string> toolCommands{"Convertfile", "plConvertfile", "BatchFormatConversion1",
                                             "tbbCopy"};
    ASSERT_EQ(idle.states.size(), busy.states.size());
    for (std::size_t i = 0; i < busy.states.size(); ++i) {
        const bool startsTool = toolCommands.contains(busy.states[i].control);
        // Every other control is compared with its own state before the tool started, so one that
        // was off, such as tbStop, must stay off.
        EXPECT_EQ(busy.states[i].enabled, startsTool ? false : idle.states[i].enabled)
            << busy.states[i].control;
    }
    // tbpDeleteEntry normally matches tbbCopy, but it starts no tool, so it must stay on while
    // tbbCopy is turned off.
    EXPECT_TRUE(busy.enabled("tbpDeleteEntry"));
}

TEST(CommandOutcome, TellsTheLastStateOfAControlAndOffForOneItDoesNotName) {
    CommandOutcome outcome;
    // The states are filled in by hand with one control named twice: the later entry must win, so
    // tbPlay reads as off. A name that is absent also reads as off instead of being an error.
    outcome.states = {{"tbPlay", true}, {"tbPlay", false}};
    EXPECT_FALSE(outcome.enabled("tbPlay"));
    EXPECT_FALSE(outcome.enabled("Exit1"));
}

} // namespace
} // namespace cantrevo
