/*
 * Checks the text format of list files, first as pure conversions between bytes and entries, then
 * through real files. Reading accepts several line endings, while writing ends lines with CR LF.
 * The disk tests make opening, creating or writing fail and check the exception raised; where a
 * save fails, the previous file must survive unchanged. A last group maps file names to list
 * kinds.
 */
#include "../named_cases.h"
#include "app/list_file.h"
#include "components/file_helpers.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace cantrevo {
namespace {

using named_cases::CaseName;
using named_cases::PrintTo;

struct ReadCase {
    const char* name;
    QByteArray bytes;
    QStringList entries;
};

class ListFileRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ListFileRead, GivesOneEntryPerLine) {
    EXPECT_EQ(parseListText(GetParam().bytes), GetParam().entries);
}

// CR LF counts as one line end, a lone CR or LF as one each: "\r\r\n" is CR then CR LF and leaves
// one empty entry between. The cases with a NUL pass an explicit length, because QByteArray would
// otherwise stop at the NUL itself. A line of 4096 bytes is kept; one of 4097 vanishes entirely,
// without leaving an empty entry.
INSTANTIATE_TEST_SUITE_P(
    Bytes, ListFileRead,
    ::testing::Values(
        ReadCase{"CrLfEndedLines", "/a.wav\r\n/b.wav\r\n", {"/a.wav", "/b.wav"}},
        ReadCase{"LfEndedLines", "/a.wav\n/b.wav\n", {"/a.wav", "/b.wav"}},
        ReadCase{"CrEndedLines", "/a.wav\r/b.wav\r", {"/a.wav", "/b.wav"}},
        ReadCase{
            "MixedLineEnds", "/a.wav\r\n/b.wav\n/c.wav\r/d.wav", {"/a.wav", "/b.wav", "/c.wav", "/d.wav"}},
        ReadCase{"LastLineWithoutEnd", "/a.wav\r\n/b.wav", {"/a.wav", "/b.wav"}},
        ReadCase{"EmptyLinesAreEntries", "/a.wav\r\n\r\n\n/b.wav\r\n", {"/a.wav", "", "", "/b.wav"}},
        ReadCase{"CrCrLfIsAnEmptyLineBetween", "/a.wav\r\r\n/b.wav", {"/a.wav", "", "/b.wav"}},
        ReadCase{"LfCrIsTwoLineEnds", "/a.wav\n\r/b.wav", {"/a.wav", "", "/b.wav"}},
        ReadCase{"StopsAtTheFirstNul", QByteArray("/a.wav\r\n/b\0.wav\r\n/c.wav\r\n", 24), {"/a.wav", "/b"}},
        ReadCase{"NulAtTheStartGivesNothing", QByteArray("\0/a.wav\r\n", 9), {}},
        ReadCase{"EmptyFileGivesNothing", "", {}}, ReadCase{"OneLineEndGivesOneEmptyEntry", "\r\n", {""}},
        ReadCase{"SpacesAndTabsKept", " /a b.wav\t\r\n", {" /a b.wav\t"}},
        ReadCase{"Utf8Paths",
                 "/M\xc3\xbcsik/\xc3\xa4h.wav\r\n/\xe6\x97\xa5.wav\r\n",
                 {"/Müsik/äh.wav", "/日.wav"}},
        ReadCase{
            "ColonsAndBackslashesKept", "C:\\A.WAV\r\n/x/a:b\\c.wav\r\n", {"C:\\A.WAV", "/x/a:b\\c.wav"}},
        ReadCase{"ALineAsLongAsAPathCanBeIsKept",
                 "/a.wav\r\n" + QByteArray(4096, 'p') + "\r\n",
                 {"/a.wav", QString(4096, u'p')}},
        ReadCase{"LinesLongerThanAPathAreSkipped",
                 "/a.wav\r\n" + QByteArray(4097, 'p') + "\r\n/b.wav\r\n" + QByteArray(10 << 20, 'q'),
                 {"/a.wav", "/b.wav"}}),
    CaseName());

struct WriteCase {
    const char* name;
    QStringList entries;
    QByteArray bytes;
};

class ListFileWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(ListFileWrite, EndsEveryLineWithCrLf) {
    EXPECT_EQ(listFileBytes(GetParam().entries), GetParam().bytes);
}

// The line end after the last entry must not read back as one more entry. An entry list with empty
// first and last texts writes three line ends and must return exactly three entries.
TEST_P(ListFileWrite, ReadsBackTheSameEntries) {
    EXPECT_EQ(parseListText(listFileBytes(GetParam().entries)), GetParam().entries);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, ListFileWrite,
    ::testing::Values(WriteCase{"OneEntry", {"/a.wav"}, "/a.wav\r\n"},
                      WriteCase{"SeveralEntriesInOrder", {"/b.wav", "/a.wav"}, "/b.wav\r\n/a.wav\r\n"},
                      WriteCase{"EmptyEntriesKept", {"", "/a.wav", ""}, "\r\n/a.wav\r\n\r\n"},
                      WriteCase{"Utf8Bytes", {"/äh.wav"}, "/\xc3\xa4h.wav\r\n"},
                      WriteCase{"DuplicatesKept", {"/a.wav", "/a.wav"}, "/a.wav\r\n/a.wav\r\n"}),
    CaseName());

class ListFileOnDisk : public ::testing::Test {
protected:
    QString path(const QString& name) const { return folder_.path() + u'/' + name; }

    QTemporaryDir folder_;
};

TEST_F(ListFileOnDisk, WritesAndReadsAFile) {
    writeListFile(path("list.ALS"), {"/a.wav", "/b.wav"});
    EXPECT_EQ(test::readFile(path("list.ALS")), QByteArray("/a.wav\r\n/b.wav\r\n"));
    EXPECT_EQ(readListFile(path("list.ALS")), (QStringList{"/a.wav", "/b.wav"}));
}

// The new content is shorter than the old, so an overwrite in place without truncation would leave
// old bytes behind it.
TEST_F(ListFileOnDisk, ReplacesAnExistingFileWhole) {
    test::writeFile(path("list.ALS"), "/a much longer old line.wav\r\n/more.wav\r\n");
    writeListFile(path("list.ALS"), {"/n.wav"});
    EXPECT_EQ(test::readFile(path("list.ALS")), QByteArray("/n.wav\r\n"));
}

TEST_F(ListFileOnDisk, ReadingAMissingFileRaisesCannotOpen) {
    try {
        readListFile(path("missing.ALS"));
        // FAIL returns from the test when no exception comes; an exception of another type is not
        // caught here and fails the test as well.
        FAIL() << "no error";
    } catch (const EFOpenError& error) {
        EXPECT_EQ(QString::fromUtf8(error.what()), "Cannot open file " + path("missing.ALS"));
    }
}

TEST_F(ListFileOnDisk, ReadingAFolderRaisesAnError) {
    test::makeFolder(path("folder.ALS"));
    // EXPECT_THROW also accepts types derived from EFileError, so the test does not fix which
    // error a folder gives.
    EXPECT_THROW(readListFile(path("folder.ALS")), EFileError);
}

TEST_F(ListFileOnDisk, FileThatCannotBeCreatedRaisesCannotCreateAndKeepsTheOldFile) {
    test::writeFile(path("ro/list.ALS"), "/old.wav\r\n");
    // Mode 0555 forbids creating entries in the folder. Root ignores permission bits, which is why
    // the write runs without privileges.
    test::setPermissions(path("ro"), 0555);
    const QString target = path("ro/list.ALS");
    const std::string failure = test::runWithoutPrivileges([&]() -> std::string {
        try {
            writeListFile(target, {"/new.wav"});
            return "no error";
        } catch (const EFCreateError& error) {
            // An empty string stands for success, so a mismatch reaches the EXPECT_EQ below with
            // the actual message.
            return QString::fromUtf8(error.what()) == "Cannot create file " + target ? "" : error.what();
        }
    });
    // Write permission has to come back, or the temporary directory could not delete the file
    // inside this folder.
    test::setPermissions(path("ro"), 0755);
    EXPECT_EQ(failure, "");
    EXPECT_EQ(test::readFile(target), QByteArray("/old.wav\r\n"));
}

TEST_F(ListFileOnDisk, WriteThatRunsOutOfSpaceRaisesAndKeepsTheOldFileWhole) {
    const QByteArray old = "/old.wav\r\n";
    test::writeFile(path("list.ALS"), old);
    QStringList entries;
    // Each line takes at least 25 bytes with its CR LF, so 2000 of them come to over 50,000 bytes,
    // far beyond the 4096 allowed.
    for (int i = 0; i < 2000; ++i)
        entries.append(QStringLiteral("/some/folder/take %1.wav").arg(i));
    {
        // The limit object lives only in this block, so the checks after it run once it is
        // destroyed.
        const test::FileSizeLimit limit(4096);
        EXPECT_THROW(writeListFile(path("list.ALS"), entries), EFWriteError);
    }
    EXPECT_EQ(test::readFile(path("list.ALS")), old);
    // Nothing but the old file may remain, so a partly written helper file left in the folder
    // would fail here.
    EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files), QStringList{"list.ALS"});
}

// Saving onto a file system with no room left, for a list that fits the write buffer and one that
// does not.
struct FullDiskCase {
    const char* name;
    int entries;
};

class ListFileOnFullDisk : public ListFileOnDisk, public ::testing::WithParamInterface<FullDiskCase> {};

TEST_P(ListFileOnFullDisk, RaisesWithTheReasonAndKeepsTheOldFileWhole) {
    const QString list = path("old.ALS");
    const QByteArray old = "/old/take one.wav\r\n/old/take two.wav\r\n/x.wav\r\n";
    QStringList entries;
    for (int i = 0; i < GetParam().entries; ++i)
        entries.append(QStringLiteral("/some/folder/new take %1.wav").arg(i));
    const std::string failure = test::runOnFullDisk(folder_.path(), [&](const std::function<void()>& fill) {
        // The old file is written before fill uses up the space; the other way round there would
        // be no room for it.
        test::writeFile(list, old);
        fill();
        try {
            writeListFile(list, entries);
            return std::string("no error");
        } catch (const EFWriteError& error) {
            const QString message = QString::fromUtf8(error.what());
            // The message must end with a reason in brackets; an empty "()" is rejected.
            if (!message.startsWith("Cannot write file " + list + " (") || message.endsWith("()"))
                return "said " + message.toStdString();
        } catch (const EFileError& error) {
            return std::string("said ") + error.what();
        }
        if (test::readFile(list) != old)
            return "the old file is now " + test::readFile(list).left(60).toStdString();
        // Hidden files are included so that a leftover with a leading dot is noticed too. A file
        // named "filler" is tolerated; entryList sorts by name, which puts it before old.ALS.
        const QStringList left = QDir(folder_.path()).entryList(QDir::Files | QDir::Hidden);
        if (left != QStringList{"old.ALS"} && left != (QStringList{"filler", "old.ALS"}))
            return "left " + left.join(", ").toStdString();
        return std::string();
    });
    EXPECT_EQ(failure, "");
}

INSTANTIATE_TEST_SUITE_P(Lists, ListFileOnFullDisk,
                         ::testing::Values(FullDiskCase{"TwoEntries", 2},
                                           FullDiskCase{"ThousandsOfEntries", 5000}),
                         CaseName());

class ListFileOfNoFile : public ListFileOnDisk, public ::testing::WithParamInterface<test::NotAFile> {};

// The path exists but is no regular file. A read that waited for data on it would exceed the 1000
// ms, so the check must come before any blocking read, with the same message as for a missing
// file.
TEST_P(ListFileOfNoFile, IsRefusedAtOnce) {
    const QString list = path("list.ALS");
    ASSERT_TRUE(GetParam().make(list));
    std::string message;
    const long long taken = test::millisecondsTaken(
        [&] { message = test::messageOf<EFOpenError>([&] { readListFile(list); }); }, list);
    EXPECT_LT(taken, 1000);
    EXPECT_EQ(message, "Cannot open file " + list.toStdString());
}

INSTANTIATE_TEST_SUITE_P(Names, ListFileOfNoFile, ::testing::ValuesIn(test::notAFiles), CaseName());

struct KindCase {
    const char* name;
    const char* fileName;
    ListFileKind kind;
};

class ListFileKindTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(ListFileKindTest, FollowsTheExtensionCaseCounting) {
    EXPECT_EQ(listFileKindOf(QString::fromUtf8(GetParam().fileName)), GetParam().kind);
}

// Only the upper-case extensions .ALS and .PLS count. In "/home/x.ALS/list" the dot belongs to the
// folder, and "set.ALS.bak" ends in .bak, so both give Unknown.
INSTANTIATE_TEST_SUITE_P(
    Names, ListFileKindTest,
    ::testing::Values(KindCase{"WindowList", "/home/me/set.ALS", ListFileKind::Audition},
                      KindCase{"PassedList", "/home/me/kept.PLS", ListFileKind::Passed},
                      KindCase{"LowerCaseExtensionRefused", "/home/me/mine.als", ListFileKind::Unknown},
                      KindCase{"MixedCaseExtensionRefused", "/home/me/mine.Pls", ListFileKind::Unknown},
                      KindCase{"ExtensionOfTheFolderDoesNotCount", "/home/x.ALS/list", ListFileKind::Unknown},
                      KindCase{"OnlyTheLastExtensionCounts", "/home/me/set.ALS.bak", ListFileKind::Unknown},
                      KindCase{"NoExtension", "/home/me/set", ListFileKind::Unknown}),
    CaseName());

} // namespace
} // namespace cantrevo
