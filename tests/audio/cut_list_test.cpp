/*
 * Exercises the cut list through small lists built from one segment helper and compares the
 * resulting start positions. Inserts and lookups are checked at segment edges, on empty lists and
 * near the top of the integer range, and failed calls must leave the list as it was. An event log
 * attached to a list records the order of its two events, so tests can show when a call fires a
 * pair, when a bracket merges several changes into one pair, and when nothing fires. The last
 * tests pin down capacity growth and zero filling.
 */
#include "../named_cases.h"
#include "audio/cut_list.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace cantrevo {
namespace {

using named_cases::PrintTo;

// Byte values are four times the sample values, so a copy that swaps a sample field with a byte
// field shows up: segment(10, 5) has byte values 40 and 20.
MMCutSegment segment(int32_t start, int32_t length) {
    return MMCutSegment{start, start * 4, length, length * 4, 0};
}

// Start positions alone identify the segments in these tests, so comparing this vector checks
// count and order at once.
std::vector<int32_t> startsOf(const MMCutList& list) {
    std::vector<int32_t> starts;
    for (int32_t i = 0; i < list.Count(); ++i)
        starts.push_back(list.Items(i)->Start);
    return starts;
}

// Records both events in the order they fire.
struct EventLog {
    std::vector<std::string> events;

    // The handlers keep the addresses of this log and of the list, so both must stay in place for
    // as long as the list can fire. Attaching replaces handlers set earlier.
    void attach(MMCutList& list) {
        list.OnChanging = [this, &list](MMObject& sender) {
            EXPECT_EQ(&sender, &list);
            events.push_back("changing");
        };
        list.OnChange = [this, &list](MMObject& sender) {
            EXPECT_EQ(&sender, &list);
            events.push_back("change");
        };
    }
};

// Starts each test with segments 0-4, 10-14 and 20-24, leaving gaps between them. No log is
// attached during set-up, so these adds never appear in a test's events.
class ThreeSegments : public ::testing::Test {
protected:
    void SetUp() override {
        for (int32_t start : {0, 10, 20})
            list.Add(segment(start, 5));
    }
    MMCutList list;
};

TEST(CutList, SortedInsertOrdersByStartAndRefusesStartsInsideASegment) {
    MMCutList list;
    EXPECT_TRUE(list.InsertSorted(segment(20, 5)));
    EXPECT_TRUE(list.InsertSorted(segment(0, 5)));
    EXPECT_TRUE(list.InsertSorted(segment(10, 5)));
    EXPECT_EQ(startsOf(list), (std::vector<int32_t>{0, 10, 20}));

    EventLog log;
    log.attach(list);
    // Sample 12 lies inside the segment covering 10 to 14. The refusal has to come before any
    // announcement, hence the empty log below.
    EXPECT_FALSE(list.InsertSorted(segment(12, 5)));
    EXPECT_EQ(startsOf(list), (std::vector<int32_t>{0, 10, 20}));
    EXPECT_TRUE(log.events.empty());
}

TEST(CutList, SortedInsertAcceptsASegmentStartingAtTheEndOfAnother) {
    MMCutList list;
    list.InsertSorted(segment(0, 10));
    list.InsertSorted(segment(20, 5));
    // Sample 10 is the first one after the segment 0-9, so it is free. The new segment runs to 39,
    // across the one at 20, and is still accepted: what counts is where it starts.
    EXPECT_TRUE(list.InsertSorted(segment(10, 30)));
    EXPECT_EQ(startsOf(list), (std::vector<int32_t>{0, 10, 20}));
}

struct FindCase {
    const char* name;
    int32_t sample;
    // Also the position where a segment starting at the sample would keep the list sorted; 3 is
    // the count, meaning no segment starts later.
    int32_t index;
};

class FindIndexOfThree : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindIndexOfThree, GivesTheFirstIndexStartingBeyondTheSample) {
    MMCutList list;
    for (int32_t start : {0, 10, 20})
        list.Add(segment(start, 5));
    // A start equal to the sample does not count as beyond it: sample 0 gives 1, while -5 gives 0.
    EXPECT_EQ(list.FindIndex(GetParam().sample), GetParam().index);
}

INSTANTIATE_TEST_SUITE_P(CutList, FindIndexOfThree,
                         ::testing::Values(FindCase{"BeforeTheFirst", -5, 0},
                                           FindCase{"AtTheFirstStart", 0, 1},
                                           FindCase{"InsideTheFirst", 5, 1}, FindCase{"InsideTheGap", 15, 2},
                                           FindCase{"AtTheLastStart", 20, 3},
                                           FindCase{"BeyondTheLast", 99, 3}),
                         named_cases::CaseName());

TEST(CutList, LookupsOnAnEmptyList) {
    MMCutList list;
    // An empty list answers -1, not the 0 that a non-empty list gives for a sample before its
    // first segment.
    EXPECT_EQ(list.FindIndex(0), -1);
    EXPECT_EQ(list.IndexOfSegment(0), -1);
    EXPECT_TRUE(list.IsFreePosition(0));
}

TEST(CutList, IndexOfSegmentCoversStartToLastSample) {
    MMCutList list;
    list.Add(segment(0, 10));
    EXPECT_EQ(list.IndexOfSegment(0), 0);
    EXPECT_EQ(list.IndexOfSegment(9), 0);
    // The end is exclusive: start 0 and length 10 cover samples 0 to 9.
    EXPECT_EQ(list.IndexOfSegment(10), -1);
    EXPECT_EQ(list.IndexOfSegment(-1), -1);
    EXPECT_FALSE(list.IsFreePosition(5));
    EXPECT_TRUE(list.IsFreePosition(10));
}

TEST(CutList, SegmentOfLengthZeroHoldsNoSample) {
    MMCutList list;
    list.Add(segment(5, 0));
    EXPECT_EQ(list.IndexOfSegment(5), -1);
    // The empty segment does not occupy its own start, so another segment may start at 5 too.
    EXPECT_TRUE(list.InsertSorted(segment(5, 3)));
}

TEST(CutList, IndexOfSegmentOfTheLastSegmentNearTheTopOfTheRange) {
    MMCutList list;
    // Start plus length exceeds the 32-bit range here. A lookup comparing against a wrapped,
    // negative end would miss the sample, although it lies just one past the start.
    list.Add(MMCutSegment{INT32_MAX - 1, 0, 10, 0, 0});
    EXPECT_EQ(list.IndexOfSegment(INT32_MAX), 0);
}

TEST_F(ThreeSegments, IndexesOutsideTheListRaiseWithTheValue) {
    // Caught by hand because the message, which carries the offending index, is checked as well as
    // the type.
    try {
        list.Items(3);
        FAIL() << "no exception";
    } catch (const EListError& error) {
        EXPECT_STREQ(error.what(), "List index out of bounds (3)");
    }
    EXPECT_THROW(list.Items(-1), EListError);
    // Insert accepts an index equal to the count, here 3, so 4 is the first one refused.
    EXPECT_THROW(list.Insert(4, segment(30, 1)), EListError);
    EXPECT_THROW(list.Insert(-1, segment(30, 1)), EListError);
    EXPECT_EQ(startsOf(list), (std::vector<int32_t>{0, 10, 20}));
}

TEST_F(ThreeSegments, InsertAtCountAppendsAndInsideMovesTheRestUp) {
    list.Insert(3, segment(30, 1));
    list.Insert(1, segment(7, 1));
    EXPECT_EQ(startsOf(list), (std::vector<int32_t>{0, 7, 10, 20, 30}));
}

TEST_F(ThreeSegments, AddAndInsertAnnounceEachChange) {
    EventLog log;
    log.attach(list);
    // Add returns the index of the new segment, which is the old count.
    EXPECT_EQ(list.Add(segment(30, 5)), 3);
    list.Insert(0, segment(-10, 5));
    EXPECT_EQ(log.events, (std::vector<std::string>{"changing", "change", "changing", "change"}));
}

TEST_F(ThreeSegments, AnUpdateBracketAnnouncesOnce) {
    EventLog log;
    log.attach(list);
    list.BeginUpdate();
    list.BeginUpdate();
    list.Add(segment(30, 5));
    list.Clear();
    list.EndUpdate();
    // Closing the inner bracket must not announce anything; the closing event waits for the
    // outermost one, however many changes were made.
    EXPECT_EQ(log.events, (std::vector<std::string>{"changing"}));
    list.EndUpdate();
    EXPECT_EQ(log.events, (std::vector<std::string>{"changing", "change"}));
}

TEST_F(ThreeSegments, CopyAnnouncesOnceAndKeepsTheOrder) {
    MMCutList copy;
    // An old entry that the copy has to replace, not append to.
    copy.Add(segment(99, 1));
    EventLog log;
    log.attach(copy);
    copy.AssignList(&list);
    EXPECT_EQ(log.events, (std::vector<std::string>{"changing", "change"}));
    // Stops here on a wrong count, since the loop would otherwise index past the end and raise.
    ASSERT_EQ(copy.Count(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(copy.Items(i)->Start, list.Items(i)->Start);
        EXPECT_EQ(copy.Items(i)->StartBytes, list.Items(i)->StartBytes);
        EXPECT_EQ(copy.Items(i)->Length, list.Items(i)->Length);
        EXPECT_EQ(copy.Items(i)->LengthBytes, list.Items(i)->LengthBytes);
    }
}

TEST_F(ThreeSegments, CopyFromNothingEmptiesAndFromItselfDoesNothing) {
    EventLog log;
    log.attach(list);
    // Assigning a list to itself must be recognised before anything is cleared, or the source
    // would be emptied along with the target.
    list.AssignList(&list);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_TRUE(log.events.empty());
    list.AssignList(nullptr);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(log.events, (std::vector<std::string>{"changing", "change"}));
}

TEST_F(ThreeSegments, CopyFromAnUnrelatedObjectRaisesAndKeepsTheList) {
    MMObject other;
    EXPECT_THROW(list.AssignList(&other), std::invalid_argument);
    EXPECT_EQ(list.Count(), 3);
    // A count of zero shows that the exception left no update bracket open, which would hold back
    // later change events.
    EXPECT_EQ(list.updateCount(), 0);
}

TEST_F(ThreeSegments, ClearFreesTheStorage) {
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity(), 0);
}

TEST(CutList, RepeatedAddGrowsTheCapacityInSteps) {
    MMCutList list;
    std::vector<int32_t> capacities;
    for (int32_t i = 0; i < 64; ++i) {
        list.Add(segment(i, 1));
        // Records a capacity only when it differs from the last one seen, so 64 adds shrink to the
        // six sizes below.
        if (capacities.empty() || capacities.back() != list.Capacity())
            capacities.push_back(list.Capacity());
    }
    EXPECT_EQ(capacities, (std::vector<int32_t>{4, 8, 16, 32, 48, 64}));
}

TEST(CutList, CountAndCapacityWritesAreBoundedAndSilent) {
    MMCutList list;
    EventLog log;
    log.attach(list);
    list.Add(segment(1, 1));
    list.Add(segment(2, 1));
    // Drops the events of the two adds, so the final check covers only the count and capacity
    // writes.
    log.events.clear();

    list.setCount(5);
    EXPECT_EQ(list.Count(), 5);
    EXPECT_GE(list.Capacity(), 5);
    EXPECT_EQ(list.Items(1)->Start, 2);
    // Slots gained by raising the count are zero-filled, while the existing segments keep their
    // values.
    EXPECT_EQ(list.Items(4)->Start, 0);
    EXPECT_EQ(list.Items(4)->LengthBytes, 0);

    // Capacity may not fall below the current count of 5.
    EXPECT_THROW(list.setCapacity(4), EListError);
    EXPECT_THROW(list.setCapacity(MMCutList::maxListSize + 1), EListError);
    EXPECT_THROW(list.setCount(-1), EListError);
    EXPECT_THROW(list.setCount(MMCutList::maxListSize + 1), EListError);
    EXPECT_EQ(list.Count(), 5);

    // The count has to shrink first: with five segments in the list, a capacity of 1 would be
    // refused.
    list.setCount(1);
    list.setCapacity(1);
    EXPECT_EQ(list.Capacity(), 1);
    EXPECT_EQ(list.Items(0)->Start, 1);
    EXPECT_TRUE(log.events.empty());
}

TEST(CutList, ShrinkingAndRegrowingTheCountZeroFillsAgain) {
    MMCutList list;
    list.Add(segment(7, 7));
    list.setCount(0);
    list.setCount(1);
    // The slot held 7 before the count dropped to 0; regrowing must not bring the old value back.
    EXPECT_EQ(list.Items(0)->Start, 0);
}

} // namespace
} // namespace cantrevo
