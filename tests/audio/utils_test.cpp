/*
 * Checks the small helpers for time text, waiting, files, disk space, paths, memory blocks and
 * integers, mostly at their edges: zero, negative, empty and missing input. The waiting tests post
 * work to the Qt event loop and count whether it ran, so they need a running QCoreApplication
 * instance. The file and disk tests use a temporary folder of their own, and no state passes from
 * one test to the next.
 */
#include "../named_cases.h"
#include "audio/utils.h"

#include <chrono>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <vector>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimer>

namespace cantrevo {
namespace {

using named_cases::PrintTo;

// One row: a time in milliseconds, whether the milliseconds are shown, and the expected text.
struct TimeCase {
    const char* name;
    int ms;
    bool withMs;
    const char* text;
};

class TimeText : public ::testing::TestWithParam<TimeCase> {};

TEST_P(TimeText, FormatsMinutesHoursAndMilliseconds) {
    EXPECT_EQ(TimeToText(GetParam().ms, GetParam().withMs), GetParam().text);
}

// 3'723'004 ms is one hour (3'600'000), two minutes (120'000), three seconds and 4 ms, hence
// 1:02:03.004. Minutes get a leading zero when hours stand before them; otherwise they do not, as
// in 1:23.456. The rows at 59'999 and 3'599'999 sit one step below a carry.
INSTANTIATE_TEST_SUITE_P(Rows, TimeText,
                         ::testing::Values(TimeCase{"Zero", 0, true, "0:00.000"},
                                           TimeCase{"LastMsOfFirstMinute", 59'999, true, "0:59.999"},
                                           TimeCase{"MinutesSecondsMs", 83'456, true, "1:23.456"},
                                           TimeCase{"LastMsBeforeAnHour", 3'599'999, true, "59:59.999"},
                                           TimeCase{"OneHour", 3'600'000, true, "1:00:00.000"},
                                           TimeCase{"HoursMinutesSecondsMs", 3'723'004, true, "1:02:03.004"},
                                           TimeCase{"MinutesWithoutMs", 61'000, false, "1:01"},
                                           TimeCase{"HoursWithoutMs", 3'661'000, false, "1:01:01"},
                                           TimeCase{"ZeroWithoutMs", 0, false, "0:00"}),
                         named_cases::CaseName());

TEST(TimeText, MsVariantShowsMilliseconds) {
    EXPECT_EQ(TimeToTextMs(83'456), "1:23.456");
}

TEST(Clock, CountsMicrosecondsForward) {
    const int64_t first = QueryMicroseconds();
    MMWait(20, false);
    const int64_t waitedUs = QueryMicroseconds() - first;
    // The lower bound allows the wait to end up to 1 ms early. The upper one is wide, so a busy
    // machine does not fail the test.
    EXPECT_GE(waitedUs, 19'000);
    EXPECT_LT(waitedUs, 500'000);
}

// A wait of zero or less must not run the event loop, even when messages are allowed. The
// processEvents call at the end shows that the event really was pending, and it also uses up the
// lambda while the counter it refers to still exists.
TEST(Wait, NoTimeReturnsAtOnceWithoutHandlingEvents) {
    int handled = 0;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { ++handled; }, Qt::QueuedConnection);
    MMWait(0, true);
    MMWait(-5, false);
    MMWait(-5, true);
    EXPECT_EQ(handled, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(handled, 1);
}

// The timer is due after 5 ms, well inside the 40 ms wait, and fires only if the wait handles
// events. Handling one must not end the wait early.
TEST(Wait, WithMessagesHandlesEventsWhileWaiting) {
    int handled = 0;
    QTimer::singleShot(5, [&] { ++handled; });
    const int64_t start = QueryMicroseconds();
    MMWait(40, true);
    EXPECT_EQ(handled, 1);
    EXPECT_GE(QueryMicroseconds() - start, 39'000);
}

TEST(Wait, WithoutMessagesHandlesNoEvents) {
    int handled = 0;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { ++handled; }, Qt::QueuedConnection);
    MMWait(10, false);
    EXPECT_EQ(handled, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(handled, 1);
}

TEST(Files, SizeByNameOfPresentAndMissingFiles) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string name = dir.filePath("five.bin").toStdString();
    // The stream is a temporary, closed at the end of this statement, so the five bytes are in the
    // file before its size is asked for.
    std::ofstream(name) << "12345";
    EXPECT_EQ(GetFileSizeByName(name), 5);
    EXPECT_EQ(GetFileSizeByName(name + ".missing"), -1);
    // A folder counts as no file and gives -1, as a missing or empty name does.
    EXPECT_EQ(GetFileSizeByName(dir.path().toStdString()), -1);
    EXPECT_EQ(GetFileSizeByName(""), -1);
}

TEST(Disk, SpaceOfTheFileSystemHoldingAPath) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int64_t freeBytes = -1;
    int64_t totalBytes = -1;
    ASSERT_TRUE(GetDiskSpace(dir.path().toStdString(), freeBytes, totalBytes));
    EXPECT_GE(freeBytes, 0);
    EXPECT_GE(totalBytes, freeBytes);
    EXPECT_TRUE(HasFreeDiskSpace(dir.path().toStdString(), 0));
    // One byte more than the whole file system can never be free, so this holds however full the
    // disk is.
    EXPECT_FALSE(HasFreeDiskSpace(dir.path().toStdString(), totalBytes + 1));
}

TEST(Disk, PathOnNoFileSystemFails) {
    for (const std::string path : {"", "/no/such/mount/point/here"}) {
        int64_t freeBytes = -1;
        int64_t totalBytes = -1;
        EXPECT_FALSE(GetDiskSpace(path, freeBytes, totalBytes)) << path;
        // Failure overwrites both values, 0 free of 1 in total, so the -1 they started with does
        // not remain. Even a request for 0 bytes is then refused.
        EXPECT_EQ(freeBytes, 0);
        EXPECT_EQ(totalBytes, 1);
        EXPECT_FALSE(HasFreeDiskSpace(path, 0)) << path;
    }
}

// Mode 1 adds a slash if none is there and mode 0 removes one; repeating either changes nothing.
// An empty path stays empty, since adding a slash would turn it into the root folder.
TEST(Paths, TrailingSlash) {
    EXPECT_EQ(SetTrailingSlash("/home/waves", 1), "/home/waves/");
    EXPECT_EQ(SetTrailingSlash("/home/waves/", 1), "/home/waves/");
    EXPECT_EQ(SetTrailingSlash("/home/waves/", 0), "/home/waves");
    EXPECT_EQ(SetTrailingSlash("/home/waves", 0), "/home/waves");
    for (int mode : {0, 1, 2})
        EXPECT_EQ(SetTrailingSlash("", mode), "");
}

// A block of size 0 is still not null, which keeps it distinct from a block that was freed.
TEST(Memory, BlocksAreZeroFilledAndNeverNull) {
    for (std::size_t size : {0u, 1u, 7u, 4096u}) {
        MemoryBlock block = GlobalAllocMem(size);
        ASSERT_FALSE(block.isNull());
        EXPECT_EQ(GlobalSizeOf(block), size);
        for (std::size_t i = 0; i < size; ++i)
            ASSERT_EQ(block.data()[i], 0);
    }
}

// Unlike the C function realloc, this keeps no old content: the 0xAB bytes are gone after growing
// from 16 to 32. Freeing a block that is already null is allowed.
TEST(Memory, ReallocGivesAFreshZeroBlockAndFreeClears) {
    MemoryBlock block = GlobalAllocMem(16);
    FillBytes(block.data(), 16, 0xAB);
    GlobalReallocMem(block, 32);
    ASSERT_EQ(GlobalSizeOf(block), 32u);
    for (std::size_t i = 0; i < 32; ++i)
        ASSERT_EQ(block.data()[i], 0);
    GlobalFreeMem(block);
    EXPECT_TRUE(block.isNull());
    EXPECT_EQ(GlobalSizeOf(block), 0u);
    GlobalFreeMem(block);
    EXPECT_TRUE(block.isNull());
}

// AddressSanitizer ends the process on an impossible request instead of letting it raise.
#ifndef __SANITIZE_ADDRESS__
TEST(Memory, HugeRequestRaisesOutOfMemory) {
    // Half the range of size_t is 2^63 - 1 bytes on a 64-bit system, far more than can be had, so
    // the failure must arrive as an exception.
    EXPECT_THROW(GlobalAllocMem(static_cast<std::size_t>(-1) / 2), std::bad_alloc);
}
#endif

TEST(IntegerHelpers, MinMaxClampAndRanges) {
    EXPECT_EQ(IntMin(3, -4), -4);
    EXPECT_EQ(IntMax(3, -4), 3);
    // With the upper limit below the lower one, the upper limit wins: 5 is raised to at least 0,
    // then cut to -1.
    EXPECT_EQ(IntClamp(5, 0, -1), -1);
    EXPECT_EQ(IntClamp(-3, 0, 10), 0);
    EXPECT_EQ(IntClamp(11, 0, 10), 10);
    EXPECT_EQ(IntClamp(4, 0, 10), 4);
    EXPECT_TRUE(IntInRange(10, 0, 10));
    EXPECT_FALSE(IntInRange(11, 0, 10));
    // IntInRangeAny accepts its two limits in either order. Both range checks include the limits
    // themselves.
    EXPECT_TRUE(IntInRangeAny(5, 10, 0));
    EXPECT_TRUE(IntInRangeAny(5, 0, 10));
    EXPECT_FALSE(IntInRangeAny(11, 10, 0));
}

TEST(MemoryHelpers, FillBytesIgnoresNonPositiveCounts) {
    uint8_t bytes[4] = {1, 2, 3, 4};
    FillBytes(bytes, 0, 9);
    // Taken as an unsigned size, -3 would be a huge count and overrun the array.
    FillBytes(bytes, -3, 9);
    EXPECT_EQ(bytes[0], 1);
    FillBytes(bytes, 3, 9);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), (std::vector<uint8_t>{9, 9, 9, 4}));
}

// The source comes first and the target second, the reverse of memmove. Ten bytes from index 3 go
// to 6..15 for shift 3 and to 0..9 for shift -3, which just fits the 16 bytes. The expected result
// goes through a separate buffer, so overlap cannot affect it.
TEST(MemoryHelpers, MoveMemHandlesOverlapBothWays) {
    for (int shift : {3, -3}) {
        uint8_t bytes[16];
        for (int i = 0; i < 16; ++i)
            bytes[i] = static_cast<uint8_t>(i + 1);
        uint8_t expected[16];
        std::memcpy(expected, bytes, sizeof bytes);
        uint8_t separate[10];
        std::memcpy(separate, bytes + 3, 10);
        std::memcpy(expected + 3 + shift, separate, 10);
        MoveMem(bytes + 3, bytes + 3 + shift, 10);
        EXPECT_EQ(std::memcmp(bytes, expected, sizeof bytes), 0) << shift;
    }
}

TEST(MemoryHelpers, MoveMemIgnoresNonPositiveCounts) {
    uint8_t bytes[4] = {1, 2, 3, 4};
    MoveMem(bytes, bytes + 1, 0);
    MoveMem(bytes, bytes + 1, -2);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), (std::vector<uint8_t>{1, 2, 3, 4}));
}

} // namespace
} // namespace cantrevo
