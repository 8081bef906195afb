// Device choice, device numbers, format queries, error texts and the mapper's converter seam.
#include "sound_test_support.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace cantrevo::test {
namespace {

// One setting for the sound device and what the sound functions must then report. An empty
// `statusPart` demands an empty status; otherwise the status only has to contain it.
struct ChoiceCase {
    const char* name;
    std::string choice;
    int32_t devices;
    const char* productName;
    const char* statusPart;
};

class DeviceChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(DeviceChoice, GivesDevicesNameAndStatus) {
    const ChoiceCase& row = GetParam();
    // The choice is not passed to the calls below but kept behind them, so each test makes its own
    // choice first.
    chooseSoundDevice(row.choice);
    EXPECT_EQ(soundOutGetNumDevs(), row.devices);
    SoundOutCaps caps;
    // Without a device even the mapper is a bad device number, both for the capabilities and for a
    // mere format query.
    if (row.devices == 0) {
        EXPECT_EQ(soundOutGetDevCaps(SoundMapperId, caps), SoundResult::BadDeviceId);
        const WaveFormatEx format = pcmFormat(44100, 2, 16);
        SoundOutHandle handle = 0;
        EXPECT_EQ(soundOutOpen(&handle, SoundMapperId, &format, {}, SoundOpenMode::QueryFormat),
                  SoundResult::BadDeviceId);
    } else {
        // Fatal, because `caps` says nothing when the call fails.
        ASSERT_EQ(soundOutGetDevCaps(SoundMapperId, caps), SoundResult::Ok);
        EXPECT_EQ(caps.productName, row.productName);
        EXPECT_EQ(caps.dwFormats, 0x0FFFu);
    }
    const std::string status = soundDeviceStatus();
    if (*row.statusPart) {
        EXPECT_NE(status.find(row.statusPart), std::string::npos) << status;
    } else {
        EXPECT_EQ(status, "");
    }
}

// A setting that is not understood, which includes a file device without a path, falls back to the
// null device and says so in the status. Only "none" takes the device away, and it does so without
// a message.
INSTANTIATE_TEST_SUITE_P(Choices, DeviceChoice,
                         ::testing::Values(ChoiceCase{"Null", "null", 1, "Null sound device", ""},
                                           ChoiceCase{"File", "file:/tmp/x.wav", 1, "Sound file device", ""},
                                           ChoiceCase{"None", "none", 0, "", ""},
                                           ChoiceCase{"Unknown", "speaker", 1, "Null sound device",
                                                      "Unknown sound device \"speaker\""},
                                           ChoiceCase{"FileWithoutPath", "file:", 1, "Null sound device",
                                                      "Unknown sound device \"file:\""}),
                         [](const auto& info) { return std::string(info.param.name); });

// There is one device, so 0 is its only number beside the mapper's. The first number past the end
// and negative ones other than the mapper's are refused, also when opening to play.
TEST(DeviceNumbers, MapperAndZeroNameTheOneDevice) {
    chooseSoundDevice("null");
    SoundOutCaps caps;
    EXPECT_EQ(soundOutGetDevCaps(SoundMapperId, caps), SoundResult::Ok);
    EXPECT_EQ(soundOutGetDevCaps(0, caps), SoundResult::Ok);
    for (const int32_t id : {1, 5, -2, -3}) {
        EXPECT_EQ(soundOutGetDevCaps(id, caps), SoundResult::BadDeviceId) << id;
        const WaveFormatEx format = pcmFormat(44100, 2, 16);
        SoundOutHandle handle = 0;
        EXPECT_EQ(soundOutOpen(&handle, id, &format, {}, SoundOpenMode::Play), SoundResult::BadDeviceId)
            << id;
    }
}

// This helper and the two after it take the format by value and return a changed copy, so that a
// case is wrong in a single field and the rest stays consistent.
WaveFormatEx withBlockAlign(WaveFormatEx format, uint16_t blockAlign) {
    format.nBlockAlign = blockAlign;
    return format;
}

WaveFormatEx withByteRate(WaveFormatEx format, uint32_t bytesPerSecond) {
    format.nAvgBytesPerSec = bytesPerSecond;
    return format;
}

WaveFormatEx withTag(WaveFormatEx format, uint16_t tag) {
    format.wFormatTag = tag;
    return format;
}

// A format and the answer a query for it must give; the name becomes part of the test's name.
struct QueryCase {
    const char* name;
    WaveFormatEx format;
    SoundResult expected;
};

class FormatQuery : public ::testing::TestWithParam<QueryCase> {};

TEST_P(FormatQuery, AnswersWhetherTheDeviceCanPlayIt) {
    chooseSoundDevice("null");
    SoundOutHandle handle = 0;
    EXPECT_EQ(soundOutOpen(&handle, SoundMapperId, &GetParam().format, {}, SoundOpenMode::QueryFormat),
              GetParam().expected);
    // A query opens nothing, so the handle keeps its 0 whether the format is accepted or not.
    EXPECT_EQ(handle, 0u);
}

// Stereo at 16 bits needs 2 * 2 = 4 bytes a frame and 44100 * 4 = 176400 bytes a second, so a
// block align of 2 or a byte rate of 1000 contradicts the other fields. Eight channels pass and
// nine do not. The ADPCM case relies on no converter factory being set at that time.
INSTANTIATE_TEST_SUITE_P(
    Formats, FormatQuery,
    ::testing::Values(
        QueryCase{"Mono8", pcmFormat(8000, 1, 8), SoundResult::Ok},
        QueryCase{"Stereo16", pcmFormat(44100, 2, 16), SoundResult::Ok},
        QueryCase{"Stereo24", pcmFormat(96000, 2, 24), SoundResult::Ok},
        QueryCase{"Eight32", pcmFormat(192000, 8, 32), SoundResult::Ok},
        QueryCase{"Bits12", pcmFormat(44100, 1, 12), SoundResult::BadFormat},
        QueryCase{"NoChannels", pcmFormat(44100, 0, 16), SoundResult::BadFormat},
        QueryCase{"NineChannels", pcmFormat(44100, 9, 16), SoundResult::BadFormat},
        QueryCase{"RateTooLow", pcmFormat(999, 1, 16), SoundResult::BadFormat},
        QueryCase{"RateTooHigh", pcmFormat(384001, 1, 16), SoundResult::BadFormat},
        QueryCase{"WrongBlockAlign", withBlockAlign(pcmFormat(44100, 2, 16), 2), SoundResult::BadFormat},
        QueryCase{"WrongByteRate", withByteRate(pcmFormat(44100, 2, 16), 1000), SoundResult::BadFormat},
        QueryCase{"AdpcmWithoutConverter", withTag(pcmFormat(22050, 1, 4), WAVE_FORMAT_ADPCM),
                  SoundResult::BadFormat}),
    [](const auto& info) { return std::string(info.param.name); });

// A missing format is a wrong call, not an unplayable format, and gets a different result. Playing
// also needs a place for the handle.
TEST(FormatQuery, NeedsAFormat) {
    chooseSoundDevice("null");
    SoundOutHandle handle = 0;
    EXPECT_EQ(soundOutOpen(&handle, SoundMapperId, nullptr, {}, SoundOpenMode::QueryFormat),
              SoundResult::InvalidParam);
    const WaveFormatEx format = pcmFormat(8000, 1, 8);
    EXPECT_EQ(soundOutOpen(nullptr, SoundMapperId, &format, {}, SoundOpenMode::Play),
              SoundResult::InvalidParam);
}

TEST(ErrorText, EveryResultHasItsText) {
    const std::pair<SoundResult, const char*> rows[] = {
        {SoundResult::InUse, "The sound device is in use by another program"},
        {SoundResult::NoDevice, "No sound device was found"},
        {SoundResult::BadFormat, "The sound device cannot play this format"},
        {SoundResult::DeviceFailed, "The sound device stopped working"},
    };
    for (const auto& [code, expected] : rows) {
        std::string text;
        ASSERT_EQ(soundOutGetErrorText(code, text), SoundResult::Ok);
        EXPECT_EQ(text, expected);
    }
    // Walks the numbers from 0 to `InsideNotice`, so this has to remain the highest result for the
    // loop to reach them all. A result added after it would go unchecked.
    for (uint32_t code = 0; code <= static_cast<uint32_t>(SoundResult::InsideNotice); ++code) {
        std::string text;
        EXPECT_EQ(soundOutGetErrorText(static_cast<SoundResult>(code), text), SoundResult::Ok) << code;
        EXPECT_FALSE(text.empty()) << code;
    }
    // A code that is no result must leave the caller's text untouched.
    std::string text = "kept";
    EXPECT_EQ(soundOutGetErrorText(static_cast<SoundResult>(999), text), SoundResult::InvalidParam);
    EXPECT_EQ(text, "kept");
}

// A stand-in for a codec: "format" 0x7A01 is unsigned 8-bit mono, played as 16-bit PCM.
constexpr uint16_t widenedTag = 0x7A01;

// What the device asked of its converters: for each buffer converted whether it ended the data, and
// the resets.
struct ConverterCalls {
    // One entry for each call of `convert`, in the order of the calls.
    std::vector<bool> endsOfData;
    int resets = 0;
};

// Turns each source byte into one 16-bit sample, so the output is exactly twice as long as the
// input. It keeps nothing from one buffer to the next, which lets a test repeat the conversion
// with a second object and compare the bytes.
class Widener : public SoundFormatConverter {
public:
    // The record of calls is optional and not owned; when given, it has to outlive the converter.
    // The qualified `test::pcmFormat` is needed because the member function of the same name hides
    // the free one.
    explicit Widener(uint32_t rate, ConverterCalls* calls = nullptr)
        : pcm_(test::pcmFormat(rate, 1, 16)), calls_(calls) {}
    const WaveFormatEx& pcmFormat() const override { return pcm_; }
    uint32_t pcmBytesFor(uint32_t sourceBytes) const override { return 2 * sourceBytes; }
    uint32_t convert(const uint8_t* source, uint32_t sourceBytes, bool endOfData, uint8_t* pcm) override {
        if (calls_)
            calls_->endsOfData.push_back(endOfData);
        // Writes little-endian samples with a low byte of 0. The source's middle value 128 becomes
        // silence; 200 gives a high byte of 72, so 72 * 256 = 18432; 0 gives 0x80, so -32768.
        for (uint32_t i = 0; i < sourceBytes; ++i) {
            pcm[2 * i] = 0;
            pcm[2 * i + 1] = static_cast<uint8_t>(source[i] - 128);
        }
        return 2 * sourceBytes;
    }
    // There is no state to clear, so a reset is only counted.
    void reset() override {
        if (calls_)
            ++calls_->resets;
    }

private:
    WaveFormatEx pcm_;
    ConverterCalls* calls_;
};

// Installs a converter factory for the length of one test and records what the converters made by
// it are asked to do.
class ConverterSeam : public ::testing::Test {
protected:
    void SetUp() override {
        // The factory holds a pointer to this fixture, and the converters one to its `calls`. For
        // other format tags it returns null, which means that there is no converter.
        setSoundConverterFactory([this](const WaveFormatEx& format) -> std::unique_ptr<SoundFormatConverter> {
            if (format.wFormatTag != widenedTag)
                return nullptr;
            return std::make_unique<Widener>(format.nSamplesPerSec, &calls);
        });
        // 8000 Hz, mono, 8 bits under the made-up tag: one byte a sample.
        source = withTag(pcmFormat(8000, 1, 8), widenedTag);
    }
    // The factory outlives the test object unless it is cleared, and would then point at a fixture
    // that is gone. Later tests also count on having no converter.
    void TearDown() override { setSoundConverterFactory({}); }

    WaveFormatEx source{};
    ConverterCalls calls;
};

// Only the mapper converts. Device 0 is asked for the format as it is and refuses it.
TEST_F(ConverterSeam, MapperAnswersYesWhenAConverterExists) {
    chooseSoundDevice("null");
    SoundOutHandle handle = 0;
    EXPECT_EQ(soundOutOpen(&handle, SoundMapperId, &source, {}, SoundOpenMode::QueryFormat), SoundResult::Ok);
    EXPECT_EQ(soundOutOpen(&handle, 0, &source, {}, SoundOpenMode::QueryFormat), SoundResult::BadFormat);
    const WaveFormatEx adpcm = withTag(pcmFormat(22050, 1, 4), WAVE_FORMAT_ADPCM);
    EXPECT_EQ(soundOutOpen(&handle, SoundMapperId, &adpcm, {}, SoundOpenMode::QueryFormat),
              SoundResult::BadFormat);
    // Without the factory the same query fails, so the earlier yes came from the converter.
    setSoundConverterFactory({});
    EXPECT_EQ(soundOutOpen(&handle, SoundMapperId, &source, {}, SoundOpenMode::QueryFormat),
              SoundResult::BadFormat);
}

// Plays two buffers into a sound file and compares the file with the same bytes converted
// directly.
TEST_F(ConverterSeam, MapperPlaysTheConvertedBytes) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("heard.wav").toStdString();
    chooseSoundDevice("file:" + path);
    NoticeLog log;
    SoundOutHandle handle = 0;
    ASSERT_EQ(soundOutOpen(&handle, SoundMapperId, &source, log.notify(), SoundOpenMode::Play),
              SoundResult::Ok);
    Buffer first(400, 1);
    Buffer second(400, 2);
    for (Buffer* buffer : {&first, &second}) {
        ASSERT_EQ(soundOutPrepareHeader(handle, &buffer->header), SoundResult::Ok);
        ASSERT_EQ(soundOutWrite(handle, &buffer->header), SoundResult::Ok);
    }
    // Both buffers have to come back before the notices and the position are looked at.
    ASSERT_TRUE(log.waitFor([&] { return log.count(MM_WOM_DONE) == 2; }));
    // Entry 0 is a notice that came before the buffers; the two buffers follow in the order they
    // were written.
    EXPECT_EQ(log.notices[1].header, &first.header);
    EXPECT_EQ(log.notices[2].header, &second.header);
    SoundPosition position;
    ASSERT_EQ(soundOutGetPosition(handle, position), SoundResult::Ok);
    // Two buffers of 400 one-byte samples make 800 samples and 800 bytes, although 1600 bytes of
    // PCM reached the file.
    EXPECT_EQ(position.samples, 800u);
    EXPECT_EQ(position.bytes, 800u) << "bytes of the source format";
    EXPECT_EQ(soundOutUnprepareHeader(handle, &first.header), SoundResult::Ok);
    EXPECT_EQ(soundOutUnprepareHeader(handle, &second.header), SoundResult::Ok);
    // The device is closed before the file is read, so that the file is finished.
    ASSERT_EQ(soundOutClose(handle), SoundResult::Ok);

    // Made without a record, so that `calls` stays untouched. The second buffer starts at 800,
    // since the first 400 bytes became 800.
    Widener widener(8000);
    std::vector<uint8_t> expected(1600);
    widener.convert(first.data.data(), 400, false, expected.data());
    widener.convert(second.data.data(), 400, false, expected.data() + 800);
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // A plain WAV header takes 44 bytes, and the 1600 bytes of PCM follow.
    ASSERT_EQ(bytes.size(), 44 + 1600);
    // Offset 34 of that header holds the bits per sample, low byte first.
    EXPECT_EQ(static_cast<uint8_t>(bytes[34]), 16) << "the file holds 16-bit PCM";
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 44, bytes.end()), expected);
}

TEST_F(ConverterSeam, TheConverterHearsOfTheEndOfTheDataAndOfEveryReset) {
    chooseSoundDevice("null");
    NoticeLog log;
    SoundOutHandle handle = 0;
    ASSERT_EQ(soundOutOpen(&handle, SoundMapperId, &source, log.notify(), SoundOpenMode::Play),
              SoundResult::Ok);
    Buffer first(80, 1);
    Buffer last(80, 2);
    // Added to the flags before the header is prepared, and only on the last buffer.
    last.header.dwFlags |= WHDR_ENDOFDATA;
    for (Buffer* buffer : {&first, &last}) {
        ASSERT_EQ(soundOutPrepareHeader(handle, &buffer->header), SoundResult::Ok);
        ASSERT_EQ(soundOutWrite(handle, &buffer->header), SoundResult::Ok);
    }
    // Checked without waiting for the buffers to finish, so both conversions must be done by the
    // time `soundOutWrite` returns.
    EXPECT_EQ(calls.endsOfData, (std::vector<bool>{false, true}));
    EXPECT_EQ(calls.resets, 0);
    ASSERT_EQ(soundOutReset(handle), SoundResult::Ok);
    EXPECT_EQ(calls.resets, 1);
    // A second reset reaches the converter too, although nothing was written since the first.
    ASSERT_EQ(soundOutReset(handle), SoundResult::Ok);
    EXPECT_EQ(calls.resets, 2);
    EXPECT_EQ(soundOutClose(handle), SoundResult::Ok);
}

} // namespace
} // namespace cantrevo::test
