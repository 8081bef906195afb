#include "../named_cases.h"
#include "components/file_helpers.h"
#include "platform/files/file_attributes.h"
#include "test_files.h"

#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPrinter>
#include <QTemporaryDir>

namespace cantrevo {
namespace {

using test::messageOf;
using test::readFile;
using test::writeFile;

// The term i / 251 keeps blocks of 8192 bytes from being alike. 8192 * 7 is a multiple of 256, so
// with i * 7 alone byte 0 and byte 8192 would both be 0; with the added term byte 8192 becomes 32.
// A chunk that is repeated, dropped or swapped in a copy therefore shows up in the comparison.
QByteArray patternBytes(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return bytes;
}

// Each test gets a new fixture object and with it a new, empty folder, which QTemporaryDir deletes
// again at the end. Tests may thus reuse names such as copy.wav without seeing each other's files.
class FileHelpers : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

class CopySizes : public FileHelpers, public ::testing::WithParamInterface<qsizetype> {};

// The copy is compared byte for byte first. The size is then asked from GetFileSizeOf, which ties
// that helper to the same number, including 0 for an empty source.
TEST_P(CopySizes, CopiesEveryByteInChunks) {
    const QByteArray content = patternBytes(GetParam());
    writeFile(path("source.wav"), content);
    CopyFileAs(path("source.wav"), path("copy.wav"));
    EXPECT_EQ(readFile(path("copy.wav")), content);
    EXPECT_EQ(GetFileSizeOf(path("copy.wav")), GetParam());
}

// The values sit at the edges of a loop that reads 8192 bytes at a time: nothing, one byte, one
// below, exactly one and one above a block, then 24581 bytes for three blocks and a rest of 5, and
// last 1048576 bytes for many full blocks.
INSTANTIATE_TEST_SUITE_P(AroundTheChunkSize, CopySizes,
                         ::testing::Values(0, 1, 8191, 8192, 8193, 3 * 8192 + 5, 1 << 20),
                         named_cases::PrintedName());

// The old target is 20000 bytes and the new content 5. Writing over the start without cutting the
// file would leave 19995 old bytes behind the new ones.
TEST_F(FileHelpers, CopyReplacesALongerTarget) {
    writeFile(path("source.wav"), "short");
    writeFile(path("copy.wav"), patternBytes(20000));
    CopyFileAs(path("source.wav"), path("copy.wav"));
    EXPECT_EQ(readFile(path("copy.wav")), "short");
}

TEST_F(FileHelpers, CopyReadsUntilTheEndEvenAfterShortReads) {
    // A file of /proc tells no size and hands out about a page per read, fewer bytes than asked
    // for, yet more follows.
    const QString source = QStringLiteral("/proc/kallsyms");
    QFile original(source);
    if (!original.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "no " << source.toStdString();
    // This reads on its own to the end of the file and gives the bytes that the copy has to match.
    const QByteArray bytes = original.readAll();
    // With 24576 bytes or fewer the copy might finish in a few reads, and the test would say
    // little about carrying on after a short one.
    ASSERT_GT(bytes.size(), 3 * 8192);
    CopyFileAs(source, path("copy.wav"));
    EXPECT_EQ(readFile(path("copy.wav")), bytes);
}

// A pipe would hold the copy until a writer came; /dev/zero would fill the target's disk.
class CopyOfNoFile : public FileHelpers, public ::testing::WithParamInterface<test::NotAFile> {};

// The target must not appear either, not even as an empty file, so the source has to be judged
// before anything is created.
TEST_P(CopyOfNoFile, IsRefusedAtOnceAndLeavesNoTarget) {
    const QString source = path("take.wav");
    ASSERT_TRUE(GetParam().make(source));
    std::string message;
    // The time is taken around the whole call, and the inner lambda hands the message out through
    // the captured string. A copy that blocks on its source would break the limit of one second.
    const long long taken = test::millisecondsTaken(
        [&] { message = messageOf<EFOpenError>([&] { CopyFileAs(source, path("copy.wav")); }); }, source);
    EXPECT_LT(taken, 1000);
    EXPECT_EQ(message, "Cannot open file " + source.toStdString());
    // QDir::System is needed because on Unix Qt lists pipes, sockets and devices only with it;
    // without it such a source would be missing from the list. QDir::Hidden brings up a leftover
    // temporary file whose name starts with a dot.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"take.wav"});
}

INSTANTIATE_TEST_SUITE_P(Sources, CopyOfNoFile, ::testing::ValuesIn(test::notAFiles),
                         named_cases::CaseName());

// The message repeats the source name just as the caller wrote it. Targets are treated
// differently: CopyOntoItself expects their absolute, cleaned path.
TEST_F(FileHelpers, MissingSourceIsReportedUnderItsGivenName) {
    const QString missing = path("missing.wav");
    EXPECT_EQ(messageOf<EFOpenError>([&] { CopyFileAs(missing, path("copy.wav")); }),
              "Cannot open file " + missing.toStdString());
    EXPECT_FALSE(QFileInfo::exists(path("copy.wav")));

    // No folder may be put in front of this name in the message, although the copy looks for it
    // relative to the current folder.
    const QString relative = QStringLiteral("no-such-file-here.wav");
    EXPECT_EQ(messageOf<EFOpenError>([&] { CopyFileTo(relative, dir.path()); }),
              "Cannot open file no-such-file-here.wav");
}

// The refusal has to come as an open error, not as a read error later, and before a target exists.
TEST_F(FileHelpers, AFolderIsNoSource) {
    test::makeFolder(path("folder"));
    EXPECT_EQ(messageOf<EFOpenError>([&] { CopyFileAs(path("folder"), path("copy.wav")); }),
              "Cannot open file " + path("folder").toStdString());
    EXPECT_FALSE(QFileInfo::exists(path("copy.wav")));
}

// Ways to name the source as the target: each must be refused, and the source left whole.
struct SelfTarget {
    // Serves as the last part of the test's name, so it has to be unique in the list and made of
    // characters that GoogleTest accepts in names.
    const char* label;
    // A plain function pointer, so the lambdas in the list cannot capture anything. The folder is
    // passed in because the rows are built before a fixture, and so its folder, exists.
    QString (*make)(const QTemporaryDir& dir); // returns the target name
};

// GoogleTest finds this operator by the type's namespace and prints the label when a case fails,
// in place of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const SelfTarget& row) {
    return out << row.label;
}

class CopyOntoItself : public FileHelpers, public ::testing::WithParamInterface<SelfTarget> {};

TEST_P(CopyOntoItself, IsRefusedAndKeepsTheFile) {
    const QByteArray content = patternBytes(30000);
    // The source has to exist before make runs, since two of the rows create a link to it.
    writeFile(path("source.wav"), content);
    const QString target = GetParam().make(dir);
    // Cleaning works on the text alone: dir/sub/../source.wav becomes dir/source.wav, though no
    // folder sub exists. Links are not followed, so for link.wav and hard.wav the message names
    // the link and not the file behind it.
    const QString expanded = QDir::cleanPath(QDir::current().absoluteFilePath(target));
    EXPECT_EQ(messageOf<EFCreateError>([&] { CopyFileAs(path("source.wav"), target); }),
              "Cannot create file " + expanded.toStdString());
    // Opening the target for writing before noticing that it is the source would already have
    // emptied the file, so the content is checked as well as the exception.
    EXPECT_EQ(readFile(path("source.wav")), content);
}

INSTANTIATE_TEST_SUITE_P(
    Names, CopyOntoItself,
    ::testing::Values(
        SelfTarget{"SamePath", [](const QTemporaryDir& dir) { return dir.filePath("source.wav"); }},
        SelfTarget{"DottedPath", [](const QTemporaryDir& dir) { return dir.path() + "/sub/../source.wav"; }},
        SelfTarget{"SymbolicLink",
                   [](const QTemporaryDir& dir) {
                       // The two paths differ as text here, so the match can be found only by
                       // following the link.
                       QFile::link(dir.filePath("source.wav"), dir.filePath("link.wav"));
                       return dir.filePath("link.wav");
                   }},
        SelfTarget{"HardLink",
                   [](const QTemporaryDir& dir) {
                       const QByteArray from = QFile::encodeName(dir.filePath("source.wav"));
                       const QByteArray to = QFile::encodeName(dir.filePath("hard.wav"));
                       // Two hard links are equal names of one file, and neither path resolves to
                       // the other. Comparing resolved paths would miss this; the identity of the
                       // file itself has to be compared.
                       EXPECT_EQ(::link(from.constData(), to.constData()), 0);
                       return dir.filePath("hard.wav");
                   }}),
    [](const ::testing::TestParamInfo<SelfTarget>& info) { return info.param.label; });

TEST_F(FileHelpers, CopyToAFolderUsesTheSourceName) {
    writeFile(path("in/take one.wav"), "abc");
    test::makeFolder(path("out"));
    CopyFileTo(path("in/take one.wav"), path("out"));
    EXPECT_EQ(readFile(path("out/take one.wav")), "abc");
    // The trailing slash must lead to the same place. This call also meets the file left by the
    // first one and has to replace it.
    CopyFileTo(path("in/take one.wav"), path("out/"));
    EXPECT_EQ(readFile(path("out/take one.wav")), "abc");
}

// An existing file as the target is taken as the full name of the copy, so the name of the source
// plays no part.
TEST_F(FileHelpers, CopyToAnExistingFileOverwritesIt) {
    writeFile(path("source.wav"), "new");
    writeFile(path("other.wav"), "old content");
    CopyFileTo(path("source.wav"), path("other.wav"));
    EXPECT_EQ(readFile(path("other.wav")), "new");
}

// The source name is appended to the missing path, giving nowhere/source.wav. Creating that fails
// because CopyFileTo does not make the folder, as the last check confirms.
TEST_F(FileHelpers, CopyToAMissingPathTakesItForAFolder) {
    writeFile(path("source.wav"), "abc");
    EXPECT_EQ(messageOf<EFCreateError>([&] { CopyFileTo(path("source.wav"), path("nowhere")); }),
              "Cannot create file " + path("nowhere/source.wav").toStdString());
    EXPECT_FALSE(QFileInfo::exists(path("nowhere")));
}

// A device that is always full. Root gets a node of its own in the test folder, so that a copy
// that wrongly removes its target cannot take the system's /dev/full with it.
QString fullDevice(const QTemporaryDir& dir) {
    // Creating a device node needs root, so other users share the system's device, which they have
    // no right to remove.
    if (::geteuid() != 0)
        return QStringLiteral("/dev/full");
    const QString node = dir.filePath("full");
    // The node carries major number 1 and minor number 7, the same pair as /dev/full on Linux, so
    // opening it reaches the same driver.
    EXPECT_EQ(::mknod(QFile::encodeName(node).constData(), S_IFCHR | 0666, makedev(1, 7)), 0);
    return node;
}

TEST_F(FileHelpers, AFailedWriteIsReportedAndTheDeviceKept) {
    writeFile(path("source.wav"), patternBytes(10000));
    const QString device = fullDevice(dir);
    const std::string message = messageOf<EFWriteError>([&] { CopyFileAs(path("source.wav"), device); });
    // Calling rfind with position 0 can match at the very start alone, which makes this a test for
    // a prefix. The reason in the brackets comes after it and is left out of the comparison.
    EXPECT_EQ(message.rfind("Cannot write file " + device.toStdString() + " (", 0), 0u) << message;
    // Cleaning up after a failed write may remove a partial regular file, but a device that was
    // there before has to stay.
    EXPECT_TRUE(QFileInfo::exists(device));
}

TEST_F(FileHelpers, AFailedReadIsReportedAndTheTargetKeptAsItWas) {
    // This process's own memory opens like a file, but reading its first page fails.
    writeFile(path("copy.wav"), "old content");
    const std::string message =
        messageOf<EFReadError>([&] { CopyFileAs("/proc/self/mem", path("copy.wav")); });
    EXPECT_EQ(message.rfind("Cannot read file /proc/self/mem (", 0), 0u) << message;
    // The read fails after the source was opened successfully, so the old content survives only if
    // the target is left alone until the data has been read.
    EXPECT_EQ(readFile(path("copy.wav")), "old content");
    // The hidden entries are listed too, so that a temporary file beside the target would be
    // noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"copy.wav"});
}

TEST_F(FileHelpers, AFailedReadOfANewTargetLeavesNothingBehind) {
    // The returned message is not needed here; the call keeps the exception from ending the test.
    // What counts is the empty folder afterwards.
    messageOf<EFReadError>([&] { CopyFileAs("/proc/self/mem", path("copy.wav")); });
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

TEST_F(FileHelpers, AReaderOfTheReplacedFileKeepsReadingItWhole) {
    const QByteArray old = patternBytes(100000);
    writeFile(path("copy.wav"), old);
    writeFile(path("source.wav"), "new");
    QFile reader(path("copy.wav"));
    // The file is open but nothing has been read from it yet, so all 100000 bytes are fetched
    // after the copy has taken place.
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
    CopyFileAs(path("source.wav"), path("copy.wav"));
    // On Linux an open file lives on after another one is put under its name. This reader gets the
    // old bytes when the copy is built apart and then takes over the name; writing into the old
    // file would give it the new content.
    EXPECT_EQ(reader.readAll(), old);
    EXPECT_EQ(readFile(path("copy.wav")), "new");
    // The list is in name order, which is the default of entryList.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"copy.wav", "source.wav"}));
}

// Putting a new file under the name link.wav would destroy the link and leave real/take.wav old.
// The copy has to find the file behind the link first and replace that one.
TEST_F(FileHelpers, CopyOntoALinkReplacesTheFileItNamesAndKeepsTheLink) {
    writeFile(path("source.wav"), "new");
    writeFile(path("real/take.wav"), "old");
    ASSERT_TRUE(QFile::link(path("real/take.wav"), path("link.wav")));
    CopyFileAs(path("source.wav"), path("link.wav"));
    EXPECT_TRUE(QFileInfo(path("link.wav")).isSymLink());
    EXPECT_EQ(readFile(path("real/take.wav")), "new");
}

TEST_F(FileHelpers, AReadOnlyTargetIsReportedAndNotTruncated) {
    // The folder is open to all on purpose. Replacing a file by renaming needs write permission on
    // the folder but not on the file, so with this setting the refusal must come from a check of
    // the target itself.
    test::setPermissions(dir.path(), 0777);
    writeFile(path("source.wav"), "new content");
    writeFile(path("locked.wav"), "kept content");
    test::setPermissions(path("source.wav"), 0644);
    test::setPermissions(path("locked.wav"), 0444);
    // Root is not held back by permission bits, so the copy has to run without those rights. The
    // steps report trouble as a text, which is checked outside.
    const std::string failure = test::runWithoutPrivileges([&]() -> std::string {
        const std::string message =
            messageOf<EFCreateError>([&] { CopyFileAs(path("source.wav"), path("locked.wav")); });
        if (message != "Cannot create file " + path("locked.wav").toStdString())
            return "unexpected: " + message;
        if (readFile(path("locked.wav")) != "kept content")
            return "the read-only target changed";
        return {};
    });
    EXPECT_EQ(failure, "");
}

TEST_F(FileHelpers, AReadOnlyFolderIsReported) {
    writeFile(path("source.wav"), "abc");
    test::makeFolder(path("locked"));
    // A QTemporaryDir is accessible to its owner alone, so without this the unprivileged steps
    // could not even reach the source.
    test::setPermissions(dir.path(), 0755);
    test::setPermissions(path("source.wav"), 0644);
    // The folder can be entered and listed but takes no new entries, which makes creating the copy
    // the step that fails.
    test::setPermissions(path("locked"), 0555);
    const std::string failure = test::runWithoutPrivileges([&]() -> std::string {
        const std::string message =
            messageOf<EFCreateError>([&] { CopyFileTo(path("source.wav"), path("locked")); });
        if (message != "Cannot create file " + path("locked/source.wav").toStdString())
            return "unexpected: " + message;
        return {};
    });
    EXPECT_EQ(failure, "");
    EXPECT_FALSE(QFileInfo::exists(path("locked/source.wav")));
}

// A copy onto a file system that fills up on the way, seen only by a child process.
TEST_F(FileHelpers, AFullFileSystemIsReportedAndThePartialCopyRemoved) {
    // The source is 262144 bytes and has to be larger than the small file system, so that some of
    // it is written before the space runs out.
    writeFile(path("source.wav"), patternBytes(256 * 1024));
    test::makeFolder(path("small"));
    // Three results are possible: no value when the file system could not be mounted, which skips
    // the test; an empty text for success; any other text for a failure.
    const std::optional<std::string> failure =
        test::runOnSmallFileSystem(path("small"), 32, [&]() -> std::string {
            const std::string message =
                messageOf<EFWriteError>([&] { CopyFileTo(path("source.wav"), path("small")); });
            if (message.rfind("Cannot write file " + path("small/source.wav").toStdString(), 0) != 0)
                return "unexpected: " + message;
            // This has to be asked inside the steps, because the mounted file system and what lies
            // on it are not seen outside.
            if (QFileInfo::exists(path("small/source.wav")))
                return "the partial copy is left";
            return {};
        });
    if (!failure)
        GTEST_SKIP() << "no permission to mount a small file system here";
    EXPECT_EQ(*failure, "");
}

TEST_F(FileHelpers, SizesAreSixtyFourBit) {
    // A missing file gives -1, which keeps it apart from an empty one with 0. A folder also gives
    // 0.
    EXPECT_EQ(GetFileSizeOf(path("missing.wav")), -1);
    writeFile(path("empty.wav"));
    EXPECT_EQ(GetFileSizeOf(path("empty.wav")), 0);
    writeFile(path("some.wav"), "12345");
    EXPECT_EQ(GetFileSizeOf(path("some.wav")), 5);
    EXPECT_EQ(GetFileSizeOf(dir.path()), 0);

    // A sparse file takes no room but reports its full length.
    constexpr std::int64_t fiveGiB = std::int64_t{5} << 30;
    QFile big(path("big.wav"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(fiveGiB));
    big.close();
    // 5 GiB is 5368709120 bytes. Cut to 32 bits it would come back as 1073741824, so a narrow type
    // anywhere on the way is found out.
    EXPECT_EQ(GetFileSizeOf(path("big.wav")), fiveGiB);
}

class FileDates : public FileHelpers, public ::testing::WithParamInterface<const char*> {};

TEST_P(FileDates, AreFullTimeValuesInLocalTime) {
    // The Z at the end marks the text as UTC, so the moment is the same in whatever time zone the
    // test runs.
    const QDateTime written = QDateTime::fromString(QString::fromLatin1(GetParam()), Qt::ISODateWithMs);
    ASSERT_TRUE(written.isValid());
    writeFile(path("dated.wav"), "x");
    const qint64 ms = written.toMSecsSinceEpoch();
    struct timespec times[2];
    // Floor division, so that dates before 1970 get a non-negative nanosecond part.
    const qint64 seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    // For ms = -1 the line above gives -((1 + 999) / 1000) = -1 second, and the rest is (-1 +
    // 1000) * 1000000 = 999000000 nanoseconds. Plain division would give 0 seconds and a negative
    // rest, which utimensat refuses.
    times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(seconds);
    times[0].tv_nsec = times[1].tv_nsec = static_cast<long>((ms - seconds * 1000) * 1000000);
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path("dated.wav")).constData(), times, 0), 0);

    const QDateTime read = GetFileDateTime(path("dated.wav"));
    // The milliseconds since 1970 do not depend on the time zone, so this compares the moment
    // itself; the next line checks separately how it is presented.
    EXPECT_EQ(read.toMSecsSinceEpoch(), ms);
    EXPECT_EQ(read.timeSpec(), Qt::LocalTime);
}

// The year 1965 needs a negative count of seconds, and 2099 lies beyond what a signed 32-bit count
// can hold, which ends in 2038. The odd milliseconds show up rounding to whole seconds.
INSTANTIATE_TEST_SUITE_P(BeforeAndAfterTheOldLimits, FileDates,
                         ::testing::Values("1975-06-15T12:34:56.789Z", "1965-01-02T03:04:05.006Z",
                                           "2001-09-09T01:46:41.001Z", "2099-12-31T23:59:59.999Z"),
                         named_cases::PrintedName());

// The absence is thrown as a conversion error and not returned as an invalid date, so callers have
// to catch it.
TEST_F(FileHelpers, AMissingFileHasNoDate) {
    EXPECT_EQ(messageOf<EConvertError>([&] { GetFileDateTime(path("missing.wav")); }),
              "Invalid argument to date encode");
}

TEST_F(FileHelpers, AttributesOfFoldersDotFilesAndMissingPaths) {
    writeFile(path("plain.wav"));
    writeFile(path(".hidden.wav"));
    // A missing path answers true for both masks, so a true result does not prove that the file
    // exists.
    EXPECT_TRUE(FileHasAttributes(path("missing"), faAnyFile));
    EXPECT_TRUE(FileHasAttributes(path("missing"), faDirectory));
    EXPECT_TRUE(FileHasAttributes(dir.path(), faDirectory));
    EXPECT_FALSE(FileHasAttributes(path("plain.wav"), faDirectory));
    EXPECT_FALSE(FileHasAttributes(path("plain.wav"), faHidden));
    EXPECT_TRUE(FileHasAttributes(path("plain.wav"), 0));
    EXPECT_TRUE(FileHasAttributes(path(".hidden.wav"), faHidden));
    // All the bits asked for must be present. The file is hidden but no folder, so the pair fails
    // although one half of it matches.
    EXPECT_FALSE(FileHasAttributes(path(".hidden.wav"), faHidden | faDirectory));
    EXPECT_FALSE(FileHasAttributes(path("plain.wav"), faReadOnly));
    EXPECT_FALSE(FileHasAttributes(path("plain.wav"), faSysFile));
}

// Both attributes follow from what the current user may do with the file: no writing means
// read-only, and no reading means a system file. Root can do both regardless of the mode, hence
// the run without privileges.
TEST_F(FileHelpers, ReadOnlyAndUnreadableFiles) {
    test::setPermissions(dir.path(), 0755);
    writeFile(path("locked.wav"));
    writeFile(path("secret.wav"));
    test::setPermissions(path("locked.wav"), 0444);
    test::setPermissions(path("secret.wav"), 0000);
    const std::string failure = test::runWithoutPrivileges([&]() -> std::string {
        if (!FileHasAttributes(path("locked.wav"), faReadOnly))
            return "a file without write permission is not read-only";
        if (FileHasAttributes(path("locked.wav"), faSysFile))
            return "a readable file counts as a system file";
        if (!FileHasAttributes(path("secret.wav"), faSysFile | faReadOnly))
            return "a file the user cannot read or write lacks the system and read-only bits";
        return {};
    });
    EXPECT_EQ(failure, "");
}

TEST_F(FileHelpers, LaunchStartsAProgramWithItsParametersInItsFolder) {
    test::makeFolder(path("work"));
    // The script writes each argument followed by a bar, then its working folder, and renames the
    // result at the end. The loop below waits for out.txt, which by that step appears complete or
    // not at all.
    writeFile(path("tool.sh"),
              "#!/bin/sh\nprintf '%s|' \"$@\" > out.tmp\npwd >> out.tmp\nmv out.tmp out.txt\n");
    test::setPermissions(path("tool.sh"), 0755);
    // The quotes group words and are not passed on: the program receives the two arguments one and
    // two words.
    ASSERT_TRUE(LaunchFile(path("tool.sh"), "one \"two words\"", path("work"), 1));

    // LaunchFile returns without waiting for the program to end, so its output is polled for. If
    // the script does not deliver within ten seconds, the comparison after the loop fails.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!QFileInfo::exists(path("work/out.txt")) && std::chrono::steady_clock::now() < deadline)
        WaitWithMessages(20);
    EXPECT_EQ(readFile(path("work/out.txt")), "one|two words|" + QFile::encodeName(path("work")) + "\n");
}

// Covers a path to a missing file and a bare program name that cannot be found; both come back as
// false and not as an exception.
TEST_F(FileHelpers, LaunchOfNothingReportsFailure) {
    EXPECT_FALSE(LaunchFile(path("missing.wav"), "", "", 1));
    EXPECT_FALSE(LaunchFile("no-such-program-anywhere-here", "", "", 1));
}

// Measures the processor time of the calling thread alone, so work in other threads does not count
// and time spent asleep adds nothing.
double threadCpuMs() {
    struct timespec now {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

TEST(WaitWithMessages, HandlesEventsWithoutSpinning) {
    int handled = 0;
    // A queued call runs only when events are processed, so handled is still 0 when the wait
    // begins.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { ++handled; }, Qt::QueuedConnection);
    const auto start = std::chrono::steady_clock::now();
    const double cpuBefore = threadCpuMs();
    WaitWithMessages(200);
    const double cpuMs = threadCpuMs() - cpuBefore;
    const auto waitedMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count();
    EXPECT_EQ(handled, 1);
    // Converting to milliseconds cuts off the fraction, so a measured 199.9 counts as 199.
    EXPECT_GE(waitedMs, 199);
    // A loop that kept asking for events would use close to 200 ms of processor time; a wait that
    // sleeps between events stays far below the limit.
    EXPECT_LT(cpuMs, 50.0);
}

TEST(WaitWithMessages, NoTimeHandlesNothing) {
    int handled = 0;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { ++handled; }, Qt::QueuedConnection);
    WaitWithMessages(0);
    EXPECT_EQ(handled, 0);
    // Shows that the event was still queued and not lost. It also has to run before the test ends,
    // because the lambda refers to the local counter.
    QCoreApplication::processEvents();
    EXPECT_EQ(handled, 1);
}

TEST(ScaleToPage, GivesThousandthsOfThePrintableArea) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(100);
    printer.setPageSize(QPageSize(QSizeF(6, 8), QPageSize::Inch));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Inch);
    // A page of 6 by 8 inches at 100 dots per inch without margins has 600 by 800 dots. The
    // numbers below rest on this, so the test stops here if the printer settles on another size.
    ASSERT_EQ(printer.pageRect(QPrinter::DevicePixel).toRect().size(), QSize(600, 800));

    EXPECT_EQ(ScaleToPageWidth(printer, 1000), 600);
    // 333 * 600 / 1000 is 199.8 and the fraction is dropped. The negative case gives -199 and not
    // -200, so the cut goes toward zero.
    EXPECT_EQ(ScaleToPageWidth(printer, 333), 199);
    EXPECT_EQ(ScaleToPageWidth(printer, -333), -199);
    EXPECT_EQ(ScaleToPageWidth(printer, 0), 0);
    EXPECT_EQ(ScaleToPageHeight(printer, 1000), 800);
    EXPECT_EQ(ScaleToPageHeight(printer, 75), 60);
    EXPECT_EQ(ScaleToPageHeight(printer, 925), 740);
}

} // namespace
} // namespace cantrevo
