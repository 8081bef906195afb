#include "audio/device_id_text.h"

#include <gtest/gtest.h>

namespace cantrevo {
namespace {

TEST(DeviceIdText, WritesNamesForTheTwoSpecialNumbers) {
    EXPECT_EQ(deviceIdToText(-2), "badDeviceId");
    EXPECT_EQ(deviceIdToText(MapperId), "MapperId");
    EXPECT_EQ(deviceIdToText(3), "3");
    EXPECT_EQ(deviceIdToText(0), "0");
    EXPECT_EQ(deviceIdToText(-7), "-7");
}

struct ReadCase {
    const char* text;
    std::optional<MMDeviceId> id;
};

class DeviceIdReading : public ::testing::TestWithParam<ReadCase> {};

TEST_P(DeviceIdReading, ReadsNamesInAnyCaseAndPlainNumbers) {
    EXPECT_EQ(deviceIdFromText(GetParam().text), GetParam().id);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DeviceIdReading,
    ::testing::Values(ReadCase{"MapperId", -1}, ReadCase{"mapperid", -1}, ReadCase{"MAPPERID", -1},
                      ReadCase{"mApPeRiD", -1}, ReadCase{"badDeviceId", -2}, ReadCase{"BADDEVICEID", -2},
                      ReadCase{"3", 3}, ReadCase{"-1", -1}, ReadCase{"2147483647", 2147483647},
                      ReadCase{"2147483648", std::nullopt}, ReadCase{"", std::nullopt},
                      ReadCase{"3x", std::nullopt}, ReadCase{" 3", std::nullopt},
                      ReadCase{"Mapper", std::nullopt}, ReadCase{"MapperIdX", std::nullopt}));

TEST(DeviceIdText, EveryWrittenTextReadsBack) {
    for (MMDeviceId id : {-2, -1, 0, 1, 15, -100})
        EXPECT_EQ(deviceIdFromText(deviceIdToText(id)), id);
}

} // namespace
} // namespace cantrevo
