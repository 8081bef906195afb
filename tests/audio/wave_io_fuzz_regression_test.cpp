// Inputs the fuzz target of the WAVE file layer once failed on, run through the same steps.
#include "../../fuzz/wave_io_exercise.h"
#include "wave_fixtures.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace cantrevo {
namespace {

fixtures::Bytes fromHex(std::string_view hex) {
    fixtures::Bytes bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return bytes;
}

struct FuzzCase {
    const char* name;
    const char* hex;
    int result;
};

class FuzzRegression : public ::testing::TestWithParam<FuzzCase> {};

TEST_P(FuzzRegression, RunsThroughWithoutFault) {
    QTemporaryDir dir;
    const std::string input = dir.filePath("input.wav").toStdString();
    fixtures::writeFile(input, fromHex(GetParam().hex));
    int result = -1;
    EXPECT_NO_THROW(result = fuzzing::exerciseWaveFile(input, dir.filePath("output.wav").toStdString()));
    EXPECT_EQ(result, GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, FuzzRegression,
    ::testing::Values(
        // A rate of a billion frames for one byte per second: writing one frame of it would
        // count more samples than 32 bits hold.
        FuzzCase{
            "ManySamplesPerByte",
            "524946466a00002157415645666d7420120000000700020060ffff44010000000400100000006461746108001000"
            "444953002e0100000000",
            0}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace cantrevo
