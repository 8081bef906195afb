/*
 * Checks both directions of the device number text: two special numbers are written as names,
 * others as decimal digits. Reading must accept what writing produces.
 */
#include "../named_cases.h"
#include "audio/device_id_text.h"

#include <gtest/gtest.h>

namespace cantrevo {
namespace {

using named_cases::PrintTo;

TEST(DeviceIdText, WritesNamesForTheTwoSpecialNumbers) {
    EXPECT_EQ(deviceIdToText(-2), "badDeviceId");
    EXPECT_EQ(deviceIdToText(MapperId), "MapperId");
    EXPECT_EQ(deviceIdToText(3), "3");
    EXPECT_EQ(deviceIdToText(0), "0");
    // Negative numbers other than the two special ones are written as plain digits.
    EXPECT_EQ(deviceIdToText(-7), "-7");
}

struct ReadCase {
    const char* name;
    const char* text;
    // An empty optional marks unreadable text, which keeps a failure apart from -1, a valid
    // result.
    std::optional<MMDeviceId> id;
};

class DeviceIdReading : public ::testing::TestWithParam<ReadCase> {};

TEST_P(DeviceIdReading, ReadsNamesInAnyCaseAndPlainNumbers) {
    EXPECT_EQ(deviceIdFromText(GetParam().text), GetParam().id);
}

// The whole text has to match: a trailing letter, a leading space or a shortened name is refused,
// and so is 2147483648, one above the 32-bit maximum.
INSTANTIATE_TEST_SUITE_P(
    Rows, DeviceIdReading,
    ::testing::Values(
        ReadCase{"MapperId", "MapperId", -1}, ReadCase{"MapperIdLowerCase", "mapperid", -1},
        ReadCase{"MapperIdUpperCase", "MAPPERID", -1}, ReadCase{"MapperIdMixedCase", "mApPeRiD", -1},
        ReadCase{"BadDeviceId", "badDeviceId", -2}, ReadCase{"BadDeviceIdUpperCase", "BADDEVICEID", -2},
        ReadCase{"PlainNumber", "3", 3}, ReadCase{"MinusOne", "-1", -1},
        ReadCase{"LargestNumber", "2147483647", 2147483647},
        ReadCase{"NumberBeyond32Bits", "2147483648", std::nullopt}, ReadCase{"Empty", "", std::nullopt},
        ReadCase{"TrailingLetter", "3x", std::nullopt}, ReadCase{"LeadingSpace", " 3", std::nullopt},
        ReadCase{"ShortenedName", "Mapper", std::nullopt}, ReadCase{"LongerName", "MapperIdX", std::nullopt}),
    named_cases::CaseName());

TEST(DeviceIdText, EveryWrittenTextReadsBack) {
    // -2 and -1 make the trip as names, the rest as digits.
    for (MMDeviceId id : {-2, -1, 0, 1, 15, -100})
        EXPECT_EQ(deviceIdFromText(deviceIdToText(id)), id);
}

} // namespace
} // namespace cantrevo
