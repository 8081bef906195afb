/*
 * Checks MmioFile and the mmio name helpers on real files in a temporary directory. Most tests
 * write raw bytes with the standard streams and read them through MmioFile, or write through
 * MmioFile and read the bytes back with the streams, so a mistake made alike in its reading and
 * writing can't hide. The chunk tests follow descend and ascend by exact offsets. The later ones
 * cover buffering, seeking, failures, and paths that are pipes or devices, and the last ones
 * compare file names without needing the files to exist.
 */
#include "../named_cases.h"
#include "platform/files/mmio.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/stat.h>
#include <vector>

#include <QTemporaryDir>

namespace cantrevo {
namespace {

using Bytes = std::vector<uint8_t>;

// A file that can't be opened also gives an empty vector, so an empty result alone doesn't prove
// that the file exists.
Bytes readAll(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeAll(const std::string& name, const Bytes& bytes) {
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before a test opens it through MmioFile.
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The bytes run 7, 38, 69 and so on. Since 31 is odd, 256 bytes in a row all differ and then the
// run repeats, so data taken from a wrong offset shows up unless it is off by a multiple of 256.
Bytes pattern(std::size_t count) {
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(i * 31 + 7);
    return bytes;
}

class Mmio : public ::testing::Test {
protected:
    // Only builds the name. The file exists once a test creates it, and the directory goes with
    // the fixture.
    std::string path(const char* name) const { return dir.filePath(name).toStdString(); }
    QTemporaryDir dir;
};

TEST_F(Mmio, ChunkSizesAndPadBytesAreWrittenWhenLeft) {
    const std::string name = path("chunks.bin");
    auto file = MmioFile::open(name, MmioFile::Mode::create);
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->createdForWriting());
    ChunkInfo form;
    form.id = fourccRIFF;
    form.formType = MakeFourCC('T', 'E', 'S', 'T');
    ASSERT_EQ(file->createChunk(form), 0);
    ChunkInfo odd;
    odd.id = MakeFourCC('o', 'd', 'd', ' ');
    ASSERT_EQ(file->createChunk(odd), 0);
    ASSERT_EQ(file->write("abc", 3), 3);
    // The data ends at 12 + 8 + 3 = 23, so leaving the chunk adds one pad byte and moves to 24,
    // while the chunk's own size stays 3.
    ASSERT_EQ(file->ascend(odd), 0);
    EXPECT_EQ(odd.size, 3u);
    EXPECT_EQ(file->position(), 24);
    ASSERT_EQ(file->ascend(form), 0);
    // The parent's size does count the pad byte: 4 for the form type, 8 for the inner header, 3 of
    // data and 1 of padding.
    EXPECT_EQ(form.size, 16u);
    ASSERT_EQ(file->close(), 0);

    const Bytes expected = {'R', 'I', 'F', 'F', 16, 0, 0, 0, 'T', 'E', 'S', 'T',
                            'o', 'd', 'd', ' ', 3,  0, 0, 0, 'a', 'b', 'c', 0};
    EXPECT_EQ(readAll(name), expected);
}

TEST_F(Mmio, DescendReadsHeadersAndStopsAtTheParentsEnd) {
    const std::string name = path("walk.bin");
    // The form ends at 8 + 26 = 34, which is also the end of the file. LIST begins at 12 and the
    // one-byte chunk at 24, with its data at 32 and its pad byte at 33.
    writeAll(name, {'R', 'I', 'F', 'F', 26,  0,   0,   0,   'W', 'A', 'V', 'E', 'L', 'I', 'S', 'T', 4,
                    0,   0,   0,   'I', 'N', 'F', 'O', 'x', 'y', 'z', ' ', 1,   0,   0,   0,   9,   0});
    auto file = MmioFile::open(name, MmioFile::Mode::read);
    ASSERT_TRUE(file);
    EXPECT_FALSE(file->createdForWriting());
    ChunkInfo form;
    ASSERT_EQ(file->descend(form, nullptr), 0);
    EXPECT_EQ(form.id, fourccRIFF);
    EXPECT_EQ(form.formType, MakeFourCC('W', 'A', 'V', 'E'));
    // For RIFF and LIST the data offset is that of the form type, not of what follows it, because
    // the chunk's size counts the form type too.
    EXPECT_EQ(form.dataOffset, 8u);
    ChunkInfo list;
    ASSERT_EQ(file->descend(list, &form), 0);
    EXPECT_EQ(list.id, fourccLIST);
    EXPECT_EQ(list.formType, MakeFourCC('I', 'N', 'F', 'O'));
    EXPECT_EQ(list.dataOffset, 20u);
    ASSERT_EQ(file->ascend(list), 0);
    ChunkInfo odd;
    ASSERT_EQ(file->descend(odd, &form), 0);
    EXPECT_EQ(odd.size, 1u);
    EXPECT_EQ(odd.dataOffset, 32u);
    ASSERT_EQ(file->ascend(odd), 0);
    EXPECT_EQ(file->position(), 34);
    ChunkInfo none;
    // The position, 34, is the form's end, so there is no further child to find.
    EXPECT_NE(file->descend(none, &form), 0);
}

TEST_F(Mmio, DescendFailsOnAShortHeader) {
    const std::string name = path("short.bin");
    // A RIFF header takes 12 bytes with its form type, and only 10 are here.
    writeAll(name, {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A'});
    auto file = MmioFile::open(name, MmioFile::Mode::read);
    ASSERT_TRUE(file);
    ChunkInfo form;
    EXPECT_NE(file->descend(form, nullptr), 0);
}

TEST_F(Mmio, AscendOfAHugeChunkMovesForwardNotBack) {
    const std::string name = path("huge.bin");
    writeAll(name, {'d', 'a', 't', 'a', 0xFF, 0xFF, 0xFF, 0xFF});
    auto file = MmioFile::open(name, MmioFile::Mode::read);
    ASSERT_TRUE(file);
    ChunkInfo chunk;
    ASSERT_EQ(file->descend(chunk, nullptr), 0);
    ASSERT_EQ(file->ascend(chunk), 0);
    // The odd size gets a pad byte, which makes 4,294,967,304. Added up in 32 bits this would wrap
    // round to 8, and a walk over the chunks would not move on.
    EXPECT_EQ(file->position(), 8 + 0xFFFF'FFFFLL + 1);
    uint8_t byte = 0;
    // Standing far past the end is no error: a read there gives 0 bytes, not -1.
    EXPECT_EQ(file->read(&byte, 1), 0);
}

// The parameter is the number of bytes asked for in each read.
class BufferedReading : public ::testing::TestWithParam<std::size_t> {};

TEST_P(BufferedReading, GivesTheFileBytesForEveryBufferAndRequestSize) {
    QTemporaryDir dir;
    const std::string name = dir.filePath("data.bin").toStdString();
    const Bytes contents = pattern(10'000);
    writeAll(name, contents);
    // Together with the request sizes below, 1024 and 1027 give requests smaller than, equal to
    // and just larger than the buffer.
    for (std::size_t bufferBytes : {std::size_t{0}, std::size_t{1}, std::size_t{1024}, std::size_t{1027}}) {
        auto file = MmioFile::open(name, MmioFile::Mode::read);
        ASSERT_TRUE(file);
        ASSERT_EQ(file->setBuffer(bufferBytes), 0);
        Bytes got;
        Bytes block(GetParam());
        for (;;) {
            const int64_t count = file->read(block.data(), static_cast<int64_t>(block.size()));
            ASSERT_GE(count, 0);
            if (count == 0)
                break;
            // Only count bytes are new. After a short read, such as the last 784 bytes with
            // requests of 1024, the rest of the block still holds older data.
            got.insert(got.end(), block.begin(), block.begin() + count);
        }
        EXPECT_EQ(got, contents) << "buffer " << bufferBytes;
    }
}

INSTANTIATE_TEST_SUITE_P(RequestSizes, BufferedReading,
                         ::testing::Values(1, 7, 1024, 1025, 1026, 1027, 1028, 4096),
                         named_cases::PrintedName());

TEST_F(Mmio, SeeksInsideAndOutsideTheBuffer) {
    const std::string name = path("seek.bin");
    const Bytes contents = pattern(20'000);
    writeAll(name, contents);
    auto file = MmioFile::open(name, MmioFile::Mode::read);
    ASSERT_TRUE(file);
    uint8_t byte = 0;
    // The offsets jump forwards and backwards, lie on both sides of 8192, and include the file's
    // last byte.
    for (int64_t offset : {100, 50, 8191, 8192, 19'999, 3}) {
        ASSERT_EQ(file->seek(offset, SEEK_SET), offset);
        ASSERT_EQ(file->read(&byte, 1), 1);
        EXPECT_EQ(byte, contents[static_cast<std::size_t>(offset)]);
    }
    EXPECT_EQ(file->seek(-1, SEEK_END), 19'999);
    EXPECT_EQ(file->seek(-19'999, SEEK_CUR), 0);
    // A refused seek must leave the position where it was, which the next check shows.
    EXPECT_EQ(file->seek(-1, SEEK_SET), -1);
    EXPECT_EQ(file->position(), 0);
    EXPECT_EQ(file->seek(5, 99), -1);
    EXPECT_EQ(file->fileSize(), 20'000);
}

TEST_F(Mmio, ReadsSeeWhatWasWrittenBefore) {
    const std::string name = path("readback.bin");
    auto file = MmioFile::open(name, MmioFile::Mode::create);
    ASSERT_TRUE(file);
    const Bytes first = pattern(100);
    ASSERT_EQ(file->write(first.data(), 100), 100);
    EXPECT_EQ(file->fileSize(), 100);
    ASSERT_EQ(file->seek(10, SEEK_SET), 10);
    // Overwrites bytes 10 and 11 in place, so the file stays 100 bytes long.
    ASSERT_EQ(file->write("zz", 2), 2);
    ASSERT_EQ(file->seek(0, SEEK_SET), 0);
    Bytes got(100);
    ASSERT_EQ(file->read(got.data(), 100), 100);
    Bytes expected = first;
    expected[10] = 'z';
    expected[11] = 'z';
    EXPECT_EQ(got, expected);
    const Bytes large = pattern(20'000);
    // The read left the position at 100, so this write appends with no seek between them.
    ASSERT_EQ(file->write(large.data(), 20'000), 20'000);
    ASSERT_EQ(file->close(), 0);
    expected.insert(expected.end(), large.begin(), large.end());
    EXPECT_EQ(readAll(name), expected);
}

TEST_F(Mmio, CloseReportsWritesThatNeverReachedTheFile) {
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    // Linux lets this device be opened but fails writes to it with ENOSPC, so the error can only
    // come up once the buffer is written out.
    auto file = MmioFile::open("/dev/full", MmioFile::Mode::create);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->write("abc", 3), 3); // still buffered
    EXPECT_EQ(file->close(), ENOSPC);
}

TEST_F(Mmio, WritingAFileOpenedForReadingFails) {
    const std::string name = path("readonly.bin");
    writeAll(name, pattern(10));
    auto file = MmioFile::open(name, MmioFile::Mode::read);
    ASSERT_TRUE(file);
    // With no buffer the write can't be held back until close, so its failure shows in the result
    // of write itself.
    ASSERT_EQ(file->setBuffer(0), 0);
    EXPECT_EQ(file->write("x", 1), -1);
}

TEST_F(Mmio, OpenFailsForMissingFilesAndEmptyNames) {
    EXPECT_FALSE(MmioFile::open(path("missing.bin"), MmioFile::Mode::read));
    EXPECT_FALSE(MmioFile::open("", MmioFile::Mode::read));
    // Create makes the file but not the folders leading to it.
    EXPECT_FALSE(MmioFile::open(path("no/such/folder.bin"), MmioFile::Mode::create));
}

// A pipe named like a wave file must not hold up whoever looks at it until some writer appears.
TEST_F(Mmio, OpeningAPipeForReadingNeverWaitsForAWriter) {
    const std::string name = path("pipe.wav");
    ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0);
    // Opening runs on another thread so that the test can stop waiting for it after two seconds.
    auto opening = std::async(std::launch::async, [&] {
        auto file = MmioFile::open(name, MmioFile::Mode::read);
        uint8_t header[12];
        return file ? file->read(header, sizeof header) : -1;
    });
    if (opening.wait_for(std::chrono::seconds(2)) != std::future_status::ready) {
        // Opening the write end releases a reader stuck in open; otherwise the get below would
        // never return. O_NONBLOCK keeps this open from waiting in its turn.
        const int writer = ::open(name.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
        ADD_FAILURE() << "opening a pipe waited for a writer";
    }
    // Both outcomes will do: -1 if the pipe is refused, or 0 if it opens and has nothing to read.
    EXPECT_LE(opening.get(), 0);
}

// A device under a wave file's name would be read without end.
TEST_F(Mmio, AFileThatIsALinkToADeviceIsNotOpenedForReading) {
    const std::string name = path("zero.wav");
    ASSERT_EQ(::symlink("/dev/zero", name.c_str()), 0);
    EXPECT_FALSE(MmioFile::open(name, MmioFile::Mode::read));
    // The error tells a refusal of the device from a failure to find the file.
    EXPECT_EQ(errno, EINVAL);
}

TEST_F(Mmio, CreateTruncatesAnExistingFile) {
    const std::string name = path("old.bin");
    writeAll(name, pattern(50));
    auto file = MmioFile::open(name, MmioFile::Mode::create);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->close(), 0);
    EXPECT_TRUE(readAll(name).empty());
}

TEST(FourCC, FromStringKeepsCaseAndPadsWithSpaces) {
    EXPECT_EQ(mmioStringToFOURCC("WAVE"), MakeFourCC('W', 'A', 'V', 'E'));
    EXPECT_EQ(mmioStringToFOURCC("fmt"), MakeFourCC('f', 'm', 't', ' '));
    EXPECT_EQ(mmioStringToFOURCC("wave"), MakeFourCC('w', 'a', 'v', 'e'));
    EXPECT_NE(mmioStringToFOURCC("wave"), mmioStringToFOURCC("WAVE"));
    // Characters after the fourth are dropped.
    EXPECT_EQ(mmioStringToFOURCC("LISTING"), fourccLIST);
    // The first character is the lowest byte, so the value lies in a little-endian file in reading
    // order.
    EXPECT_EQ(MakeFourCC('R', 'I', 'F', 'F'), 0x4646'4952u);
}

TEST_F(Mmio, FileNamesExistDeleteRenameAndQualify) {
    const std::string name = path("a.bin");
    EXPECT_FALSE(mmioFileExists(name));
    EXPECT_EQ(mmioCreateNew(name), 0);
    EXPECT_EQ(mmioCreateNew(name), EEXIST);
    EXPECT_TRUE(mmioFileExists(name));
    // A directory doesn't count as an existing file.
    EXPECT_FALSE(mmioFileExists(dir.path().toStdString()));
    EXPECT_EQ(mmioRename(name, path("b.bin")), 0);
    EXPECT_FALSE(mmioFileExists(name));
    EXPECT_TRUE(mmioDeleteFile(path("b.bin")));
    EXPECT_FALSE(mmioDeleteFile(path("b.bin")));
    EXPECT_NE(mmioRename(name, path("c.bin")), 0);

    // The name is worked out from its text alone; the folders /x and /x/y need not exist.
    EXPECT_EQ(mmioQualifyName("/x/./y/../z.wav"), "/x/z.wav");
    EXPECT_EQ(mmioQualifyName("rel.wav"), (std::filesystem::current_path() / "rel.wav").string());
    EXPECT_EQ(mmioQualifyName("/x/y/"), "/x/y/");
    // An empty name gives no result rather than the current directory.
    EXPECT_EQ(mmioQualifyName(""), std::nullopt);
}

using named_cases::PrintTo;

struct QualifyCase {
    const char* name;
    const char* fileName;
};

class QualifiedName : public ::testing::TestWithParam<QualifyCase> {};

// The standard library supplies the expected name, for example /home/me.wav for /home/x/../me.wav.
// A relative name depends on the directory the test runs in, so it can't be written out as a
// constant.
TEST_P(QualifiedName, IsTheLexicallyNormalAbsoluteName) {
    const std::string name = GetParam().fileName;
    EXPECT_EQ(mmioQualifyName(name), std::filesystem::absolute(name).lexically_normal().string());
}

INSTANTIATE_TEST_SUITE_P(
    Names, QualifiedName,
    ::testing::Values(QualifyCase{"PlainFullPath", "/home/me/take 1.wav"}, QualifyCase{"Root", "/"},
                      QualifyCase{"TrailingSlash", "/home/me/"}, QualifyCase{"DoubledSlash", "/home//me.wav"},
                      QualifyCase{"LeadingDoubledSlash", "//home/me.wav"},
                      QualifyCase{"TrailingDoubledSlash", "/home/me//"},
                      QualifyCase{"DotPart", "/home/./me.wav"}, QualifyCase{"DotAtTheEnd", "/home/me/."},
                      QualifyCase{"DotDotPart", "/home/x/../me.wav"},
                      QualifyCase{"DotDotAboveTheRoot", "/../me.wav"},
                      QualifyCase{"NamesWithDots", "/home/.me/..x/a..b.wav"},
                      QualifyCase{"RelativeName", "sub/me.wav"}),
    named_cases::CaseName());

} // namespace
} // namespace cantrevo
