/*
 * Builds small folder trees in a temporary directory and checks which paths a scan returns and in
 * what order. Further tests feed scans into the audition list through UpdateAudList, where texts
 * already listed are skipped, and check the rule that decides whether choosing a folder adds files
 * at all. Expected names are turned into full paths by the fixture, since the scan returns full
 * paths.
 */
#include "../named_cases.h"
#include "app/folder_scan.h"
#include "components/listable_names.h"
#include "list_widgets.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace cantrevo {
namespace {

using named_cases::CaseName;
using named_cases::PrintTo;
using test::TwoLists;

class FolderScan : public ::testing::Test {
protected:
    QString path(const QString& relative) const { return folder_.path() + u'/' + relative; }
    // The content is a single "x", not wave data, so the scan results can depend on names alone.
    void makeFiles(const QStringList& names) const {
        for (const QString& name : names)
            test::writeFile(path(name), "x");
    }
    QStringList inFolder(const QStringList& names) const {
        QStringList result;
        for (const QString& name : names)
            result.append(path(name));
        return result;
    }

    QTemporaryDir folder_;
};

struct NameCase {
    const char* name;
    QStringList files;
    QStringList expected; // in the order the list gets them
};

// FolderScan already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class FolderScanNames : public FolderScan, public ::testing::WithParamInterface<NameCase> {};

TEST_P(FolderScanNames, TakesTheWaveFilesOfTheFolderInNameOrder) {
    makeFiles(GetParam().files);
    EXPECT_EQ(waveFilesOf(folder_.path()), inFolder(GetParam().expected));
}

// Digits are ordered as numbers: take2 and take02b tie on 2 and are settled by what follows, and
// both precede take10. Case is ignored beyond ASCII too: by raw code Ü (U+00DC) would come before
// ä (U+00E4), but as ü (U+00FC) it comes after.
INSTANTIATE_TEST_SUITE_P(
    Rules, FolderScanNames,
    ::testing::Values(
        NameCase{"ExtensionInAnyCase", {"a.wav", "B.Wav", "C.WAV"}, {"a.wav", "B.Wav", "C.WAV"}},
        NameCase{"OtherExtensionsLeftOut", {"d.wave", "e.wav.txt", "f.aiff", "g.wav"}, {"g.wav"}},
        NameCase{"HiddenNamesLeftOut", {".x.wav", ".wav", "y.wav"}, {"y.wav"}},
        NameCase{"NamesOfThreeCharactersOrFewerLeftOut", {"ab", "wav", "x.wa", "a.wav"}, {"a.wav"}},
        NameCase{"ExtensionFromTheLastDot", {"take.one.wav", "take.wav.mp3"}, {"take.one.wav"}},
        NameCase{"ColonAndBackslashAreOrdinaryCharacters",
                 {"C:\\x.wav", "a\\b.wav", "c:d.WAV"},
                 {"a\\b.wav", "C:\\x.wav", "c:d.WAV"}},
        NameCase{"CaseIgnoredInTheOrder",
                 {"b.wav", "A.wav", "c.WAV", "B2.wav"},
                 {"A.wav", "b.wav", "B2.wav", "c.WAV"}},
        NameCase{"NumbersOrderedByValue",
                 {"take10.wav", "take2.wav", "Take1.wav", "take02b.wav"},
                 {"Take1.wav", "take2.wav", "take02b.wav", "take10.wav"}},
        NameCase{"NonAsciiLettersAfterAsciiAsInTheTree",
                 {"Überschlag.wav", "ähm.wav", "zebra.wav"},
                 {"zebra.wav", "ähm.wav", "Überschlag.wav"}},
        NameCase{"EmptyFolderGivesNothing", {}, {}}),
    CaseName());

TEST_F(FolderScan, LeavesOutFoldersAndWhatTheyHold) {
    // A folder whose own name ends in .wav must not pass as a file.
    test::makeFolder(path("loops.wav"));
    test::writeFile(path("sub/deep.wav"), "x");
    makeFiles({"top.wav"});
    EXPECT_EQ(waveFilesOf(folder_.path()), inFolder({"top.wav"}));
}

TEST_F(FolderScan, TakesLinksToFilesButNotLinksToFolders) {
    makeFiles({"real.wav"});
    test::makeFolder(path("dir"));
    ASSERT_TRUE(QFile::link(path("real.wav"), path("link.wav")));
    ASSERT_TRUE(QFile::link(path("dir"), path("dirlink.wav")));
    // A link is listed under its own name, not its target's, so both link.wav and real.wav appear.
    EXPECT_EQ(waveFilesOf(folder_.path()), inFolder({"link.wav", "real.wav"}));
}

TEST_F(FolderScan, JoinsAFolderEndingInASlashWithoutDoublingIt) {
    makeFiles({"a.wav"});
    EXPECT_EQ(waveFilesOf(folder_.path() + u'/'), inFolder({"a.wav"}));
}

TEST_F(FolderScan, FolderThatCannotBeReadGivesNothing) {
    EXPECT_TRUE(waveFilesOf(path("missing")).isEmpty());
}

// List files hold one entry per line, so a path with a line break would read back as two entries.
// The break is in the folder name while a.wav and b.wav are fine, so the whole path is what
// counts. Both files are counted as refused.
TEST_F(FolderScan, AFolderWithALineBreakInItsNameRefusesEachOfItsWaveFiles) {
    test::writeFile(path("two\nlines/a.wav"), "x");
    test::writeFile(path("two\nlines/b.wav"), "x");
    RefusedNames refused;
    EXPECT_TRUE(waveFilesOf(path("two\nlines"), &refused).isEmpty());
    EXPECT_EQ(refused.count(), 2);
    EXPECT_TRUE(refused.message().contains(QStringLiteral("line break")));
    EXPECT_TRUE(refused.message().contains(path("two\nlines")));
}

TEST(FolderScanRoot, TheDesktopListsTheRootFolder) {
    // Whatever the root holds, both name it as "/" followed by the name.
    EXPECT_EQ(waveFilesOf(QString()), waveFilesOf(QStringLiteral("/")));
    for (const QString& entry : waveFilesOf(QString()))
        EXPECT_FALSE(entry.startsWith(QLatin1String("//"))) << entry.toStdString();
}

TEST_F(FolderScan, ChoosingTheSameFolderTwiceAddsNothingTheSecondTime) {
    makeFiles({"a.wav", "b.wav"});
    TwoLists two;
    EXPECT_EQ(UpdateAudList(two.lists.audition(), folder_.path()), 2);
    // The return value is the number of rows added, not of files found, so the second scan of the
    // same two files gives 0.
    EXPECT_EQ(UpdateAudList(two.lists.audition(), folder_.path()), 0);
    EXPECT_EQ(TwoLists::entries(*two.audlist), inFolder({"a.wav", "b.wav"}));
}

// two/a.wav is listed beforehand and keeps its place at the front; scanning "two" later adds only
// two/z.wav. The two files called z.wav both stay because their full paths differ.
TEST_F(FolderScan, AnotherFolderAppendsItsFilesAfterTheFirstFoldersAndNeverEmptiesTheList) {
    makeFiles({"one/z.wav", "two/a.wav", "two/z.wav"});
    TwoLists two;
    two.lists.addToAuditionList(path("two/a.wav"));
    UpdateAudList(two.lists.audition(), path("one"));
    UpdateAudList(two.lists.audition(), path("two"));
    EXPECT_EQ(TwoLists::entries(*two.audlist), inFolder({"two/a.wav", "one/z.wav", "two/z.wav"}));
}

struct ChoiceCase {
    const char* name;
    const char* directory;
    bool ignoreRoot;
    bool driveTop;
    bool adds;
};

class FolderChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(FolderChoice, AddsFilesUnlessIgnoringTheRoot) {
    EXPECT_EQ(folderChoiceAddsFiles(QString::fromUtf8(GetParam().directory), GetParam().ignoreRoot,
                                    GetParam().driveTop),
              GetParam().adds);
}

// With ignoreRoot set, a choice adds nothing if it is "/", the empty desktop path or the top of a
// drive; DesktopIgnored shows that the empty path needs no driveTop. "/mn" guards against judging
// a root by its short length. Without ignoreRoot the same choices add files.
INSTANTIATE_TEST_SUITE_P(
    Folders, FolderChoice,
    ::testing::Values(ChoiceCase{"RootIgnored", "/", true, true, false},
                      ChoiceCase{"DesktopIgnored", "", true, false, false},
                      ChoiceCase{"ShortFolderIsNoRoot", "/mn", true, false, true},
                      ChoiceCase{"HomeFolderAdds", "/home/me", true, false, true},
                      ChoiceCase{"TopOfAnotherDriveIgnored", "/media/me/stick", true, true, false},
                      ChoiceCase{"RootAddsWhenNotIgnored", "/", false, true, true},
                      ChoiceCase{"DriveTopAddsWhenNotIgnored", "/media/me/stick", false, true, true},
                      ChoiceCase{"DesktopAddsWhenNotIgnored", "", false, false, true}),
    CaseName());

} // namespace
} // namespace cantrevo
