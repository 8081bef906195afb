// The wave object over real files made by the tests: loading and reloading, format facts, lengths
// in every time format, reading through the play list from any position, and every failure text.
#include "../named_cases.h"
#include "../platform/codec_fixture.h"
#include "audio/wave.h"
#include "wave_error_text.h"
#include "wave_fixtures.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vector>

#include <QTemporaryDir>

namespace cantrevo {
namespace {

using namespace fixtures;
using named_cases::PrintTo;

// Gives each test its own temporary directory and an unloaded wave. The members are destroyed in
// reverse order, so the wave goes before the directory that holds its file.
class WaveFiles : public ::testing::Test {
protected:
    std::string path(const std::string& leaf) const { return dir.path().toStdString() + "/" + leaf; }
    // Returns the full path, so a call can stand directly as the argument of setFileName.
    std::string write(const std::string& leaf, const Bytes& bytes) const {
        writeFile(path(leaf), bytes);
        return path(leaf);
    }
    // Counts OnChange and observer notices separately.
    void countNotices(MMWave& target) {
        // The counters are not reset here and count from this call on. Tests that load a file
        // first and call this afterwards leave that first load out of the count.
        target.OnChange = [this](MMObject&) { ++changes; };
        // The lambda keeps a reference to the target, which must live as long as the observer can
        // still be notified. The data pointer has to be the wave itself.
        observer.OnNotify = [this, &target](MMObserver&, void* data) {
            EXPECT_EQ(data, &target);
            ++notices;
        };
        target.AddObserver(&observer);
    }

    // Reads the rest of the play list in reads of chunkBytes.
    static Bytes readAll(MMWave& source, int32_t chunkBytes) {
        Bytes all;
        Bytes buffer(static_cast<std::size_t>(chunkBytes));
        for (;;) {
            const int32_t got = source.Read(buffer.data(), chunkBytes);
            // A negative result marks the end of the data. Zero is not an end mark, so for a
            // request of at least one byte it counts as a failure.
            if (got < 0)
                return all;
            EXPECT_GT(got, 0);
            all.insert(all.end(), buffer.begin(), buffer.begin() + got);
        }
    }

    QTemporaryDir dir;
    MMWave wave;
    MMObserver observer;
    int changes = 0;
    int notices = 0;
};

struct FormatCase {
    const char* name;
    uint16_t tag;
    uint16_t channels;
    uint32_t rate;
    uint16_t bits;
    uint16_t blockAlign;
    uint32_t avgBytes;
    uint32_t dataBytes;
    // The fraction is dropped: 4002 bytes at 176400 bytes a second and 44100 Hz are 1000.5 frames,
    // expected as 1000. For the ADPCM case, 2048 * 22050 / 11100 = 4068.3 gives 4068.
    int32_t samples; // sample frames: data bytes at the average byte rate
    const char* formatString;
    MMMode mode;
};

class WaveFormats : public WaveFiles, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(WaveFormats, LoadingReportsTheFormatAndTheLengths) {
    const FormatCase& c = GetParam();
    const std::string name =
        write("a.wav",
              riff(cat({chunk("fmt ", format16(c.tag, c.channels, c.rate, c.avgBytes, c.blockAlign, c.bits)),
                        chunk("data", ramp(c.dataBytes))})));
    countNotices(wave);
    // The directory "sub" does not exist, so the name must be resolved as text before the file is
    // opened. FileName then gives the resolved form.
    wave.setFileName(path("sub/../a.wav"));

    EXPECT_EQ(wave.FileName(), name);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(wave.SampleRate(), static_cast<int32_t>(c.rate));
    EXPECT_EQ(wave.BitLength(), c.bits);
    EXPECT_EQ(wave.Mode(), c.mode);
    EXPECT_EQ(wave.FormatTag(), c.tag);
    EXPECT_EQ(wave.FormatString(), c.formatString);
    // FileSize takes in the headers too, so it is larger than the data bytes.
    EXPECT_EQ(wave.FileSize(), static_cast<int64_t>(std::filesystem::file_size(name)));
    const int32_t frames = c.samples;
    // Only whole blocks count as bytes: 4002 bytes in blocks of 4 give 4000, and the odd two at
    // the end are left out.
    const int32_t bytes = static_cast<int32_t>(c.dataBytes / c.blockAlign * c.blockAlign);
    EXPECT_EQ(wave.SampleLength(), frames);
    EXPECT_EQ(wave.DataSize(), frames);
    EXPECT_EQ(wave.ByteLength(), bytes);
    EXPECT_EQ(wave.Length(), frames);
    // A loaded wave stands at position 0 but is not open yet, so it has no bytes left to read.
    // Without a file the position would be -1.
    EXPECT_EQ(wave.Position(), 0);
    EXPECT_EQ(wave.BytesLeft(), 0);
    EXPECT_FALSE(wave.IsEmpty());

    wave.setTimeFormat(tfByte);
    EXPECT_EQ(wave.Length(), bytes);
    // DataSize follows the time format just as Length does, while ByteLength and SampleLength have
    // fixed units.
    EXPECT_EQ(wave.DataSize(), bytes);
    wave.setTimeFormat(tfMillisecond);
    // Milliseconds are rounded to the nearest by adding half the rate first: 1000 frames at 44100
    // Hz last 22.68 ms and are reported as 23.
    EXPECT_EQ(wave.Length(), static_cast<int32_t>((int64_t{frames} * 1000 + c.rate / 2) / c.rate));
    wave.setTimeFormat(tfSample);
    EXPECT_EQ(wave.Length(), frames);
    // Still the one notice from loading: changing the time format tells observers nothing.
    EXPECT_EQ(notices, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Wave, WaveFormats,
    ::testing::Values(FormatCase{"Mono8", 1, 1, 8000, 8, 1, 8000, 1234, 1234, "PCM", mMono},
                      FormatCase{"Stereo16", 1, 2, 44'100, 16, 4, 176'400, 4002, 1000, "PCM", mStereo},
                      FormatCase{"Mono16At22050", 1, 1, 22'050, 16, 2, 44'100, 2204, 1102, "PCM", mMono},
                      FormatCase{"ImaAdpcm", 0x11, 1, 22'050, 4, 512, 11'100, 2048, 4068, "IMA ADPCM",
                                 mMono}),
    named_cases::CaseName());

// ---- compressed files whose length is their 'fact' count

// The 'fmt ' chunk of a record with its extra bytes.
Bytes formatChunkOf(const WaveFormatBuffer& record) {
    // cbSize counts the bytes that follow the base record. They belong in the chunk because the
    // ADPCM formats describe their blocks there.
    return chunk("fmt ", Bytes(record.data(), record.data() + sizeof(WaveFormatEx) + record->cbSize));
}

struct FactCase {
    const char* name;
    testing::EncoderSetup setup;
};

// libavcodec's ADPCM encoders keep the bit rate they are given, 128 kbit/s unless told, whatever they
// make; files written from what they report carry 16 000 bytes a second, from 0.7 to 2.9 times the
// true rate here.
constexpr int64_t kReportedBitsPerSec = 128'000;
const FactCase kFactCases[] = {
    {"ImaAdpcmMono22050", {"adpcm_ima_wav", WAVE_FORMAT_IMA_ADPCM, 1, 22'050, 256, kReportedBitsPerSec}},
    {"ImaAdpcmStereo44100", {"adpcm_ima_wav", WAVE_FORMAT_IMA_ADPCM, 2, 44'100, 1024, kReportedBitsPerSec}},
    {"MsAdpcmMono22050", {"adpcm_ms", WAVE_FORMAT_ADPCM, 1, 22'050, 1024, kReportedBitsPerSec}},
    {"MsAdpcmStereo44100", {"adpcm_ms", WAVE_FORMAT_ADPCM, 2, 44'100, 256, kReportedBitsPerSec}},
};

class FactCount : public WaveFiles, public ::testing::WithParamInterface<FactCase> {};

TEST_P(FactCount, IsTheLengthAndTheWholeDataIsRead) {
    const testing::EncoderSetup& setup = GetParam().setup;
    // Gives 6622 frames at 22050 Hz and 13237 at 44100 Hz. The same number goes into the 'fact'
    // chunk, so it is the exact length the wave must report.
    const int32_t frames = static_cast<int32_t>(setup.samplesPerSec * 3 / 10 + 7);
    const testing::EncodedAudio audio = testing::encodeWithLibavcodec(setup, static_cast<uint32_t>(frames));
    // The test means something only while the reported rate is off: 128000 bits are 16000 bytes a
    // second. With a true rate, a length worked out from the bytes could pass for the 'fact'
    // count.
    ASSERT_EQ(audio.format->nAvgBytesPerSec, 16'000u);
    const auto dataBytes = static_cast<int32_t>(audio.data.size());
    write("a.wav", riff(cat({formatChunkOf(audio.format), chunk("fact", le32(static_cast<uint32_t>(frames))),
                             chunk("data", audio.data)})));
    wave.setFileName(path("a.wav"));

    EXPECT_EQ(wave.SampleLength(), frames);
    EXPECT_EQ(wave.DataSize(), frames);
    EXPECT_EQ(wave.ByteLength(), dataBytes);
    wave.setTimeFormat(tfMillisecond);
    // Both frame counts come to 300 ms here: (6622 * 1000 + 11025) / 22050 = 300.8 before the
    // integer division cuts it.
    EXPECT_EQ(wave.Length(), (frames * 1000 + static_cast<int32_t>(setup.samplesPerSec) / 2) /
                                 static_cast<int32_t>(setup.samplesPerSec));
    wave.setTimeFormat(tfByte);
    EXPECT_EQ(wave.Length(), dataBytes);
    wave.setTimeFormat(tfSample);

    wave.OpenFile();
    EXPECT_EQ(wave.BytesLeft(), dataBytes);
    EXPECT_EQ(readAll(wave, 4096), audio.data) << "every byte once, and no frame of silence behind";
    // The end position is the 'fact' count in frames, not a figure derived from the bytes read at
    // the wrong byte rate.
    EXPECT_EQ(wave.Position(), frames);
    // From the middle the reading starts at the block that holds it.
    wave.setPosition(frames / 2);
    // The file is still open and read to its end, so setting the position has to move the reading
    // back as well.
    const Bytes tail = readAll(wave, 4096);
    const std::size_t blockBytes = audio.format->nBlockAlign;
    // A compressed block can be decoded only from its start, so what is read from the middle on
    // must be whole blocks.
    ASSERT_EQ(tail.size() % blockBytes, 0u);
    EXPECT_EQ(tail, Bytes(audio.data.end() - static_cast<std::ptrdiff_t>(tail.size()), audio.data.end()));
    // The bytes skipped may differ from half the data by up to one block, since the position is
    // moved to a block's start.
    EXPECT_NEAR(static_cast<double>(audio.data.size() - tail.size()), audio.data.size() / 2.0, blockBytes);
}

INSTANTIATE_TEST_SUITE_P(Encoders, FactCount, ::testing::ValuesIn(kFactCases), named_cases::CaseName());

TEST_F(WaveFiles, AFactCountBeyondItsBlocksLeavesTheLengthToTheBlocks) {
    // After the 16-bit depth field come the size of the extra data, 2 bytes, and the extra data
    // itself: 505 frames a block.
    const Bytes format =
        cat({format16(WAVE_FORMAT_IMA_ADPCM, 1, 22'050, 11'000, 256, 4), le16(2), le16(505)});
    // Ten blocks of 505 frames hold 5050; the byte rate would give 5132.
    write("a.wav", riff(cat({chunk("fmt ", format), chunk("fact", le32(5121)), chunk("data", ramp(2560))})));
    wave.setFileName(path("a.wav"));
    // 2560 bytes are 10 blocks of 256, and 10 * 505 = 5050. The 'fact' count of 5121 is 71 more
    // than the blocks can hold, so it is not used.
    EXPECT_EQ(wave.SampleLength(), 5050);
    EXPECT_EQ(wave.ByteLength(), 2560);
    wave.setTimeFormat(tfMillisecond);
    // 5050 frames at 22050 Hz last 229.02 ms. The milliseconds come from the corrected frame count
    // too.
    EXPECT_EQ(wave.Length(), 229);
    wave.setTimeFormat(tfSample);
    wave.OpenFile();
    EXPECT_EQ(readAll(wave, 4096), ramp(2560)) << "every block is read";
    EXPECT_EQ(wave.Position(), 5050);
}

TEST_F(WaveFiles, APcmFileKeepsTheLengthOfItsDataWhateverItsFactSays) {
    write("a.wav", riff(cat({chunk("fmt ", pcmFormat16(2, 8000, 16)), chunk("fact", le32(10)),
                             chunk("data", ramp(4000))})));
    wave.setFileName(path("a.wav"));
    // 4000 bytes in frames of 4 make 1000. For PCM the data settles the length, so the 'fact'
    // count of 10 must not shorten it.
    EXPECT_EQ(wave.SampleLength(), 1000);
    EXPECT_EQ(wave.ByteLength(), 4000);
}

TEST_F(WaveFiles, AnEmptyWaveReportsItsDefaults) {
    EXPECT_EQ(wave.SampleRate(), 11025);
    EXPECT_EQ(wave.BitLength(), 0);
    EXPECT_EQ(wave.FormatTag(), 0);
    EXPECT_EQ(wave.Mode(), mMono);
    EXPECT_EQ(wave.FormatString(), "Unknown");
    EXPECT_EQ(wave.FileSize(), 0);
    EXPECT_EQ(wave.DataSize(), 0);
    EXPECT_EQ(wave.SampleLength(), 0);
    // -1 tells a wave with no file apart from a loaded one standing at its start.
    EXPECT_EQ(wave.Position(), -1);
    EXPECT_TRUE(wave.IsEmpty());
    EXPECT_EQ(wave.PWaveFormat(), nullptr);
    uint8_t buffer[16];
    EXPECT_EQ(wave.Read(buffer, sizeof buffer), -1);
    // Opening without a file raises nothing and leaves the wave closed. Setting a position is
    // likewise ignored, and reading and writing return -1.
    wave.OpenFile();
    EXPECT_FALSE(wave.IsOpen());
    wave.setPosition(5);
    EXPECT_EQ(wave.Position(), -1);
    EXPECT_EQ(wave.Write(buffer, sizeof buffer), -1);
}

TEST_F(WaveFiles, AFileWithoutSamplesIsEmpty) {
    wave.setFileName(write("empty.wav", pcmWave(1, 8000, 8, {})));
    EXPECT_TRUE(wave.IsEmpty());
    // The play list still has one segment, of length zero, so code that takes the first segment
    // finds one even without samples.
    EXPECT_EQ(wave.PlayList().Count(), 1);
    wave.OpenFile();
    uint8_t buffer[16];
    EXPECT_EQ(wave.Read(buffer, sizeof buffer), -1);
}

// Two frames at 8000 Hz last 0.25 ms, which rounds to 0. The same file is therefore empty in
// milliseconds but not in frames.
TEST_F(WaveFiles, IsEmptyCountsInTheTimeFormat) {
    wave.setFileName(write("short.wav", pcmWave(1, 8000, 8, ramp(2))));
    EXPECT_FALSE(wave.IsEmpty());
    wave.setTimeFormat(tfMillisecond);
    EXPECT_TRUE(wave.IsEmpty());
}

TEST_F(WaveFiles, SettingTheSameUnchangedFileAgainDoesNothing) {
    const std::string name = write("a.wav", pcmWave(1, 8000, 8, ramp(100)));
    wave.setFileName(name);
    countNotices(wave);
    // Same name, same size and same time: the wave keeps what it has loaded and sends no notice.
    wave.setFileName(name);
    EXPECT_EQ(notices, 0);
    EXPECT_EQ(changes, 0);
}

TEST_F(WaveFiles, AFileThatGrewOrShrankIsLoadedAgain) {
    const std::string name = write("a.wav", pcmWave(1, 8000, 8, ramp(100)));
    wave.setFileName(name);
    countNotices(wave);
    writeFile(name, pcmWave(1, 8000, 8, ramp(300)));
    wave.setFileName(name);
    EXPECT_EQ(wave.SampleLength(), 300);
    writeFile(name, pcmWave(1, 8000, 8, ramp(50)));
    wave.setFileName(name);
    EXPECT_EQ(wave.SampleLength(), 50);
    // One notice for each reload, first to 300 frames and then to 50.
    EXPECT_EQ(notices, 2);
}

TEST_F(WaveFiles, AFileRewrittenInPlaceWithTheSameSizeIsLoadedAgain) {
    const std::string name = write("a.wav", pcmWave(1, 8000, 8, ramp(400)));
    wave.setFileName(name);
    EXPECT_EQ(wave.BitLength(), 8);
    // Both versions hold 400 data bytes behind headers of equal length, so the size cannot give
    // the change away and the modification time has to.
    writeFile(name, pcmWave(2, 44'100, 16, ramp(400)));
    // The rewrite may fall within the file system's timestamp tick; a later time stands for the
    // clock having moved on.
    struct stat status {};
    ASSERT_EQ(::stat(name.c_str(), &status), 0);
    // The access time is kept. Two seconds more on the modification time also shows on file
    // systems that store whole seconds.
    const timespec times[2] = {status.st_atim, {status.st_mtim.tv_sec + 2, status.st_mtim.tv_nsec}};
    ASSERT_EQ(::utimensat(AT_FDCWD, name.c_str(), times, 0), 0);
    countNotices(wave);
    wave.setFileName(name);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(wave.BitLength(), 16);
    EXPECT_EQ(wave.Mode(), mStereo);
    // The same 400 bytes are now 100 frames of 4 bytes instead of 400 frames of one.
    EXPECT_EQ(wave.SampleLength(), 100);
}

TEST_F(WaveFiles, AFileGoneRaisesAndTheOldDescriptionStays) {
    const std::string name = write("a.wav", pcmWave(1, 8000, 8, ramp(100)));
    wave.setFileName(name);
    std::filesystem::remove(name);
    countNotices(wave);
    // The name is unchanged, yet the file must still be looked up, or its loss would go unnoticed.
    // The failed load changes nothing and sends no notice.
    EXPECT_EQ(waveErrorText([&] { wave.setFileName(name); }), "Error reading wave file");
    EXPECT_EQ(wave.FileName(), name);
    EXPECT_EQ(wave.SampleLength(), 100);
    EXPECT_EQ(notices, 0);
}

TEST_F(WaveFiles, AFileThatIsNoWaveRaisesAndThePreviousStaysLoaded) {
    const std::string good = write("good.wav", pcmWave(1, 8000, 8, ramp(100)));
    const std::string notWave = write("text.wav", text("just some words, not a wave"));
    // With nothing loaded before, the failed load must not leave the rejected name behind.
    EXPECT_EQ(waveErrorText([&] { wave.setFileName(notWave); }), "Invalid wave file...");
    EXPECT_EQ(wave.FileName(), "");
    wave.setFileName(good);
    countNotices(wave);
    // A new file has to be checked in full before it replaces the loaded one, so a failure keeps
    // the old name and length.
    EXPECT_EQ(waveErrorText([&] { wave.setFileName(notWave); }), "Invalid wave file...");
    EXPECT_EQ(wave.FileName(), good);
    EXPECT_EQ(wave.SampleLength(), 100);
    EXPECT_EQ(notices, 0);
}

TEST_F(WaveFiles, AMissingFileMayGiveANamedEmptyWave) {
    wave.setFileMustExist(false);
    countNotices(wave);
    // With the check off, a missing file is accepted as a change: the wave takes the name, has no
    // format and sends one notice.
    wave.setFileName(path("missing.wav"));
    EXPECT_EQ(wave.FileName(), path("missing.wav"));
    EXPECT_TRUE(wave.IsEmpty());
    EXPECT_EQ(wave.PWaveFormat(), nullptr);
    EXPECT_EQ(notices, 1);
    wave.setFileMustExist(true);
    EXPECT_EQ(waveErrorText([&] { wave.setFileName(path("other.wav")); }), "Error reading wave file");
    // The failed load keeps the earlier state, even though that state is itself a name without a
    // file.
    EXPECT_EQ(wave.FileName(), path("missing.wav"));
}

TEST_F(WaveFiles, AnEmptyNameEmptiesALoadedWaveOnce) {
    countNotices(wave);
    // Emptying a wave that is already empty is no change, by either call. The two notices counted
    // later come from the load and from the emptying after it.
    wave.setFileName("");
    wave.Clear();
    EXPECT_EQ(notices, 0);
    wave.setFileName(write("a.wav", pcmWave(1, 8000, 8, ramp(10))));
    wave.setFileName("");
    EXPECT_EQ(notices, 2);
    EXPECT_EQ(wave.FileName(), "");
    EXPECT_TRUE(wave.IsEmpty());
    EXPECT_EQ(wave.Position(), -1);
}

TEST_F(WaveFiles, ObserversHearEveryChangeWhateverTheUpdateCount) {
    countNotices(wave);
    // BeginUpdate holds back OnChange until EndUpdate, which then calls it once. Observers are
    // told at once, within the update.
    wave.BeginUpdate();
    wave.setFileName(write("a.wav", pcmWave(1, 8000, 8, ramp(10))));
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(changes, 0);
    wave.EndUpdate();
    EXPECT_EQ(changes, 1);
}

TEST_F(WaveFiles, OpeningStartsAtTheChosenPositionAndReadsEveryByte) {
    const Bytes samples = ramp(4000);
    wave.setFileName(write("a.wav", pcmWave(2, 22'050, 16, samples)));
    EXPECT_EQ(wave.BytesLeft(), 0);
    uint8_t buffer[64];
    EXPECT_EQ(wave.Read(buffer, sizeof buffer), -1);

    wave.OpenFile();
    EXPECT_TRUE(wave.IsOpen());
    EXPECT_EQ(wave.BytesLeft(), 4000);
    // 996 is a multiple of the 4-byte frame but does not divide 4000: four full reads give 3984
    // bytes, and the last gives the remaining 16.
    EXPECT_EQ(readAll(wave, 1000 - 4), samples);
    EXPECT_EQ(wave.BytesLeft(), 0);
    EXPECT_EQ(wave.Position(), 1000);

    wave.CloseFile();
    // Closing sets the position back to the start, so it has to be chosen after CloseFile and
    // before OpenFile.
    EXPECT_EQ(wave.Position(), 0);
    EXPECT_EQ(wave.BytesLeft(), 0);
    wave.setPosition(900);
    wave.OpenFile();
    // Frame 900 lies 3600 bytes in, which leaves 400 of the 4000.
    EXPECT_EQ(wave.BytesLeft(), 400);
    EXPECT_EQ(readAll(wave, 4096), Bytes(samples.begin() + 3600, samples.end()));

    wave.CloseFile();
    wave.OpenFile();
    // The position 900 was used up by the previous opening. Closing dropped it, so this reading
    // starts at the first byte again.
    EXPECT_EQ(wave.Position(), 0);
    EXPECT_EQ(readAll(wave, 333 * 4), samples);
}

TEST_F(WaveFiles, PositionsOutsideThePlayListAreClampedForReading) {
    const Bytes samples = ramp(100);
    wave.setFileName(write("a.wav", pcmWave(1, 8000, 8, samples)));
    wave.OpenFile();
    wave.setPosition(500);
    // The position is reported as it was set. Only the reading is held to the data, here at its
    // end, so nothing is left.
    EXPECT_EQ(wave.Position(), 500);
    EXPECT_EQ(wave.BytesLeft(), 0);
    uint8_t buffer[16];
    EXPECT_EQ(wave.Read(buffer, sizeof buffer), -1);
    wave.setPosition(-20);
    // A position before the start reads from the first byte.
    EXPECT_EQ(wave.BytesLeft(), 100);
    EXPECT_EQ(readAll(wave, 7), samples);
}

TEST_F(WaveFiles, PositionInMillisecondsAndBytes) {
    const Bytes samples = ramp(8000 * 2);
    wave.setFileName(write("a.wav", pcmWave(1, 8000, 16, samples)));
    wave.OpenFile();
    wave.setTimeFormat(tfMillisecond);
    wave.setPosition(250);
    EXPECT_EQ(wave.Position(), 250);
    // 250 ms at 8000 Hz are 2000 frames or 4000 bytes, leaving 12000 of 16000. The same place
    // reads as 4000 once the format is bytes.
    EXPECT_EQ(wave.BytesLeft(), 12'000);
    wave.setTimeFormat(tfByte);
    EXPECT_EQ(wave.Position(), 4000);
    wave.setPosition(15'000);
    EXPECT_EQ(readAll(wave, 4096), Bytes(samples.begin() + 15'000, samples.end()));
}

struct TruncatedCase {
    const char* name;
    uint16_t channels;
    uint16_t bits;
    // One frame of silence: 128 for each 8-bit channel, whose samples are unsigned with their
    // middle there, and zero bytes for 16-bit samples.
    Bytes silence;
};

class TruncatedFiles : public WaveFiles, public ::testing::WithParamInterface<TruncatedCase> {};

TEST_P(TruncatedFiles, EndWithOneFrameOfSilence) {
    const TruncatedCase& c = GetParam();
    const Bytes samples = ramp(400);
    const std::string name = write("a.wav", pcmWave(c.channels, 8000, c.bits, samples));
    wave.setFileName(name);
    // Cut after loading and before opening, so the wave still expects 400 data bytes. The 44
    // header bytes and 40 of data remain.
    std::filesystem::resize_file(name, 44 + 40);
    wave.OpenFile();
    Bytes buffer(100);
    EXPECT_EQ(wave.Read(buffer.data(), 100), 40);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 40), Bytes(samples.begin(), samples.begin() + 40));
    EXPECT_GT(wave.BytesLeft(), 0);
    // The filler shows how far the next read writes: the byte just behind the silent frame must
    // still be 0x55.
    std::fill(buffer.begin(), buffer.end(), 0x55);
    const auto frameBytes = static_cast<int32_t>(c.silence.size());
    EXPECT_EQ(wave.Read(buffer.data(), 100), frameBytes);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + frameBytes), c.silence);
    EXPECT_EQ(buffer[static_cast<std::size_t>(frameBytes)], 0x55);
    EXPECT_EQ(wave.BytesLeft(), 0);
    // After the silence the wave counts as played to its end, although most of the expected bytes
    // were not there. The next read returns -1.
    EXPECT_EQ(wave.Position(), wave.SampleLength());
    EXPECT_EQ(wave.Read(buffer.data(), 100), -1);
}

INSTANTIATE_TEST_SUITE_P(Wave, TruncatedFiles,
                         ::testing::Values(TruncatedCase{"Mono8", 1, 8, {128}},
                                           TruncatedCase{"Stereo8", 2, 8, {128, 128}},
                                           TruncatedCase{"Mono16", 1, 16, {0, 0}},
                                           TruncatedCase{"Stereo16", 2, 16, {0, 0, 0, 0}}),
                         named_cases::CaseName());

TEST_F(WaveFiles, AFileGoneBeforeOpeningRaises) {
    const std::string name = write("a.wav", pcmWave(1, 8000, 8, ramp(100)));
    wave.setFileName(name);
    std::filesystem::remove(name);
    // Loading keeps only the description, so the file is needed again here. The failure has its
    // own text and leaves the loaded length in place.
    EXPECT_EQ(waveErrorText([&] { wave.OpenFile(); }), "Unable to open wave file");
    EXPECT_FALSE(wave.IsOpen());
    EXPECT_EQ(wave.SampleLength(), 100);
}

// Maps play-list positions to file positions before the data, where no seek can go.
class MisplacedWave : public MMWave {
protected:
    // The position of 30 used below becomes -970.
    int32_t UnmapPosition(int32_t position) const override { return position - 1000; }
};

TEST_F(WaveFiles, AFailingSeekRaisesAndKeepsTheRequestedPosition) {
    MisplacedWave misplaced;
    misplaced.setFileName(write("a.wav", pcmWave(1, 8000, 8, ramp(100))));
    // The wave is still closed, so this only notes the position. The seek, and with it the error,
    // comes in OpenFile.
    misplaced.setPosition(30);
    EXPECT_EQ(waveErrorText([&] { misplaced.OpenFile(); }), "Error seeking file position");
    EXPECT_EQ(misplaced.Position(), 30);
}

TEST_F(WaveFiles, AReadOfNoBytesLeavesTheBufferAndTheDataAlone) {
    const Bytes samples = ramp(100);
    wave.setFileName(write("a.wav", pcmWave(1, 8000, 8, samples)));
    wave.OpenFile();
    uint8_t untouched = 0x55;
    // Zero for an empty request is not the -1 that marks the end. Nothing is taken from the data,
    // so the full 100 bytes follow.
    EXPECT_EQ(wave.Read(&untouched, 0), 0);
    EXPECT_EQ(untouched, 0x55);
    EXPECT_EQ(wave.BytesLeft(), 100);
    EXPECT_EQ(readAll(wave, 7), samples);
}

// Maps the play list's second segment before the data, where no seek can go.
class UnreachableSecondSegment : public MMWave {
protected:
    // Frames 0 to 9 map to themselves. With frames 10 to 19 cut, the next segment starts at frame
    // 20 and gets -1.
    int32_t UnmapPosition(int32_t position) const override { return position >= 20 ? -1 : position; }
};

TEST_F(WaveFiles, AFailingSeekToTheNextSegmentEndsTheData) {
    const Bytes samples = ramp(100);
    UnreachableSecondSegment unreachable;
    unreachable.setFileName(write("a.wav", pcmWave(1, 8000, 8, samples)));
    MMCutList cuts;
    cuts.Add(MMCutSegment{10, 10, 10, 10, 0});
    unreachable.SetCutList(&cuts);
    unreachable.OpenFile();
    uint8_t buffer[64];
    // The read asks for 64 bytes and gets the 10 of the first segment. The failed seek behind them
    // raises nothing, unlike one in OpenFile, and ends the data.
    EXPECT_EQ(unreachable.Read(buffer, sizeof buffer), 10);
    EXPECT_EQ(Bytes(buffer, buffer + 10), Bytes(samples.begin(), samples.begin() + 10));
    EXPECT_EQ(unreachable.BytesLeft(), 0);
    EXPECT_EQ(unreachable.Read(buffer, sizeof buffer), -1);
}

TEST_F(WaveFiles, IOBufferSizeHasAFloor) {
    EXPECT_EQ(wave.IOBufferSize(), 32768);
    wave.setIOBufferSize(100);
    // Sizes below 8192 are raised to it.
    EXPECT_EQ(wave.IOBufferSize(), 8192);
    wave.setFileName(write("a.wav", pcmWave(1, 8000, 8, ramp(100))));
    wave.OpenFile();
    // Changing the buffer size on an open file must not lose or repeat data, so the full file is
    // read afterwards.
    wave.setIOBufferSize(65536);
    EXPECT_EQ(wave.IOBufferSize(), 65536);
    EXPECT_EQ(readAll(wave, 10), ramp(100));
}

TEST_F(WaveFiles, ACutListIsSkippedWhileReading) {
    const Bytes samples = ramp(100);
    wave.setFileName(write("a.wav", pcmWave(1, 8000, 8, samples)));
    MMCutList cuts;
    cuts.Add(MMCutSegment{10, 10, 10, 10, 0});
    cuts.Add(MMCutSegment{50, 50, 10, 10, 0});
    wave.SetCutList(&cuts);
    ASSERT_EQ(wave.PlayList().Count(), 3);
    // Frames 0 to 9, 20 to 49 and 60 to 99 remain, 10 + 30 + 40 = 80. DataSize ignores the cuts
    // and stays at 100.
    EXPECT_EQ(wave.SampleLength(), 80);
    EXPECT_EQ(wave.DataSize(), 100);

    Bytes expected(samples.begin(), samples.begin() + 10);
    expected.insert(expected.end(), samples.begin() + 20, samples.begin() + 50);
    expected.insert(expected.end(), samples.begin() + 60, samples.end());
    wave.OpenFile();
    // Reads of 7 bytes do not divide the segment lengths, so the reading has to cope with the
    // joins at uneven places.
    EXPECT_EQ(readAll(wave, 7), expected);

    // Positions count along the play list: 45 is 5 frames into the third segment, which is frame
    // 65 of the data.
    wave.setPosition(45);
    EXPECT_EQ(readAll(wave, 64), Bytes(expected.begin() + 45, expected.end()));

    wave.SetCutList(nullptr);
    EXPECT_EQ(wave.SampleLength(), 100);
}

struct PlayListCase {
    const char* name;
    std::vector<std::pair<int32_t, int32_t>> cuts;     // start, length
    std::vector<std::pair<int32_t, int32_t>> segments; // start, length
};

class PlayLists : public WaveFiles, public ::testing::WithParamInterface<PlayListCase> {};

TEST_P(PlayLists, AreTheDataNoCutCovers) {
    // 400 bytes of 16-bit stereo are 100 frames of 4 bytes, the length that the cases' segments
    // refer to.
    wave.setFileName(write("a.wav", pcmWave(2, 8000, 16, ramp(400))));
    MMCutList cuts;
    for (const auto& [start, length] : GetParam().cuts)
        cuts.Add(MMCutSegment{start, start * 4, length, length * 4, 0});
    wave.SetCutList(&cuts);
    std::vector<std::pair<int32_t, int32_t>> segments;
    for (int32_t i = 0; i < wave.PlayList().Count(); ++i) {
        const MMCutSegment& segment = *wave.PlayList().Items(i);
        // Frames and bytes of a segment must describe the same place, so the factor of 4 is
        // checked for both start and length.
        EXPECT_EQ(segment.StartBytes, segment.Start * 4);
        EXPECT_EQ(segment.LengthBytes, segment.Length * 4);
        segments.emplace_back(segment.Start, segment.Length);
    }
    EXPECT_EQ(segments, GetParam().segments);
}

// Cuts may run past the end, touch or lie inside one another. In NestedCuts the inner cut ends at
// 25 but the outer one at 50, so playing resumes at 50. Cutting everything leaves one empty
// segment at 100, not an empty list.
INSTANTIATE_TEST_SUITE_P(
    Wave, PlayLists,
    ::testing::Values(PlayListCase{"NoCuts", {}, {{0, 100}}},
                      PlayListCase{"CutAtTheStart", {{0, 30}}, {{30, 70}}},
                      PlayListCase{"CutAtTheEnd", {{80, 50}}, {{0, 80}}},
                      PlayListCase{"CutBeyondTheEnd", {{120, 5}}, {{0, 100}}},
                      PlayListCase{"EverythingCut", {{0, 100}}, {{100, 0}}},
                      PlayListCase{"AdjacentCuts", {{10, 10}, {20, 10}}, {{0, 10}, {30, 70}}},
                      PlayListCase{"NestedCuts", {{10, 40}, {20, 5}}, {{0, 10}, {50, 50}}}),
    named_cases::CaseName());

TEST_F(WaveFiles, AssignTakesTheFileAndItsSettingsWithOneNotice) {
    MMWave source;
    source.setFileName(write("a.wav", pcmWave(1, 8000, 8, ramp(100))));
    source.setTimeFormat(tfMillisecond);
    source.setIOBufferSize(16384);
    source.setPosition(5);
    countNotices(wave);
    wave.Assign(source);
    // The file, time format, buffer size and position are all taken over, yet they are announced
    // as a single change.
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(wave.FileName(), source.FileName());
    EXPECT_EQ(wave.TimeFormat(), tfMillisecond);
    EXPECT_EQ(wave.IOBufferSize(), 16384);
    EXPECT_EQ(wave.Position(), 5);
    // 100 frames at 8000 Hz last 12.5 ms, and the half rounds up to 13.
    EXPECT_EQ(wave.Length(), 13);

    MMWave empty;
    wave.Assign(empty);
    EXPECT_EQ(notices, 2);
    EXPECT_TRUE(wave.FileName().empty());
    EXPECT_EQ(wave.PWaveFormat(), nullptr);

    MMObject other;
    // A plain MMObject holds no wave to take over and is refused.
    EXPECT_THROW(wave.Assign(other), std::invalid_argument);
}

TEST_F(WaveFiles, AssignOfAFileNowGoneEmptiesWithANoticeAndRaises) {
    MMWave source;
    const std::string name = write("a.wav", pcmWave(1, 8000, 8, ramp(100)));
    source.setFileName(name);
    wave.setFileName(write("b.wav", pcmWave(1, 8000, 8, ramp(10))));
    std::filesystem::remove(name);
    countNotices(wave);
    // Assign loads the file anew instead of copying the source's description, so a missing file
    // makes it fail. Unlike a failed setFileName it does not keep the old file: the wave ends up
    // empty, and the one notice announces that.
    EXPECT_EQ(waveErrorText([&] { wave.Assign(source); }), "Error reading wave file");
    EXPECT_EQ(notices, 1);
    EXPECT_TRUE(wave.FileName().empty());
}

TEST_F(WaveFiles, CreateFileWritesAWaveThatLoadsAgain) {
    WaveFormatEx format{1, 1, 22'050, 44'100, 2, 16, 0};
    const std::string name = write("rec.wav", text("an old file that is replaced"));
    countNotices(wave);
    wave.CreateFile(name, &format);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(wave.FileName(), name);
    const Bytes samples = ramp(4410);
    // Ten writes of 4410 bytes make 44100 bytes, which are 22050 frames of 2 bytes.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(wave.Write(samples.data(), 4410), 4410);
    // The file is closed before the second wave loads it, which has nothing but the file to go by
    // for format and length.
    EXPECT_TRUE(wave.CloseFile());

    MMWave reread;
    reread.setFileName(name);
    EXPECT_EQ(reread.SampleLength(), 22'050);
    EXPECT_EQ(reread.BitLength(), 16);
    reread.OpenFile();
    uint8_t first[4410];
    EXPECT_EQ(reread.Read(first, sizeof first), 4410);
    EXPECT_EQ(Bytes(first, first + 4410), samples);
}

TEST_F(WaveFiles, CreateFileInAFolderThatIsMissingRaises) {
    WaveFormatEx format{1, 1, 8000, 8000, 1, 8, 0};
    EXPECT_EQ(waveErrorText([&] { wave.CreateFile(path("none/rec.wav"), &format); }),
              "Unable to create wave file");
    // A failed creation leaves no format behind. An empty name or a null format, as in the next
    // two calls, raises nothing and makes no file.
    EXPECT_EQ(wave.PWaveFormat(), nullptr);
    wave.CreateFile("", &format);
    wave.CreateFile(path("x.wav"), nullptr);
    EXPECT_FALSE(std::filesystem::exists(path("x.wav")));
}

TEST_F(WaveFiles, DestroyingTheWaveDetachesItsObservers) {
    auto owned = std::make_unique<MMWave>();
    owned->AddObserver(&observer);
    EXPECT_NE(observer.Observable(), nullptr);
    owned.reset();
    // The observer outlives the wave, so its pointer must be reset, or it would point to a
    // destroyed object.
    EXPECT_EQ(observer.Observable(), nullptr);
}

} // namespace
} // namespace cantrevo
