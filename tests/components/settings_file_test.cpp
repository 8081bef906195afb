/*
 * Checks how settings are read from and written to an INI file, mostly by comparing the file's
 * exact bytes before and after. A test works in its own temporary folder, seeds the file where
 * needed and then reads or writes through SettingsFile objects on that path. Tables of cases cover
 * the parsing of lines and integers, edits that must leave the other lines alone, and keys or
 * values that must be refused. The later tests make the save itself fail, through permissions,
 * full disks or a path that is no regular file, and expect an error text and the old contents
 * intact.
 */
#include "../named_cases.h"
#include "components/settings_file.h"
#include "components/settings_keys.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace cantrevo {
namespace {

using named_cases::PrintTo;
using test::readFile;
using test::writeFile;

// The temporary folder is removed with its contents when the test ends, so tests share no
// settings. path() only builds a name inside it and creates nothing, which lets a test start from
// a missing file.
class SettingsFileTest : public ::testing::Test {
protected:
    QString path(const QString& name = QStringLiteral("Cantrevo.INI")) const { return dir_.filePath(name); }
    QTemporaryDir dir_;
};

TEST_F(SettingsFileTest, WritesAGeneralSectionWithKeysAsTheyAreSpelt) {
    SettingsFile settings(path());
    ASSERT_TRUE(settings.writeString(SettingsKeys::DefaultWaveDir, QStringLiteral("/home/x/Music")));
    ASSERT_TRUE(settings.writeInteger(SettingsKeys::Delay, 5));
    ASSERT_TRUE(settings.writeString(SettingsKeys::IgnoreRoot, SettingsKeys::IgnoreRootOff));
    // Keys appear in the order they were first written, with their spaces unescaped, and the
    // section header is added by the first write.
    EXPECT_EQ(readFile(path()), "[General]\n"
                                "Default Wave Dir=/home/x/Music\n"
                                "Delay=5\n"
                                "Ignore Root=false\n");
}

// Reading has to work on a const object and leave no trace on disk. A read without a default gives
// an empty string.
TEST_F(SettingsFileTest, AMissingFileGivesTheDefaultsAndIsNotCreatedByReading) {
    const SettingsFile settings(path());
    EXPECT_EQ(settings.readString(SettingsKeys::IgnoreRoot, SettingsKeys::IgnoreRootDefault), "true");
    EXPECT_EQ(settings.readString(SettingsKeys::DefaultWaveDir), "");
    EXPECT_EQ(settings.readInteger(SettingsKeys::Delay, SettingsKeys::DelayDefault), 0);
    EXPECT_EQ(settings.readBytes(SettingsKeys::WindowPlacement, "none"), "none");
    EXPECT_FALSE(QFileInfo::exists(path()));
}

TEST_F(SettingsFileTest, AMissingKeyGivesItsDefault) {
    writeFile(path(), "[General]\nDelay=7\n");
    const SettingsFile settings(path());
    // The default belongs to the call, not to the key: the same missing key gives "False" to one
    // caller and "True" to the other. The Delay line shows that the file itself was found and
    // read.
    EXPECT_EQ(settings.readString(SettingsKeys::ShowHints, SettingsKeys::ShowHintsWindowDefault), "False");
    EXPECT_EQ(settings.readString(SettingsKeys::ShowHints, SettingsKeys::ShowHintsPreferencesDefault),
              "True");
    EXPECT_EQ(settings.readInteger(SettingsKeys::Delay, 0), 7);
}

struct ReadCase {
    const char* name;
    const char* file;
    const char* key;
    const char* expected; // nullptr: the default
};

// WithParamInterface adds the parameter alone. SettingsFileTest already derives from
// ::testing::Test, and TestWithParam would bring in that base a second time.
class SettingsReads : public SettingsFileTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(SettingsReads, FindTheValueOfTheKeyInSectionGeneral) {
    const ReadCase& row = GetParam();
    writeFile(path(), row.file);
    // The marker default keeps a missing key apart from an empty value: "Default Wave Dir=" has to
    // give "", while a key that is not found gives "<default>".
    const QString value =
        SettingsFile(path()).readString(QString::fromUtf8(row.key), QStringLiteral("<default>"));
    EXPECT_EQ(value, row.expected ? QString::fromUtf8(row.expected) : QStringLiteral("<default>"));
}

// A line is split at its first equals sign, so "Mixer=/usr/bin/mix --mode=a" keeps "--mode=a" in
// the value. Blanks around key and value are dropped, and section and key match in any case. The
// first of two equal keys wins. A key counts only below the [General] header, so one above it, or
// in another section, gives the default.
INSTANTIATE_TEST_SUITE_P(
    ProfileText, SettingsReads,
    ::testing::Values(ReadCase{"KeyWithSpaces", "[General]\nDefault Wave Dir=/home/x/My Music\n",
                               "Default Wave Dir", "/home/x/My Music"},
                      ReadCase{"KeyInAnyCase", "[general]\ndefault wave dir=/a\n", "Default Wave Dir", "/a"},
                      ReadCase{"BlanksAroundKeyAndValue", "[General]\n  Delay \t=  12 \n", "Delay", "12"},
                      ReadCase{"ValueHoldingAnEqualsSign", "[General]\nMixer=/usr/bin/mix --mode=a\n",
                               "Mixer", "/usr/bin/mix --mode=a"},
                      ReadCase{"EmptyValue", "[General]\nDefault Wave Dir=\n", "Default Wave Dir", ""},
                      ReadCase{"ValueInUtf8", "[General]\nDefault Wave Dir=/home/zo\xc3\xab/M\xc3\xbasica\n",
                               "Default Wave Dir", "/home/zo\xc3\xab/M\xc3\xbasica"},
                      ReadCase{"WindowsLineEnds", "[General]\r\nDelay=3\r\nMixer=m\r\n", "Delay", "3"},
                      ReadCase{"ByteOrderMark", "\xef\xbb\xbf[General]\nDelay=4\n", "Delay", "4"},
                      ReadCase{"LastLineWithoutLineEnd", "[General]\nDelay=5", "Delay", "5"},
                      ReadCase{"FirstOfTwoEqualKeys", "[General]\nDelay=1\nDelay=2\n", "Delay", "1"},
                      ReadCase{"AfterAnotherSection", "[Other]\nDelay=1\n[General]\nDelay=2\n", "Delay", "2"},
                      ReadCase{"KeyOfAnotherSectionOnly", "[General]\nMixer=m\n[Other]\nDelay=1\n", "Delay",
                               nullptr},
                      ReadCase{"KeyBeforeAnySection", "Delay=1\n[General]\n", "Delay", nullptr},
                      ReadCase{"CommentedOutKey", "[General]\n;Delay=1\n", "Delay", nullptr},
                      ReadCase{"LineWithoutEqualsSign", "[General]\nDelay\n", "Delay", nullptr},
                      ReadCase{"NoGeneralSection", "[Other]\nDelay=1\n", "Delay", nullptr},
                      ReadCase{"EmptyFile", "", "Delay", nullptr}),
    named_cases::CaseName());

struct IntegerCase {
    const char* name;
    const char* text;
    int expected;
};

class SettingsIntegers : public SettingsFileTest, public ::testing::WithParamInterface<IntegerCase> {};

// No row has this value as its number, so getting it back means the text was rejected and not
// parsed.
constexpr int integerDefault = -77;

// The text is placed in the file by hand, since writeInteger would produce decimal text and could
// not make the hexadecimal or malformed rows.
TEST_P(SettingsIntegers, ReadAsDecimalOrHexadecimalOrElseTheDefault) {
    const IntegerCase& row = GetParam();
    writeFile(path(), QByteArray("[General]\nDelay=") + row.text + '\n');
    EXPECT_EQ(SettingsFile(path()).readInteger(SettingsKeys::Delay, integerDefault), row.expected);
}

// Decimal text has the range of a signed int: 2147483647 is accepted and 2147483648 gives the
// default instead of wrapping. Hexadecimal text may fill all 32 bits, so $FFFFFFFF is read as the
// bit pattern of -1, while 0x100000000 needs a 33rd bit and is refused. A prefix without digits, a
// sign after the prefix or letters after the number reject the whole text; "12abc" does not give
// 12.
INSTANTIATE_TEST_SUITE_P(
    Texts, SettingsIntegers,
    ::testing::Values(IntegerCase{"Decimal", "42", 42}, IntegerCase{"Zero", "0", 0},
                      IntegerCase{"NegativeDecimal", "-12", -12}, IntegerCase{"PlusSign", "+3", 3},
                      IntegerCase{"LeadingZeros", "007", 7}, IntegerCase{"LowerCaseHexPrefix", "0x1F", 31},
                      IntegerCase{"UpperCaseHexPrefix", "0XfF", 255}, IntegerCase{"DollarHex", "$ff", 255},
                      IntegerCase{"DollarHexAllBits", "$FFFFFFFF", -1},
                      IntegerCase{"HexColour", "0x00FF8000", 0xFF8000},
                      IntegerCase{"LargestDecimal", "2147483647", 2147483647},
                      IntegerCase{"DecimalTooLarge", "2147483648", integerDefault},
                      IntegerCase{"HexTooLarge", "0x100000000", integerDefault},
                      IntegerCase{"HexPrefixAlone", "0x", integerDefault},
                      IntegerCase{"DollarAlone", "$", integerDefault},
                      IntegerCase{"SignedHex", "0x-1", integerDefault},
                      IntegerCase{"HexWithoutPrefix", "ff", integerDefault},
                      IntegerCase{"TrailingLetters", "12abc", integerDefault},
                      IntegerCase{"DecimalFraction", "1.5", integerDefault},
                      IntegerCase{"Word", "five", integerDefault}, IntegerCase{"Empty", "", integerDefault}),
    named_cases::CaseName());

TEST_F(SettingsFileTest, IntegersAreWrittenAsDecimalText) {
    SettingsFile settings(path());
    ASSERT_TRUE(settings.writeInteger(SettingsKeys::AuditionColour, 0xFF8000));
    ASSERT_TRUE(settings.writeInteger(SettingsKeys::Delay, -1));
    // 0xFF8000 is 255 * 65536 + 128 * 256 = 16744448, so a colour written here is no longer
    // hexadecimal in the file but reads back as the same number.
    EXPECT_EQ(readFile(path()), "[General]\nalColour=16744448\nDelay=-1\n");
    EXPECT_EQ(settings.readInteger(SettingsKeys::AuditionColour, 0), 0xFF8000);
}

struct EditCase {
    const char* name;
    const char* before;
    const char* after; // once "Delay" has been written as 7
};

class SettingsEdits : public SettingsFileTest, public ::testing::WithParamInterface<EditCase> {};

// The whole file is compared, not just the value, so a change to a comment, a line end or another
// section fails the row as well.
TEST_P(SettingsEdits, ChangeOnlyTheLineOfTheKey) {
    const EditCase& row = GetParam();
    writeFile(path(), row.before);
    ASSERT_TRUE(SettingsFile(path()).writeInteger(SettingsKeys::Delay, 7));
    EXPECT_EQ(readFile(path()), QByteArray(row.after));
}

// A replaced line is rewritten in the caller's spelling, so "delay = 2" becomes "Delay=7", while
// the header [general] stays as it was. A new key goes after the last filled line of its section,
// ahead of the blank line that separates the next one. A new section follows a blank line unless
// the file was empty. Added lines take the line ends already in use. The byte in "caf\xe9" is not
// valid UTF-8 and would be lost if the file were decoded and encoded again, so untouched lines
// must be kept as bytes.
INSTANTIATE_TEST_SUITE_P(
    ProfileText, SettingsEdits,
    ::testing::Values(
        EditCase{"ValueReplacedInPlace", "[General]\nA=1\nDelay=2\nB=3\n", "[General]\nA=1\nDelay=7\nB=3\n"},
        EditCase{"KeyOfAnotherCaseReplaced", "[general]\ndelay = 2\n", "[general]\nDelay=7\n"},
        EditCase{"NewKeyAtTheEndOfItsSection", "[General]\nA=1\n\n[Other]\nX=y\n",
                 "[General]\nA=1\nDelay=7\n\n[Other]\nX=y\n"},
        EditCase{"SectionAddedAfterTheOthers", "[Other]\nX=y\n", "[Other]\nX=y\n\n[General]\nDelay=7\n"},
        EditCase{"SectionAddedToAnEmptyFile", "", "[General]\nDelay=7\n"},
        EditCase{"OtherSectionsKeepTheirSameNamedKeys",
                 "[Other]\nDelay=1\n[General]\nDelay=2\n[More]\nDelay=3\n",
                 "[Other]\nDelay=1\n[General]\nDelay=7\n[More]\nDelay=3\n"},
        EditCase{"CommentsAndStrayLinesKept", "; written by hand\n[General]\n;Delay=1\nnonsense\nDelay=2\n",
                 "; written by hand\n[General]\n;Delay=1\nnonsense\nDelay=7\n"},
        EditCase{"WindowsLineEndsKept", "[General]\r\nA=1\r\n", "[General]\r\nA=1\r\nDelay=7\r\n"},
        EditCase{"LineEndAddedToTheLastLine", "[General]\nA=1", "[General]\nA=1\nDelay=7\n"},
        EditCase{"BytesThatAreNotUtf8Kept", "[Other]\nName=caf\xe9\n[General]\nDelay=2\n",
                 "[Other]\nName=caf\xe9\n[General]\nDelay=7\n"},
        EditCase{"ByteOrderMarkKept", "\xef\xbb\xbf[General]\nDelay=2\n",
                 "\xef\xbb\xbf[General]\nDelay=7\n"}),
    named_cases::CaseName());

// The reader exists before the file does and still has to see both writes, so an object must not
// go on answering from contents it loaded earlier.
TEST_F(SettingsFileTest, AWriteIsSeenAtOnceByEveryReader) {
    SettingsFile writer(path());
    const SettingsFile reader(path());
    ASSERT_TRUE(writer.writeString(SettingsKeys::Mixer, QStringLiteral("/usr/bin/first")));
    EXPECT_EQ(reader.readString(SettingsKeys::Mixer), "/usr/bin/first");
    ASSERT_TRUE(writer.writeString(SettingsKeys::Mixer, QStringLiteral("/usr/bin/second")));
    EXPECT_EQ(writer.readString(SettingsKeys::Mixer), "/usr/bin/second");
    EXPECT_EQ(reader.readString(SettingsKeys::Mixer), "/usr/bin/second");
}

// The last write comes from the object that has not itself seen "/b". It must start from the file
// as it is now; saving what it knew after its own first write would drop the Default Output Dir
// line.
TEST_F(SettingsFileTest, AChangeMadeByAnotherWriterMeanwhileIsKept) {
    SettingsFile first(path());
    SettingsFile second(path());
    ASSERT_TRUE(first.writeString(SettingsKeys::DefaultWaveDir, QStringLiteral("/a")));
    ASSERT_TRUE(second.writeString(SettingsKeys::DefaultOutputDir, QStringLiteral("/b")));
    ASSERT_TRUE(first.writeInteger(SettingsKeys::Delay, 3));
    EXPECT_EQ(readFile(path()), "[General]\nDefault Wave Dir=/a\nDefault Output Dir=/b\nDelay=3\n");
}

TEST_F(SettingsFileTest, SeveralKeysAreWrittenAndRemovedInOneGo) {
    writeFile(path(), "[General]\nItem_0=a\nItem_1=b\nItem_2=c\nDelay=2\n");
    SettingsFile settings(path());
    // The first list holds the pairs to set, the second the keys to remove. Item_9 is not in the
    // file, and removing it still counts as success. Delay is in neither list and stays.
    ASSERT_TRUE(settings.writeStrings(
        {{QStringLiteral("Item_0"), QStringLiteral("x")}},
        {QStringLiteral("Item_1"), QStringLiteral("Item_2"), QStringLiteral("Item_9")}));
    EXPECT_EQ(readFile(path()), "[General]\nItem_0=x\nDelay=2\n");
}

TEST_F(SettingsFileTest, BytesRoundTripAsOneLineOfText) {
    SettingsFile settings(path());
    // The length is given because the data holds a zero byte, where a plain C string would end.
    // The line breaks, equals sign and brackets would upset the file if written raw; Base64 turns
    // the 12 bytes into 16 characters on one line.
    const QByteArray placement("\x01\xd9\xd0\xcb\x00\x03\n\r=[]", 12);
    ASSERT_TRUE(settings.writeBytes(SettingsKeys::WindowPlacement, placement));
    EXPECT_EQ(settings.readBytes(SettingsKeys::WindowPlacement), placement);
    EXPECT_EQ(readFile(path()), "[General]\nWindow Placement=" + placement.toBase64() + '\n');
}

// QByteArray::fromBase64 skips invalid characters by default and would return some bytes for this
// text, so the reader has to check the encoding to arrive at the fallback.
TEST_F(SettingsFileTest, BytesThatAreNotBase64GiveTheDefault) {
    writeFile(path(), "[General]\nWindow Placement=not base64!\n");
    EXPECT_EQ(SettingsFile(path()).readBytes(SettingsKeys::WindowPlacement, "fallback"), "fallback");
}

// Neither of the two nested folders exists beforehand, so the write has to make the whole chain,
// not just the last folder.
TEST_F(SettingsFileTest, TheFolderIsMadeByTheFirstWrite) {
    SettingsFile settings(path("config/Cantrevo/Cantrevo.INI"));
    ASSERT_TRUE(settings.writeInteger(SettingsKeys::Delay, 1));
    EXPECT_EQ(readFile(path("config/Cantrevo/Cantrevo.INI")), "[General]\nDelay=1\n");
}

// Written as they are, these would change the meaning of the file. The key "A=B" with value "x"
// would read back as key A with value "B=x", and a key starting with a bracket or semicolon would
// become a section or a comment. The row for the empty key uses a single blank, since blanks
// around a key do not count.
struct RefusedCase {
    const char* name;
    const char* key;
    const char* value;
};

class SettingsRefusals : public SettingsFileTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(SettingsRefusals, LeaveTheFileAsItWasAndSayWhy) {
    const RefusedCase& row = GetParam();
    const QByteArray before = "[General]\nDelay=2\n";
    writeFile(path(), before);
    SettingsFile settings(path());
    EXPECT_FALSE(settings.writeString(QString::fromUtf8(row.key), QString::fromUtf8(row.value)));
    // The rest of the message is left open here; the prefix and the path are what the rows have in
    // common.
    EXPECT_TRUE(settings.errorString().startsWith("Cannot write the settings file " + path()))
        << settings.errorString().toStdString();
    EXPECT_EQ(readFile(path()), before);
}

// A folder name may hold a line break on Linux; written as it is, it would add a key of its own.
INSTANTIATE_TEST_SUITE_P(KeysAndValues, SettingsRefusals,
                         ::testing::Values(RefusedCase{"LineFeedInValue", "Default Wave Dir", "/a\nDelay=60"},
                                           RefusedCase{"CarriageReturnInValue", "Default Wave Dir", "/a\r"},
                                           RefusedCase{"EqualsSignInKey", "A=B", "x"},
                                           RefusedCase{"LineBreakInKey", "A\nB", "x"},
                                           RefusedCase{"KeyOpeningASection", "[Other]", "x"},
                                           RefusedCase{"KeyOpeningAComment", ";A", "x"},
                                           RefusedCase{"EmptyKey", " ", "x"}),
                         named_cases::CaseName());

TEST_F(SettingsFileTest, AnUnwritableFolderIsReportedAndTheOldFileKept) {
    const QByteArray before = "[General]\nDelay=2\n[Other]\nX=y\n";
    writeFile(path(), before);
    // The file is writable for everyone and the folder for no one, so the expected failure comes
    // from the folder: saving needs more than write access to the file itself.
    test::setPermissions(path(), 0666);
    test::setPermissions(dir_.path(), 0555);
    // Permission bits do not hold back a privileged user, so the body runs without privileges. It
    // reports by returning a text, empty for success, which is checked after the permissions are
    // restored.
    const std::string failure = test::runWithoutPrivileges([&]() -> std::string {
        SettingsFile settings(path());
        if (settings.writeInteger(SettingsKeys::Delay, 9))
            return "the write was reported as done";
        if (!settings.errorString().startsWith("Cannot write the settings file " + path()))
            return "unexpected: " + settings.errorString().toStdString();
        return {};
    });
    // The folder must be writable again before the test ends, or its contents could not be
    // removed.
    test::setPermissions(dir_.path(), 0755);
    EXPECT_EQ(failure, "");
    EXPECT_EQ(readFile(path()), before);
    // Hidden files are listed too, so a temporary file left by the failed save would show up here.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("Cantrevo.INI")});
}

TEST_F(SettingsFileTest, AFileThatCannotBeReadIsNeitherReadNorReplaced) {
    const QByteArray before = "[General]\nDelay=2\n[Other]\nX=y\n";
    writeFile(path(), before);
    // The file can be written by its owner but read by no one, while the folder below is open to
    // all. Replacing the file would thus be possible, and the refusal has to come from the failed
    // read. Saving regardless would produce a file with nothing but Delay and lose the [Other]
    // section.
    test::setPermissions(path(), 0200);
    test::setPermissions(dir_.path(), 0777);
    const std::string failure = test::runWithoutPrivileges([&]() -> std::string {
        SettingsFile settings(path());
        // An unreadable file is treated like a missing one when reading: the caller's default
        // comes back.
        if (settings.readInteger(SettingsKeys::Delay, -1) != -1)
            return "an unreadable file gave a value";
        if (settings.writeInteger(SettingsKeys::Delay, 9))
            return "the unreadable file was replaced";
        return {};
    });
    // Read permission has to return before readFile() can compare the contents.
    test::setPermissions(path(), 0644);
    test::setPermissions(dir_.path(), 0755);
    EXPECT_EQ(failure, "");
    EXPECT_EQ(readFile(path()), before);
}

TEST_F(SettingsFileTest, AFullDiskIsReportedAndTheOldFileKept) {
    test::makeFolder(path("small"));
    const QString settingsPath = path("small/Cantrevo.INI");
    // The result is empty when the small file system could not be mounted, which skips the test
    // below. An empty string inside it means success.
    const std::optional<std::string> failure =
        test::runOnSmallFileSystem(path("small"), 64, [&]() -> std::string {
            SettingsFile settings(settingsPath);
            // This write has to succeed first. It shows that the file system accepts small files,
            // so the later failure is due to size, and it provides the old contents to compare
            // with.
            if (!settings.writeString(SettingsKeys::DefaultWaveDir, QStringLiteral("/home/x/Music")))
                return "the first write failed: " + settings.errorString().toStdString();
            const QByteArray before = readFile(settingsPath);
            // 128 * 1024 gives a value of 131072 characters, more than the file system made above
            // can hold.
            const QString huge(qsizetype{128} * 1024, u'x');
            if (settings.writeString(SettingsKeys::Mixer, huge))
                return "a write larger than the disk was reported as done";
            if (readFile(settingsPath) != before)
                return "the old file was damaged";
            // The settings file is the one entry allowed; a partly written temporary file would
            // make it two.
            if (QDir(path("small")).entryList(QDir::Files | QDir::Hidden).size() != 1)
                return "a temporary file was left";
            return {};
        });
    if (!failure)
        GTEST_SKIP() << "no permission to mount a small file system here";
    EXPECT_EQ(*failure, "");
}

// Here the new contents are tiny and the disk has no room left, unlike the test above, where the
// value itself is too large.
TEST_F(SettingsFileTest, AShortWriteOntoAFullDiskIsReportedAndTheOldFileKeptWhole) {
    const QString settingsPath = path("Cantrevo.INI");
    const std::string failure = test::runOnFullDisk(dir_.path(), [&](const std::function<void()>& fill) {
        const QByteArray before = "[General]\nDelay=2\nItem_0=/home/x/set.ALS\n";
        writeFile(settingsPath, before);
        // The old file must be in place before the disk is filled, since there would be no room
        // for it afterwards.
        fill();
        SettingsFile settings(settingsPath);
        if (settings.writeInteger(SettingsKeys::Delay, 9))
            return std::string("the write was reported as done");
        // The message has to go on after the colon: one that ends in ": " carries an empty reason
        // and fails.
        if (!settings.errorString().startsWith("Cannot write the settings file " + settingsPath + ": ") ||
            settings.errorString().endsWith(": "))
            return "said " + settings.errorString().toStdString();
        if (readFile(settingsPath) != before)
            return "the old file is now " + readFile(settingsPath).toStdString();
        // The return type of this lambda is deduced, so all its returns have to be std::string; a
        // bare literal here would not compile.
        return std::string();
    });
    EXPECT_EQ(failure, "");
}

class SettingsFileOfNoFile : public SettingsFileTest, public ::testing::WithParamInterface<test::NotAFile> {};

// The parameter puts something other than a regular file at the path. Opening such a thing can
// block, as a named pipe does until its other end is opened, so the read and the write are timed
// together and must finish within a second.
TEST_P(SettingsFileOfNoFile, GivesTheDefaultsAtOnceAndIsNotReplaced) {
    ASSERT_TRUE(GetParam().make(path()));
    SettingsFile settings(path());
    // Both variables start with values the checks below reject, so a call that did not run cannot
    // pass.
    int delay = 0;
    bool written = true;
    const long long taken = test::millisecondsTaken(
        [&] {
            delay = settings.readInteger(SettingsKeys::Delay, 7);
            written = settings.writeInteger(SettingsKeys::Delay, 9);
        },
        path());
    EXPECT_LT(taken, 1000);
    EXPECT_EQ(delay, 7);
    EXPECT_FALSE(written);
    EXPECT_EQ(settings.errorString(), "Cannot write the settings file " + path() + ": not a regular file");
    // A save that moves a new file over the path would leave a regular file here, even if it then
    // reported failure.
    EXPECT_FALSE(QFileInfo(path()).isFile()) << "replaced by a file";
}

INSTANTIATE_TEST_SUITE_P(Names, SettingsFileOfNoFile, ::testing::ValuesIn(test::notAFiles),
                         named_cases::CaseName());

TEST(SettingsFilePlace, IsCantrevoIniInTheUsersConfigurationFolder) {
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", "/tmp/somewhere/config");
    const QString path = SettingsFile::defaultPath();
    // A null result means the variable was not set, which differs from set but empty, so it is
    // removed again instead of being set to an empty string. The path is checked after this, so
    // the environment is back in place by then.
    if (saved.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", saved);
    EXPECT_EQ(path, "/tmp/somewhere/config/Cantrevo/Cantrevo.INI");
}

} // namespace
} // namespace cantrevo
