// Converting a loaded wave into a new PCM file: the data of every kind and rate, the lists carried
// over, progress and cancel, and every way it can fail, each of which must leave the target (and
// the source) as they were and no temporary file behind.
#include "../named_cases.h"
#include "audio/pcm_sup.h"
#include "audio/wave_convert.h"
#include "audio/wave_io.h"
#include "wave_error_text.h"
#include "wave_fixtures.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sys/mount.h>
#include <vector>

#include <QCoreApplication>
#include <QTemporaryDir>

namespace cantrevo {
namespace {

using namespace fixtures;
using named_cases::PrintTo;
namespace fs = std::filesystem;

// Takes channels, rate, bits, while pcmBuildWaveHeader wants bits, channels, rate; mind the
// difference when changing either call.
WaveFormatEx pcm(uint16_t channels, uint32_t rate, uint16_t bits) {
    // Starts zeroed so that no byte is left undefined: ConvertingKinds compares a whole
    // WaveFormatEx with memcmp.
    WaveFormatEx format{};
    pcmBuildWaveHeader(format, bits, channels, rate);
    return format;
}

// Samples that change from frame to frame, so that a dropped or repeated frame shows.
Bytes soundOf(const WaveFormatEx& format, int32_t frames) {
    Bytes bytes(static_cast<std::size_t>(frames) * format.nBlockAlign);
    // i * 37 alone would repeat after 256 bytes; adding i / 5 stretches that to 640. Byte 5, for
    // example, is 185 + 1 = 186.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>((i * 37 + i / 5) & 0xFF);
    return bytes;
}

// Both texts carry their terminating NUL inside the chunk, which makes 8 and 6 bytes, so neither
// needs a pad byte. With its headers the list takes 42 bytes.
Bytes infoList() {
    return chunk("LIST", cat({text("INFO"), chunk("INAM", cat({text("A title"), Bytes{0}})),
                              chunk("ICMT", cat({text("notes"), Bytes{0}}))}));
}

// The payload is the 32-bit clipboard format and then the data. Here 4 + 10 + 1 bytes make an odd
// 15, so chunk() adds a pad byte that a reader must step over to find the next chunk.
Bytes dispText() {
    return chunk("DISP", cat({le32(CF_TEXT), text("shown text"), Bytes{0}}));
}

// A 40-byte bitmap header and its pixels. Two pixels of 24 bits take 6 bytes, rounded up to 8 a
// row, so two rows fill the 16 bytes that the header states and ramp(16) supplies.
Bytes dispPicture() {
    const Bytes header = cat({le32(40), le32(2), le32(2), le16(1), le16(24), le32(0), le32(16), le32(0),
                              le32(0), le32(0), le32(0)});
    return chunk("DISP", cat({le32(CF_DIB), header, ramp(16)}));
}

// Writes the format's fields as they are, without recomputing them, so a foreign tag or an odd
// width reaches the file unchanged. cbSize is left out, which puts the samples at byte 44 (12 + 8
// + 16 + 8); the extra chunks follow the data and its pad byte, if it has one.
Bytes waveFile(const WaveFormatEx& format, const Bytes& samples, const Bytes& extra = {}) {
    return riff(
        cat({chunk("fmt ", format16(format.wFormatTag, format.nChannels, format.nSamplesPerSec,
                                    format.nAvgBytesPerSec, format.nBlockAlign, format.wBitsPerSample)),
             chunk("data", samples), extra}));
}

// The source converted one second at a time, as the conversion does.
Bytes convertedBySeconds(const WaveFormatEx& source, const WaveFormatEx& target, const Bytes& samples) {
    Bytes all;
    // Must not be zero, or the loop would never advance. For PCM a second is a whole number of
    // frames, so no piece splits one.
    const std::size_t secondBytes = source.nAvgBytesPerSec;
    for (std::size_t at = 0; at < samples.size(); at += secondBytes) {
        // The last piece is what remains: 400'000 bytes at 176'400 a second go as 176'400, 176'400
        // and 47'200. Empty samples give no piece at all.
        const std::size_t bytes = std::min(secondBytes, samples.size() - at);
        Bytes out(static_cast<std::size_t>(pcmConvertedSize(&source, &target, static_cast<int64_t>(bytes))));
        const int64_t written =
            pcmConvert(&source, samples.data() + at, static_cast<int64_t>(bytes), &target, out.data());
        // If the predicted size and the bytes written differ, the expected data would end in bytes
        // that the conversion never produced.
        EXPECT_EQ(written, static_cast<int64_t>(out.size()));
        all.insert(all.end(), out.begin(), out.end());
    }
    return all;
}

// Each test gets a new fixture, so it starts with an empty temporary folder and a wave with
// nothing loaded. The tests load a source, call ConvertWaveFile and then check folder listings,
// file bytes and the state of the wave.
class Converting : public ::testing::Test {
protected:
    std::string path(const std::string& leaf) const { return folder() + "/" + leaf; }
    std::string folder() const { return dir.path().toStdString(); }
    std::string write(const std::string& leaf, const Bytes& bytes) const {
        writeFile(path(leaf), bytes);
        return path(leaf);
    }
    // Lists the direct entries of the folder, subfolders included. Being sets, two listings
    // compare equal whatever order the directory is read in; they show files added or lost, but
    // changed contents need their own check.
    static std::set<std::string> filesIn(const std::string& folderName) {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folderName))
            names.insert(entry.path().filename().string());
        return names;
    }
    static std::set<std::string> tempFilesIn(const std::string& folderName) {
        std::set<std::string> names;
        for (const auto& name : filesIn(folderName)) {
            // The length is tested first because size() - 4 would wrap for a shorter name and
            // substr would throw.
            if (name.size() > 4 && name.substr(name.size() - 4) == ".TMP")
                names.insert(name);
        }
        return names;
    }
    // Loads a source of that format and frame count into the wave.
    Bytes loadSource(const WaveFormatEx& format, int32_t frames, const Bytes& extra = {}) {
        // Handed back to the caller, who needs the samples to work out the expected output.
        Bytes samples = soundOf(format, frames);
        wave.setFileName(write("source.wav", waveFile(format, samples, extra)));
        return samples;
    }

    // Declared before the wave and so destroyed after it: the folder is removed when the wave is
    // already gone.
    QTemporaryDir dir;
    MMWave wave;
};

// frames counts source frames, not bytes. The name becomes part of the test name, so it must be
// unique in its table and made of letters, digits and underscores.
struct KindCase {
    const char* name;
    WaveFormatEx source;
    WaveFormatEx target;
    int32_t frames;
};

// Converting already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ConvertingKinds : public Converting, public ::testing::WithParamInterface<KindCase> {};

// The expected bytes come from pcmConvert itself, so this checks how the data is cut, joined and
// wrapped into a file, not the sample arithmetic.
TEST_P(ConvertingKinds, WritesTheDataConvertedSecondBySecond) {
    const KindCase& c = GetParam();
    const Bytes samples = loadSource(c.source, c.frames);
    const std::string target = path("out.wav");
    ConvertWaveFile(wave, target, &c.target);

    std::unique_ptr<WaveIOBlock> block;
    ASSERT_EQ(wioReadWaveHeader(block, target), 0);
    EXPECT_EQ(std::memcmp(block->format.get(), &c.target, sizeof(WaveFormatEx)), 0);
    const Bytes expected = convertedBySeconds(c.source, c.target, samples);
    const Bytes file = readFile(target);
    // The converted file has a head of 46 bytes, two more than the source, because its format
    // includes cbSize: 12 + 8 + 18 + 8. The data size field is therefore at 42. The length is
    // asserted first so that the iterators below stay inside the buffer.
    ASSERT_GE(file.size(), 46 + expected.size());
    EXPECT_EQ(readLE32At(file, 42), expected.size());
    EXPECT_EQ(Bytes(file.begin() + 46, file.begin() + 46 + static_cast<std::ptrdiff_t>(expected.size())),
              expected);
    EXPECT_TRUE(tempFilesIn(folder()).empty());
    EXPECT_FALSE(wave.IsOpen());
    EXPECT_EQ(wave.FileName(), path("source.wav"));
}

// The rows go up and down in rate, width and channels. Most lengths end inside a second: 50'001
// frames at 48'000 Hz leave a piece of 2001. LessThanOneSecond has a single short piece, and
// NoSamples none.
INSTANTIATE_TEST_SUITE_P(
    Wave, ConvertingKinds,
    ::testing::Values(KindCase{"Stereo16To8BitMono22050", pcm(2, 44'100, 16), pcm(1, 22'050, 8), 100'000},
                      KindCase{"Mono8At8000To16BitStereo48000", pcm(1, 8000, 8), pcm(2, 48'000, 16), 20'000},
                      KindCase{"Mono16At48000To8BitMono8000", pcm(1, 48'000, 16), pcm(1, 8000, 8), 50'001},
                      KindCase{"Stereo8SameFormat", pcm(2, 11'025, 8), pcm(2, 11'025, 8), 30'000},
                      KindCase{"Mono8At8000To44100", pcm(1, 8000, 8), pcm(1, 44'100, 8), 20'000},
                      KindCase{"LessThanOneSecond", pcm(2, 22'050, 16), pcm(1, 11'025, 16), 999},
                      KindCase{"NoSamples", pcm(1, 8000, 8), pcm(2, 44'100, 16), 0}),
    named_cases::CaseName());

// 20'000 source bytes at 8000 a second go as 8000, 8000 and 4000. The length must be the sum of
// the three converted sizes, not the size worked out for 20'000 bytes at once.
TEST_F(Converting, ARateIncreaseRestartsItsPatternEverySecond) {
    const WaveFormatEx source = pcm(1, 8000, 8);
    const WaveFormatEx target = pcm(1, 44'100, 8);
    loadSource(source, 20'000);
    ConvertWaveFile(wave, path("out.wav"), &target);
    std::unique_ptr<WaveIOBlock> block;
    ASSERT_EQ(wioReadWaveHeader(block, path("out.wav")), 0);
    EXPECT_EQ(block->dataLength,
              2 * pcmConvertedSize(&source, &target, 8000) + pcmConvertedSize(&source, &target, 4000));
}

TEST_F(Converting, InfoTextsAndDisplayChunksAreCarriedOver) {
    const WaveFormatEx format = pcm(1, 8000, 8);
    loadSource(format, 9000, cat({infoList(), dispText(), dispPicture()}));
    const WaveFormatEx target = pcm(2, 11'025, 16);
    ConvertWaveFile(wave, path("out.wav"), &target);

    std::unique_ptr<WaveIOBlock> block;
    ASSERT_EQ(wioReadWaveHeader(block, path("out.wav")), 0);
    const RIFFInfoNode* title = RIFFFindInfoNode(block->infoList.get(), MakeFourCC('I', 'N', 'A', 'M'));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(RIFFGetInfoText(*block->infoList, *title), "A title");
    const RIFFInfoNode* comment = RIFFFindInfoNode(block->infoList.get(), MakeFourCC('I', 'C', 'M', 'T'));
    ASSERT_NE(comment, nullptr);
    EXPECT_EQ(RIFFGetInfoText(*block->infoList, *comment), "notes");
    // Asserted because the nodes are indexed below. The text comes before the picture, as in the
    // source.
    ASSERT_EQ(block->dispList->nodes.size(), 2u);
    const MemoryBlock& shown = block->dispList->nodes[0].currentData();
    EXPECT_EQ(block->dispList->nodes[0].clipboardFormat, CF_TEXT);
    // The string ends at the first NUL, so this also needs the terminator to have been carried
    // over with the text.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(shown.data())), "shown text");
    const MemoryBlock& picture = block->dispList->nodes[1].currentData();
    EXPECT_EQ(block->dispList->nodes[1].clipboardFormat, CF_DIB);
    // 40 header bytes and 16 of pixels; the clipboard format in front of them goes into
    // clipboardFormat and is no part of the data.
    ASSERT_EQ(picture.size(), 56u);
    EXPECT_EQ(Bytes(picture.data() + 40, picture.data() + 56), ramp(16));
}

// The pad byte behind an odd 8-bit data chunk is 0, which 16 bits would turn into a full-scale click.
TEST_F(Converting, AnOddDataChunksPadByteIsNoSampleOfTheConvertedFile) {
    const WaveFormatEx source = pcm(1, 11'025, 8);
    // The list behind the odd data chunk matters: the parser leaves the pad byte out when a whole
    // chunk follows, but counts it as a sample when the data chunk is the last.
    const Bytes samples = loadSource(source, 11'025, infoList());
    // Loading has to get this right first; with the pad byte counted it would be 11'026, and the
    // checks below would fail for a reason outside the conversion.
    ASSERT_EQ(wave.SampleLength(), 11'025);
    const WaveFormatEx target = pcm(1, 11'025, 16);
    ConvertWaveFile(wave, path("out.wav"), &target);

    std::unique_ptr<WaveIOBlock> block;
    ASSERT_EQ(wioReadWaveHeader(block, path("out.wav")), 0);
    EXPECT_EQ(block->totalSamples, 11'025);
    const Bytes expected = convertedBySeconds(source, target, samples);
    const Bytes file = readFile(path("out.wav"));
    EXPECT_EQ(readLE32At(file, 42), expected.size());
    ASSERT_GE(file.size(), 46 + expected.size());
    EXPECT_EQ(Bytes(file.begin() + 46, file.begin() + 46 + static_cast<std::ptrdiff_t>(expected.size())),
              expected);
    const auto last =
        static_cast<int16_t>(file[46 + expected.size() - 2] | file[46 + expected.size() - 1] << 8);
    // 8-bit samples are unsigned around 128. The last one here is 236, which gives 27'648, where a
    // pad byte of 0 would give -32'768.
    EXPECT_EQ(last, (samples.back() - 128) * 256) << "the last sample is the source's last";
}

TEST_F(Converting, ProgressComesAfterEverySecondAndTheEventLoopRuns) {
    const WaveFormatEx format = pcm(2, 22'050, 16);
    // 66'250 frames of 4 bytes are 265'000 bytes, so four reports are due, the last one for a
    // piece of only 400 bytes.
    loadSource(format, 22'050 * 3 + 100);
    bool queuedHandled = false;
    // A queued call waits for the event loop, which the test itself never runs. Only
    // ConvertWaveFile can therefore get the flag set, and it has to do so before its first report.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { queuedHandled = true; }, Qt::QueuedConnection);
    std::vector<int64_t> reported;
    wave.OnProgress = [&](MMWave& sender, int64_t curByte, int64_t numBytes, bool&) {
        EXPECT_EQ(&sender, &wave);
        // Progress is counted in bytes of the source, whatever the size of the output.
        EXPECT_EQ(numBytes, (22'050 * 3 + 100) * 4);
        EXPECT_TRUE(queuedHandled);
        reported.push_back(curByte);
    };
    const WaveFormatEx target = pcm(1, 8000, 8);
    ConvertWaveFile(wave, path("out.wav"), &target);
    EXPECT_EQ(reported, (std::vector<int64_t>{88'200, 176'400, 264'600, 265'000}));
}

TEST_F(Converting, ConvertingStartsAtTheBeginningWhereverTheWaveStood) {
    const WaveFormatEx format = pcm(1, 8000, 8);
    const Bytes samples = loadSource(format, 5000);
    wave.OpenFile();
    // A conversion that read on from the current position would lose the first 3000 samples. Using
    // one format for both sides lets the output be compared with the samples directly.
    wave.setPosition(3000);
    ConvertWaveFile(wave, path("out.wav"), &format);
    const Bytes file = readFile(path("out.wav"));
    EXPECT_EQ(Bytes(file.begin() + 46, file.begin() + 46 + 5000), samples);
    EXPECT_FALSE(wave.IsOpen());
}

TEST_F(Converting, AnExistingTargetIsReplacedOnlyAtTheEnd) {
    const WaveFormatEx format = pcm(1, 8000, 8);
    loadSource(format, 8000 * 3);
    // This is no wave file, so parsing the target at the end proves that it was replaced.
    const Bytes old = text("the old target");
    const std::string target = write("out.wav", old);
    int calls = 0;
    wave.OnProgress = [&](MMWave&, int64_t, int64_t, bool&) {
        ++calls;
        // Checked in the middle of the conversion: the target still has its old bytes while the
        // output grows in a single .TMP file in the same folder.
        EXPECT_EQ(readFile(target), old);
        EXPECT_EQ(tempFilesIn(folder()).size(), 1u);
    };
    const WaveFormatEx mono16 = pcm(1, 8000, 16);
    ConvertWaveFile(wave, target, &mono16);
    // One report for each of the three seconds; without this count the checks in the callback
    // could go unrun unnoticed.
    EXPECT_EQ(calls, 3);
    std::unique_ptr<WaveIOBlock> block;
    ASSERT_EQ(wioReadWaveHeader(block, target), 0);
    EXPECT_EQ(block->dataLength, 8000 * 3 * 2);
    EXPECT_TRUE(tempFilesIn(folder()).empty());
}

TEST_F(Converting, ACancelLeavesTheTargetAndNoTemporaryFile) {
    const WaveFormatEx format = pcm(1, 8000, 8);
    loadSource(format, 8000 * 3);
    const Bytes old = text("the old target");
    const std::string target = write("out.wav", old);
    // Taken with source and target in place, so the later comparison shows both still there and
    // the temporary file gone.
    const auto before = filesIn(folder());
    int calls = 0;
    wave.OnProgress = [&](MMWave&, int64_t, int64_t, bool& cancel) {
        ++calls;
        // The last parameter is a reference through which the handler asks for the end. A single
        // call in total means that it is obeyed before the next second.
        cancel = true;
    };
    EXPECT_EQ(waveErrorText([&] { ConvertWaveFile(wave, target, &format); }), "Conversion aborted");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(readFile(target), old);
    EXPECT_EQ(filesIn(folder()), before);
    EXPECT_FALSE(wave.IsOpen());
    EXPECT_EQ(wave.SampleLength(), 8000 * 3);
}

TEST_F(Converting, ACancelAtTheLastSecondStillAborts) {
    const WaveFormatEx format = pcm(1, 8000, 8);
    loadSource(format, 8000 * 2);
    wave.OnProgress = [&](MMWave&, int64_t curByte, int64_t numBytes, bool& cancel) {
        // Becomes true at 16'000 of 16'000 bytes, when all the data has been converted, so the
        // target may not be put in place before the last report has returned.
        cancel = curByte == numBytes;
    };
    EXPECT_EQ(waveErrorText([&] { ConvertWaveFile(wave, path("out.wav"), &format); }), "Conversion aborted");
    EXPECT_FALSE(fs::exists(path("out.wav")));
    EXPECT_TRUE(tempFilesIn(folder()).empty());
}

TEST_F(Converting, OntoItsOwnNameTheSourceStaysWholeUntilTheNewFileIsComplete) {
    const WaveFormatEx format = pcm(2, 8000, 16);
    loadSource(format, 8000 * 3);
    const std::string source = path("source.wav");
    const Bytes original = readFile(source);
    wave.OnProgress = [&](MMWave&, int64_t, int64_t, bool&) { EXPECT_EQ(readFile(source), original); };
    const WaveFormatEx target = pcm(1, 8000, 8);
    ConvertWaveFile(wave, source, &target);
    std::unique_ptr<WaveIOBlock> block;
    ASSERT_EQ(wioReadWaveHeader(block, source), 0);
    EXPECT_EQ(block->format->wBitsPerSample, 8);
    // 24'000 stereo frames become as many bytes of 8-bit mono, a quarter of the source's 96'000.
    EXPECT_EQ(block->dataLength, 8000 * 3);
    EXPECT_TRUE(tempFilesIn(folder()).empty());
    // The wave sees that its file changed and loads it again.
    wave.setFileName(source);
    EXPECT_EQ(wave.BitLength(), 8);
}

TEST_F(Converting, OntoItsOwnNameAFailureLosesNothing) {
    const WaveFormatEx format = pcm(2, 8000, 16);
    loadSource(format, 8000 * 3);
    const std::string source = path("source.wav");
    const Bytes original = readFile(source);
    wave.OnProgress = [&](MMWave&, int64_t, int64_t, bool& cancel) { cancel = true; };
    const WaveFormatEx target = pcm(1, 8000, 8);
    EXPECT_EQ(waveErrorText([&] { ConvertWaveFile(wave, source, &target); }), "Conversion aborted");
    EXPECT_EQ(readFile(source), original);
    EXPECT_EQ(filesIn(folder()), std::set<std::string>{"source.wav"});
}

// loaded, withTarget and withName each take one argument away when false: nothing is loaded, a
// null format is passed, or an empty name. The format of a side taken away is ignored.
struct BadCase {
    const char* name;
    bool loaded;
    WaveFormatEx source;
    bool withTarget;
    WaveFormatEx target;
    bool withName;
    const char* message;
};

// Changes the tag alone; the other fields stay those of the PCM format passed in, so a refusal
// comes from the tag.
WaveFormatEx withTag(WaveFormatEx format, uint16_t tag) {
    format.wFormatTag = tag;
    return format;
}

class BadArguments : public Converting, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadArguments, EndWithTheirMessageAndTouchNothing) {
    const BadCase& c = GetParam();
    // 4800 bytes are whole frames for each source in the table, such as 1600 of 3 bytes or 400 of
    // 12, and an even number, so neither rounding nor a pad byte comes into play.
    if (c.loaded)
        wave.setFileName(write("source.wav", waveFile(c.source, repeat(1, 4800))));
    const Bytes old = text("the old target");
    const std::string target = write("out.wav", old);
    const auto before = filesIn(folder());
    EXPECT_EQ(waveErrorText([&] {
                  ConvertWaveFile(wave, c.withName ? target : std::string(),
                                  c.withTarget ? &c.target : nullptr);
              }),
              c.message);
    EXPECT_EQ(readFile(target), old);
    EXPECT_EQ(filesIn(folder()), before);
    EXPECT_FALSE(wave.IsOpen());
}

const WaveFormatEx mono8 = pcm(1, 8000, 8);

// Each row spoils one thing in an otherwise valid call. The first message is for missing
// arguments, the second for formats that cannot be converted; sources refused with the second were
// therefore loaded.
INSTANTIATE_TEST_SUITE_P(
    Wave, BadArguments,
    ::testing::Values(BadCase{"NothingLoaded", false, mono8, true, mono8, true, "Invalid param passed!"},
                      BadCase{"NoTargetFormat", true, mono8, false, mono8, true, "Invalid param passed!"},
                      BadCase{"NoFileName", true, mono8, true, mono8, false, "Invalid param passed!"},
                      BadCase{"Source24Bit", true, pcm(1, 8000, 24), true, mono8, true,
                              "This wave file is not valid for conversion"},
                      BadCase{"SourceCompressed", true, withTag(pcm(1, 8000, 8), WAVE_FORMAT_MULAW), true,
                              mono8, true, "This wave file is not valid for conversion"},
                      BadCase{"SourceSixChannels", true, pcm(6, 8000, 16), true, mono8, true,
                              "This wave file is not valid for conversion"},
                      BadCase{"TargetAt3000Hz", true, mono8, true, pcm(1, 3000, 8), true,
                              "This wave file is not valid for conversion"},
                      BadCase{"TargetNotPcm", true, mono8, true, withTag(pcm(1, 8000, 8), WAVE_FORMAT_ALAW),
                              true, "This wave file is not valid for conversion"},
                      BadCase{"Target24Bit", true, mono8, true, pcm(2, 44'100, 24), true,
                              "This wave file is not valid for conversion"}),
    named_cases::CaseName());

class UnwritableTargets : public Converting, public ::testing::WithParamInterface<const char*> {};

TEST_P(UnwritableTargets, EndWithTheFailureMessage) {
    loadSource(mono8, 8000 * 2);
    write("plain.file", text("a regular file"));
    std::string target = GetParam();
    // Names starting with a slash are used as they are, the others are put into the test's folder.
    // A parameter must not be empty, as front() needs a character.
    if (target.front() != '/')
        target = path(target);
    const auto before = filesIn(folder());
    EXPECT_EQ(waveErrorText([&] { ConvertWaveFile(wave, target, &mono8); }), "Unable to convert wave file");
    EXPECT_EQ(filesIn(folder()), before);
    EXPECT_FALSE(wave.IsOpen());
    EXPECT_EQ(wave.SampleLength(), 8000 * 2);
}

// A folder that does not exist, a regular file used as a folder, and two places in /proc, where
// not even root can create a file.
INSTANTIATE_TEST_SUITE_P(Wave, UnwritableTargets,
                         ::testing::Values("missing/out.wav", "plain.file/out.wav", "/proc/out.wav",
                                           "/proc/self/out.wav"),
                         named_cases::PrintedName());

// A file cannot take the place of an existing folder, so the conversion has to fail and leave no
// temporary file beside it.
TEST_F(Converting, ATargetNameThatIsAFolderFailsAndStays) {
    loadSource(mono8, 8000);
    fs::create_directory(path("folder.wav"));
    EXPECT_EQ(waveErrorText([&] { ConvertWaveFile(wave, path("folder.wav"), &mono8); }),
              "Unable to convert wave file");
    EXPECT_TRUE(fs::is_directory(path("folder.wav")));
    EXPECT_TRUE(tempFilesIn(folder()).empty());
}

struct ShortCase {
    const char* name;
    uintmax_t keptDataBytes;
};

class SourcesEndingEarly : public Converting, public ::testing::WithParamInterface<ShortCase> {};

TEST_P(SourcesEndingEarly, FailAndLeaveTheTarget) {
    const WaveFormatEx format = pcm(2, 8000, 16);
    loadSource(format, 8000 * 3);
    const std::string source = path("source.wav");
    // Cut only after loading, so the wave still expects 96'000 bytes and the shortage comes up
    // while reading.
    fs::resize_file(source, 44 + GetParam().keptDataBytes);
    const Bytes old = text("the old target");
    const std::string target = write("out.wav", old);
    const auto before = filesIn(folder());
    const WaveFormatEx target8 = pcm(2, 8000, 8);
    EXPECT_EQ(waveErrorText([&] { ConvertWaveFile(wave, target, &target8); }), "Unable to convert wave file");
    EXPECT_EQ(readFile(target), old);
    EXPECT_EQ(filesIn(folder()), before);
}

// Of 96'000 bytes the rows leave 48'000, 95'996, 64'003 and none, so the data ends inside the
// second piece, one frame early, three bytes into a frame, or directly behind the head.
INSTANTIATE_TEST_SUITE_P(Wave, SourcesEndingEarly,
                         ::testing::Values(ShortCase{"AfterASecondAndAHalf", 8000 * 4 * 3 / 2},
                                           ShortCase{"OneFrameShort", 8000 * 4 * 3 - 4},
                                           ShortCase{"MidFrame", 8000 * 4 * 2 + 3}, ShortCase{"NoData", 0}),
                         named_cases::CaseName());

TEST_F(Converting, AnotherFileLoadedIntoTheWaveMeanwhileEndsTheConversion) {
    loadSource(mono8, 8000 * 3);
    // Same format and longer than the source, so neither a mismatch nor a lack of data gives the
    // change away; the conversion has to notice the new file itself.
    const std::string other = write("other.wav", waveFile(mono8, repeat(7, 8000 * 5)));
    wave.OnProgress = [&](MMWave& sender, int64_t, int64_t, bool&) { sender.setFileName(other); };
    EXPECT_EQ(waveErrorText([&] { ConvertWaveFile(wave, path("out.wav"), &mono8); }),
              "Unable to convert wave file");
    EXPECT_FALSE(fs::exists(path("out.wav")));
    EXPECT_TRUE(tempFilesIn(folder()).empty());
}

TEST_F(Converting, OutputBeyondWhatAWaveFileHoldsIsRefusedBeforeItStarts) {
    // A sparse source: 22 MB of 8-bit mono at 4000 Hz grows a hundredfold as 16-bit stereo at 100 kHz.
    const WaveFormatEx source = pcm(1, 4000, 8);
    const std::string name = write("source.wav", waveFile(source, {}));
    // The data size field stays 0, which the parser takes as data running to the end of the file,
    // so enlarging the file is enough to get 22'000'000 samples.
    fs::resize_file(name, 44 + 22'000'000);
    wave.setFileName(name);
    ASSERT_EQ(wave.ByteLength(), 22'000'000);
    int calls = 0;
    wave.OnProgress = [&](MMWave&, int64_t, int64_t, bool&) { ++calls; };
    const auto before = filesIn(folder());
    // 400'000 bytes a second against 4000: the output would take 2'200'000'000 bytes, more than
    // the 2'147'483'647 of a signed 32-bit length.
    const WaveFormatEx target = pcm(2, 100'000, 16);
    EXPECT_EQ(waveErrorText([&] { ConvertWaveFile(wave, path("out.wav"), &target); }),
              "Unable to convert wave file");
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(filesIn(folder()), before);
}

// A file system of 64 KiB, mounted for the test; skipped where mounting is not allowed.
class FullDisk : public Converting {
protected:
    void SetUp() override {
        small = path("small");
        fs::create_directory(small);
        // Mounting takes privileges that an ordinary user lacks. GTEST_SKIP leaves SetUp and the
        // test body is not run, but TearDown still is, hence the mounted flag.
        if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0)
            GTEST_SKIP() << "cannot mount a small file system here";
        mounted = true;
    }
    // Runs before the fixture's members are destroyed, so the mount is out of the tree when the
    // temporary folder is deleted. MNT_DETACH works even if something still uses it.
    void TearDown() override {
        if (mounted)
            ::umount2(small.c_str(), MNT_DETACH);
    }
    std::string small;
    bool mounted = false;
};

TEST_F(FullDisk, NoRoomForTheNextSecondFailsAndLeavesTheTarget) {
    // One second is 176'400 bytes, more than the whole file system, so not even the first one
    // fits. The source lies outside it and takes up none of its room.
    const WaveFormatEx format = pcm(2, 44'100, 16);
    loadSource(format, 44'100 * 2);
    const Bytes old = text("the old target");
    const std::string target = small + "/out.wav";
    writeFile(target, old);
    EXPECT_EQ(waveErrorText([&] { ConvertWaveFile(wave, target, &format); }), "Unable to convert wave file");
    EXPECT_EQ(readFile(target), old);
    EXPECT_EQ(filesIn(small), std::set<std::string>{"out.wav"});
}

TEST_F(FullDisk, EachSecondNeedsRoomForItselfTheIOBufferAndTenKiB) {
    // 24000 bytes a second: with the 32 KiB buffer that asks for 67008 bytes of the 65536.
    const WaveFormatEx format = pcm(1, 24'000, 8);
    loadSource(format, 24'000);
    const std::string target = small + "/out.wav";
    EXPECT_EQ(waveErrorText([&] { ConvertWaveFile(wave, target, &format); }), "Unable to convert wave file");
    EXPECT_TRUE(filesIn(small).empty());
    // Now the need is 24'000 + 8192 + 10'240 = 42'432 bytes, which fits, so it was the buffer size
    // that tipped the scale above.
    wave.setIOBufferSize(8192);
    ConvertWaveFile(wave, target, &format);
    EXPECT_EQ(readLE32At(readFile(target), 42), 24'000u);
}

// With the default buffer this asks for 8000 + 32'768 + 10'240 = 51'008 bytes of the 65'536.
TEST_F(FullDisk, WhatFitsIsConverted) {
    const WaveFormatEx format = pcm(1, 8000, 8);
    const Bytes samples = loadSource(format, 8000);
    ConvertWaveFile(wave, small + "/out.wav", &format);
    const Bytes file = readFile(small + "/out.wav");
    ASSERT_GE(file.size(), 46u + 8000u);
    EXPECT_EQ(Bytes(file.begin() + 46, file.begin() + 46 + 8000), samples);
}

} // namespace
} // namespace cantrevo
