#include "../named_cases.h"
#include "audio/pcm_sup.h"
#include "audio/wave.h"
#include "dialog_test_support.h"
#include "dialogs/batch_wave_format.h"
#include "dialogs/conversion_commands.h"
#include "dialogs/sel_wave_format.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

namespace cantrevo {
namespace {

using named_cases::PrintTo;
using test::Asked;
using test::FileDialogScript;
using test::MessageScript;
using test::readFile;
using test::WhenShown;

// What a WAVE file holds, as the program reads it.
struct Facts {
    // The defaults describe no real file, and a default-made value differs from what a conversion
    // is expected to give.
    int channels = 0;
    int bits = 0;
    int rate = 0;
    int samples = 0;

    // Compares the four fields together, so one EXPECT_EQ covers format and length, and a file of
    // the right format that was cut short still fails.
    bool operator==(const Facts&) const = default;
};

// GoogleTest finds this overload through the namespace of Facts and uses it in failure messages,
// which would otherwise show the raw bytes of the struct.
void PrintTo(const Facts& facts, std::ostream* out) {
    *out << facts.channels << "x" << facts.bits << " bits " << facts.rate << " Hz, " << facts.samples
         << " samples";
}

// Loads the file into a fresh MMWave, so the answer comes from the disk and not from a player the
// window may still hold. A mode other than mStereo counts as one channel.
Facts factsOf(const QString& path) {
    MMWave wave;
    wave.setFileName(path.toStdString());
    return {wave.Mode() == mStereo ? 2 : 1, wave.BitLength(), wave.SampleRate(), wave.SampleLength()};
}

// Looks the button up by its object name, which must match the name given in the dialog exactly:
// findChild returns null for an unknown one. QAbstractButton covers push buttons, check boxes and
// radio buttons alike.
void clickNamed(QDialog& dialog, const char* name) {
    test::clickIndicator(dialog.findChild<QAbstractButton*>(QString::fromLatin1(name)));
}

// Picks mono, 8 bits and 22050 Hz in a format dialog.
void pickMono8Bits22050(QDialog& dialog) {
    for (const char* caption : {"Mono", "8 Bits", "22050 Hz"})
        test::clickIndicator(test::buttonCaptioned(dialog, caption));
}

// The frames the converter makes of a 16-bit stereo source at 44100 Hz.
int convertedFrames(int sourceFrames, const Facts& target) {
    // Both headers start zeroed and are then filled by the same helper, so the size calculation
    // gets complete formats whichever target is asked for. The samples field of the target is not
    // read, which is why callers pass 0.
    WaveFormatEx from{};
    WaveFormatEx to{};
    pcmBuildWaveHeader(from, 16, 2, 44100);
    pcmBuildWaveHeader(to, static_cast<uint16_t>(target.bits), static_cast<uint16_t>(target.channels),
                       static_cast<uint32_t>(target.rate));
    // A 16-bit stereo frame takes 4 bytes, so 44100 source frames go in as 176400 bytes. The
    // product is worked out in 64 bits, and dividing the resulting bytes by the target's block
    // size gives frames again.
    return static_cast<int>(pcmConvertedSize(&from, &to, int64_t{sourceFrames} * 4) / to.nBlockAlign);
}

// What a source made by the fixture should become after pickMono8Bits22050. The inner braces name
// the target format and the outer ones the full expected result, including its length.
const Facts mono8Bits22050OneSecond{1, 8, 22050, convertedFrames(44100, {1, 8, 22050, 0})};

// Gives each test a folder and a window of its own, so neither files nor list entries carry over
// from one test to the next.
class ConversionCommands : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }

    // A one-second 16-bit stereo source at 44100 Hz (its 8-bit mono halves fill an even data chunk,
    // which has no pad byte to count).
    QString source(const QString& name) {
        // Makes the parent folder first, so that a name such as "in/drum.wav" works without any
        // preparation in the test.
        QDir().mkpath(QFileInfo(path(name)).absolutePath());
        test::writeWave(path(name), 2, 44100, 16, 1.0);
        return path(name);
    }

    // Hidden files are included so that a leftover temporary file would show up whatever its name.
    // The result is sorted by name, so expected lists have to be written alphabetically and not in
    // the order of conversion.
    QStringList filesIn(const QString& folder) const {
        return QDir(path(folder)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    // Declared before the window, so it is destroyed after it: the files are still there while the
    // window and its player go away.
    QTemporaryDir dir;
    test::WindowStandIn window;
};

// The list has an entry but none is selected, so this checks the selection and not an empty list.
// The last value of an Asked is the help context, here 313, and the save dialog must not have been
// requested at all.
TEST_F(ConversionCommands, ConvertFileWithoutASelectionAsksForOne) {
    window.setEntries(WindowList::Audition, {source("drum.wav")});
    MessageScript messages;
    FileDialogScript files;
    convertSelectedFile(window, WindowList::Audition);
    EXPECT_EQ(messages.questions(),
              (std::vector<Asked>{
                  {MessageKind::Error, "Please Select the File to Convert", MessageButton::OK, 313}}));
    EXPECT_TRUE(files.requests.empty());
}

// The expected text is caught from loading the same file directly, so the test holds whatever
// wording the wave class uses. The failure comes before the save dialog, which is why no file
// request is recorded.
TEST_F(ConversionCommands, AnEntryThatCannotBeLoadedShowsTheWavesOwnError) {
    test::writeFile(path("broken.wav"), "not a wave");
    std::string loadError;
    try {
        MMWave().setFileName(path("broken.wav").toStdString());
    } catch (const EMMWaveError& error) {
        loadError = error.what();
    }
    window.setEntries(WindowList::Passed, {path("broken.wav")});
    window.select(WindowList::Passed, 0);
    MessageScript messages;
    FileDialogScript files;
    convertSelectedFile(window, WindowList::Passed);
    EXPECT_EQ(
        messages.questions(),
        (std::vector<Asked>{{MessageKind::Error, QString::fromStdString(loadError), MessageButton::OK, 0}}));
    EXPECT_TRUE(files.requests.empty());
}

// The list a "Convert File" item reads.
struct FromList {
    const char* name;
    WindowList list;
};

// Runs the same test for both lists, since the command takes the list as an argument and must read
// the selection of that one.
class ConvertFileItem : public ConversionCommands, public ::testing::WithParamInterface<FromList> {};

TEST_P(ConvertFileItem, ConvertsTheSelectedEntryIntoTheChosenFormatAndListsIt) {
    const QString drum = source("in/drum.wav");
    // The wanted entry is the second one, so a command that simply took the first entry would show
    // and convert other.wav and fail the check of the name shown.
    window.setEntries(GetParam().list, {source("in/other.wav"), drum});
    window.select(GetParam().list, 1);
    const QString target = path("out.wav");
    MessageScript messages;
    FileDialogScript files({{target}});
    QString nameShown;
    // The handler has to be in place before the conversion starts, because it is what answers the
    // format dialog. It reads the label's tool tip, which holds the full path, before its click on
    // BitBtn1 confirms the dialog.
    WhenShown<SelWaveFormat> format([&](SelWaveFormat& dialog) {
        nameShown = dialog.findChild<QLabel*>("lFilename")->toolTip();
        pickMono8Bits22050(dialog);
        clickNamed(dialog, "BitBtn1");
    });

    convertSelectedFile(window, GetParam().list);

    ASSERT_EQ(files.requests.size(), 1u);
    EXPECT_EQ(files.requests[0].mode, WaveFileRequest::Mode::Save);
    EXPECT_EQ(files.requests[0].title, "Save Converted File As ...");
    EXPECT_EQ(files.requests[0].fileName, "*.wav");
    EXPECT_EQ(nameShown, drum);
    EXPECT_EQ(factsOf(target), mono8Bits22050OneSecond);
    EXPECT_TRUE(messages.questions().empty());
    EXPECT_TRUE(window.entries(WindowList::Audition).contains(target));
    EXPECT_EQ(window.status[2], "Conversion Completed");
    // Joining the matching log lines also rules out a second start or a missing end, which a plain
    // search for either text would let through.
    EXPECT_EQ(window.log.filter("tool").join(", "), "tool started, tool ended");
    EXPECT_TRUE(window.log.contains("clearTimer"));
    // After the conversion the window's spare player holds the new file, not the source it was
    // made from.
    EXPECT_EQ(QString::fromStdString(window.tempWave().Wave().FileName()), target);
    EXPECT_EQ(filesIn("in"), (QStringList{"drum.wav", "other.wav"}));
}

INSTANTIATE_TEST_SUITE_P(Lists, ConvertFileItem,
                         ::testing::Values(FromList{"OfTheAuditionList", WindowList::Audition},
                                           FromList{"OfThePassedList", WindowList::Passed}),
                         named_cases::CaseName());

// A FileDialogScript without answers behaves as a cancelled dialog. The format handler is there as
// a guard: should that dialog open after all, it is rejected, and shown() reports it.
TEST_F(ConversionCommands, CancellingTheSaveDialogChangesNothing) {
    window.setEntries(WindowList::Audition, {source("drum.wav")});
    window.select(WindowList::Audition, 0);
    FileDialogScript files;
    WhenShown<SelWaveFormat> format([](SelWaveFormat& dialog) { dialog.reject(); });
    convertSelectedFile(window, WindowList::Audition);
    EXPECT_FALSE(format.shown());
    EXPECT_EQ(window.entries(WindowList::Audition), QStringList{path("drum.wav")});
    EXPECT_EQ(filesIn(""), QStringList{"drum.wav"});
}

// Goes one step further than cancelling the save dialog: a target is chosen, then BitBtn2 leaves
// the format dialog. No out.wav may exist afterwards, so the target must not be created before the
// format is confirmed.
TEST_F(ConversionCommands, CancellingTheFormatDialogChangesNothing) {
    window.setEntries(WindowList::Audition, {source("drum.wav")});
    window.select(WindowList::Audition, 0);
    FileDialogScript files({{path("out.wav")}});
    WhenShown<SelWaveFormat> format([](SelWaveFormat& dialog) { clickNamed(dialog, "BitBtn2"); });
    convertSelectedFile(window, WindowList::Audition);
    EXPECT_TRUE(format.shown());
    EXPECT_EQ(window.entries(WindowList::Audition), QStringList{path("drum.wav")});
    EXPECT_EQ(filesIn(""), QStringList{"drum.wav"});
    EXPECT_FALSE(window.log.contains("tool started"));
}

// A target that exists, and the answer to the question that comes first.
struct ExistingTarget {
    const char* name;
    bool isTheSource;
    // None stands for a question closed without choosing a button, and is expected to act like No.
    MessageButton answer;
};

// Covers a target that is another file and a target that is the source itself, because in the
// second case the file being read is also the one to be replaced.
class SingleConversionOntoAnExistingFile : public ConversionCommands,
                                           public ::testing::WithParamInterface<ExistingTarget> {};

TEST_P(SingleConversionOntoAnExistingFile, IsConfirmedFirst) {
    const QString drum = source("drum.wav");
    const QString target = GetParam().isTheSource ? drum : path("out.wav");
    // The old target holds 16 bits at 8000 Hz for a tenth of a second, so it differs from the
    // converted result in bits, rate and length and the two can't be mistaken for each other. When
    // the target is the source, writing it here would destroy the source.
    if (!GetParam().isTheSource)
        test::writeWave(target, 1, 8000, 16, 0.1);
    const QByteArray before = readFile(target);
    window.setEntries(WindowList::Audition, {drum});
    window.select(WindowList::Audition, 0);
    MessageScript messages({GetParam().answer});
    FileDialogScript files({{target}});
    WhenShown<SelWaveFormat> format([](SelWaveFormat& dialog) {
        pickMono8Bits22050(dialog);
        clickNamed(dialog, "BitBtn1");
    });

    convertSelectedFile(window, WindowList::Audition);

    ASSERT_FALSE(messages.questions().empty());
    EXPECT_EQ(messages.questions()[0], (Asked{MessageKind::Warning, target + " Already Exists - Overwrite ?",
                                              MessageButton::Yes | MessageButton::No, 305}));
    EXPECT_EQ(messages.questions().size(), 1u);
    const bool replaced = GetParam().answer == MessageButton::Yes;
    // The overwrite question comes before the format dialog, so a refusal means the format dialog
    // is not shown at all.
    EXPECT_EQ(format.shown(), replaced);
    if (replaced) {
        EXPECT_EQ(factsOf(target), mono8Bits22050OneSecond);
    } else {
        // Compares the raw bytes and not just the format, so a rewrite with the same properties
        // would also be noticed.
        EXPECT_EQ(readFile(target), before);
    }
    // Nothing but the files themselves: the temporary file took the target's name.
    EXPECT_EQ(filesIn("").size(), GetParam().isTheSource ? 1 : 2);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, SingleConversionOntoAnExistingFile,
    ::testing::Values(ExistingTarget{"AnotherFileAnsweredYes", false, MessageButton::Yes},
                      ExistingTarget{"AnotherFileAnsweredNo", false, MessageButton::No},
                      ExistingTarget{"ItsOwnSourceAnsweredYes", true, MessageButton::Yes},
                      ExistingTarget{"ItsOwnSourceAnsweredNo", true, MessageButton::No},
                      ExistingTarget{"AnotherFileQuestionClosed", false, MessageButton::None}),
    named_cases::CaseName());

TEST_F(ConversionCommands, AFailedConversionSaysSoAndLeavesTheTargetAsItWas) {
    // 24-bit PCM loads for its details but converts to nothing.
    test::writeWave(path("deep.wav"), 2, 44100, 24, 0.1);
    // Gives the failed conversion something to lose. The overwrite question is answered Yes below,
    // so the old content survives because the target is replaced after success, not because
    // overwriting was refused.
    test::writeWave(path("out.wav"), 1, 8000, 16, 0.1);
    const QByteArray before = readFile(path("out.wav"));
    window.setEntries(WindowList::Audition, {path("deep.wav")});
    window.select(WindowList::Audition, 0);
    MessageScript messages({MessageButton::Yes});
    FileDialogScript files({{path("out.wav")}});
    WhenShown<SelWaveFormat> format([](SelWaveFormat& dialog) { clickNamed(dialog, "BitBtn1"); });

    convertSelectedFile(window, WindowList::Audition);

    // Stops the test here if the count is wrong, since the next check reads the second question.
    // The first is the overwrite question.
    ASSERT_EQ(messages.questions().size(), 2u);
    EXPECT_EQ(messages.questions()[1],
              (Asked{MessageKind::Error, "Error occurred During Conversion", MessageButton::OK, 300}));
    EXPECT_EQ(readFile(path("out.wav")), before);
    EXPECT_EQ(window.entries(WindowList::Audition), QStringList{path("deep.wav")});
    EXPECT_EQ(window.status[2], "");
    // A failed run must also remove whatever it wrote on the way: just the source and the old
    // target remain.
    EXPECT_EQ(filesIn(""), (QStringList{"deep.wav", "out.wav"}));
}

TEST_F(ConversionCommands, AFileLoadedIntoTheSparePlayerMeanwhileDoesNotReachTheConversion) {
    // Three seconds: the window handles its events after each second converted.
    test::writeWave(path("long.wav"), 2, 44100, 16, 3.0);
    const QString other = source("other.wav");
    window.setEntries(WindowList::Audition, {path("long.wav")});
    window.select(WindowList::Audition, 0);
    FileDialogScript files({{path("out.wav")}});
    bool loadedWhileConverting = false;
    WhenShown<SelWaveFormat> format([&](SelWaveFormat& dialog) {
        pickMono8Bits22050(dialog);
        clickNamed(dialog, "BitBtn1");
        // A click on a list entry loads it into the spare player to show its details.
        QTimer::singleShot(0, window.window(), [&] {
            // Records whether the conversion was running when the timer fired. Without that the
            // test could pass although the other file was loaded too early or too late to disturb
            // anything.
            loadedWhileConverting = window.toolRunning;
            window.tempWave().LoadFromFile(other.toStdString());
        });
    });

    convertSelectedFile(window, WindowList::Audition);

    EXPECT_TRUE(loadedWhileConverting);
    // The length is worked out for one second and tripled, matching the one-second steps of the
    // conversion, instead of being taken from 132300 frames at once. A result made from other.wav
    // would have the length of one second.
    EXPECT_EQ(factsOf(path("out.wav")), (Facts{1, 8, 22050, 3 * convertedFrames(44100, {1, 8, 22050, 0})}));
}

class BatchConversion : public ConversionCommands {
protected:
    // The order drum, bass, snare is not alphabetical, so a batch that sorted its files would fail
    // the check of the log. The out folder is made here so that the question about a missing
    // folder comes up just in the tests that want it.
    void SetUp() override {
        sources = {source("in/drum.wav"), source("in/bass.wav"), source("in/snare.wav")};
        QDir().mkpath(path("out"));
    }

    // Answers the batch dialog: the folder, the boxes ticked, mono, 8 bits and 22050 Hz, Start.
    std::function<void(BatchWaveFormat&)> answer(const QString& folder, bool overwrite = false,
                                                 bool usePrefix = false) {
        // Captures by value, because the returned function runs later, when the dialog appears,
        // and the arguments of this call are gone by then.
        return [=](BatchWaveFormat& dialog) {
            dialog.findChild<QLineEdit*>("deBatConvDir")->setText(folder);
            // A click toggles a check box, so this relies on both boxes being clear when the
            // dialog opens. Leaving a flag false means the box is not touched.
            if (overwrite)
                clickNamed(dialog, "cbBatchOverwrite");
            if (usePrefix)
                clickNamed(dialog, "cbUsePrefix");
            pickMono8Bits22050(dialog);
            clickNamed(dialog, "bbOK");
        };
    }

    QStringList sources;
};

TEST_F(BatchConversion, CancellingTheOpenDialogChangesNothing) {
    window.select(WindowList::Audition, 0);
    FileDialogScript files;
    WhenShown<BatchWaveFormat> batch([](BatchWaveFormat& dialog) { dialog.reject(); });
    runBatchConversion(window);
    ASSERT_EQ(files.requests.size(), 1u);
    EXPECT_EQ(files.requests[0].mode, WaveFileRequest::Mode::Open);
    EXPECT_EQ(files.requests[0].title, "Select Files for Conversion");
    EXPECT_TRUE(files.requests[0].multiSelect);
    EXPECT_FALSE(batch.shown());
    // The selection survives and the log is empty, so the batch clears selections after files have
    // been chosen and not before.
    EXPECT_EQ(window.selectedEntry(WindowList::Audition), 0);
    EXPECT_TRUE(window.log.isEmpty());
}

TEST_F(BatchConversion, ConvertsEveryChosenFileIntoTheFolderInOrder) {
    window.select(WindowList::Audition, 0);
    window.select(WindowList::Passed, 0);
    FileDialogScript files({sources});
    MessageScript messages;
    WhenShown<BatchWaveFormat> batch(answer(path("out")));

    runBatchConversion(window);

    // Compares the whole log, which fixes the order as well: selections are cleared before the
    // tool starts, and a file is added to the list before its completed status is written.
    EXPECT_EQ(
        window.log,
        (QStringList{"clearSelections", "checkButtons", "tool started", "add " + path("out/drum.wav"),
                     "status2 Conversion of " + sources[0] + " completed", "add " + path("out/bass.wav"),
                     "status2 Conversion of " + sources[1] + " completed", "add " + path("out/snare.wav"),
                     "status2 Conversion of " + sources[2] + " completed", "tool ended"}));
    EXPECT_TRUE(messages.questions().empty());
    for (const char* name : {"out/drum.wav", "out/bass.wav", "out/snare.wav"})
        EXPECT_EQ(factsOf(path(name)), mono8Bits22050OneSecond) << name;
    EXPECT_EQ(filesIn("out"), (QStringList{"bass.wav", "drum.wav", "snare.wav"}));
    // An index of -1 means that nothing is selected in that list.
    EXPECT_EQ(window.selectedEntry(WindowList::Audition), -1);
    EXPECT_EQ(window.selectedEntry(WindowList::Passed), -1);
}

// The folder as typed, and the name the drum becomes with the prefix ticked.
struct PrefixedTarget {
    const char* name;
    const char* folder;
    const char* target;
};

class BatchConversionWithPrefix : public BatchConversion,
                                  public ::testing::WithParamInterface<PrefixedTarget> {};

// The folder is passed on as typed, with or without its closing slash. The list entry is compared
// as text, so a doubled slash, as in "out//CVT_drum.wav", would fail here even though it opens the
// same file.
TEST_P(BatchConversionWithPrefix, PutsThePrefixBeforeEachName) {
    FileDialogScript files({{sources[0]}});
    WhenShown<BatchWaveFormat> batch(answer(path(GetParam().folder), false, true));
    runBatchConversion(window);
    EXPECT_EQ(window.entries(WindowList::Audition), QStringList{path(GetParam().target)});
    EXPECT_EQ(factsOf(path("out/CVT_drum.wav")), mono8Bits22050OneSecond);
}

INSTANTIATE_TEST_SUITE_P(Folders, BatchConversionWithPrefix,
                         ::testing::Values(PrefixedTarget{"Folder", "out", "out/CVT_drum.wav"},
                                           PrefixedTarget{"FolderWithClosingSlash", "out/",
                                                          "out/CVT_drum.wav"}),
                         named_cases::CaseName());

// Unlike a single conversion, the batch doesn't ask about an existing target. With the box clear
// it keeps the old file byte for byte, yet lists it in its usual place and reports it as
// completed.
TEST_F(BatchConversion, WithoutOverwriteAnExistingTargetIsKeptAndStillListed) {
    test::writeWave(path("out/bass.wav"), 1, 8000, 16, 0.1);
    const QByteArray before = readFile(path("out/bass.wav"));
    FileDialogScript files({sources});
    MessageScript messages;
    WhenShown<BatchWaveFormat> batch(answer(path("out")));
    runBatchConversion(window);
    EXPECT_EQ(readFile(path("out/bass.wav")), before);
    EXPECT_EQ(window.entries(WindowList::Audition),
              (QStringList{path("out/drum.wav"), path("out/bass.wav"), path("out/snare.wav")}));
    EXPECT_TRUE(window.log.contains("status2 Conversion of " + sources[1] + " completed"));
    EXPECT_TRUE(messages.questions().empty());
}

TEST_F(BatchConversion, WithOverwriteAnExistingTargetIsReplaced) {
    test::writeWave(path("out/bass.wav"), 1, 8000, 16, 0.1);
    FileDialogScript files({sources});
    WhenShown<BatchWaveFormat> batch(answer(path("out"), true));
    runBatchConversion(window);
    EXPECT_EQ(factsOf(path("out/bass.wav")), mono8Bits22050OneSecond);
}

// Here the source and the target of each conversion are one path. The folder must end up with the
// same three names, so no temporary file stays behind, and ticking the box replaces the overwrite
// question.
TEST_F(BatchConversion, IntoTheSourcesOwnFolderWithOverwriteReplacesEachSource) {
    FileDialogScript files({sources});
    MessageScript messages;
    WhenShown<BatchWaveFormat> batch(answer(path("in"), true));
    runBatchConversion(window);
    EXPECT_TRUE(messages.questions().empty());
    for (const QString& converted : sources)
        EXPECT_EQ(factsOf(converted), mono8Bits22050OneSecond) << converted.toStdString();
    EXPECT_EQ(filesIn("in"), (QStringList{"bass.wav", "drum.wav", "snare.wav"}));
}

// Neither "new" nor "new/deeper" exists, so a Yes has to create both levels. It is asked once for
// the batch, not once per file.
TEST_F(BatchConversion, MissingFolderAnsweredYesIsMadeAndFilled) {
    FileDialogScript files({sources});
    MessageScript messages({MessageButton::Yes});
    WhenShown<BatchWaveFormat> batch(answer(path("new/deeper")));
    runBatchConversion(window);
    EXPECT_EQ(messages.questions().size(), 1u);
    EXPECT_EQ(filesIn("new/deeper"), (QStringList{"bass.wav", "drum.wav", "snare.wav"}));
}

// Refusing leaves no trace: the folder is not made, the tool is not started and no further message
// follows the question.
TEST_F(BatchConversion, MissingFolderAnsweredNoEndsTheBatchWithoutAWord) {
    FileDialogScript files({sources});
    MessageScript messages({MessageButton::No});
    WhenShown<BatchWaveFormat> batch(answer(path("new")));
    runBatchConversion(window);
    EXPECT_EQ(messages.questions(),
              (std::vector<Asked>{{MessageKind::Confirmation, "Directory does not exist - Create It ?",
                                   MessageButton::Yes | MessageButton::No, 304}}));
    EXPECT_FALSE(QFileInfo::exists(path("new")));
    EXPECT_FALSE(window.log.contains("tool started"));
    EXPECT_TRUE(window.entries(WindowList::Audition).isEmpty());
}

TEST_F(BatchConversion, FolderThatCannotBeWrittenIsSaidOnceForTheWholeBatch) {
    const test::UnwritableFolder locked(path("locked"));
    // Where such a folder can't be had, the conversions could succeed and the single message would
    // not appear, so the test is skipped instead of failing.
    if (!locked.made())
        GTEST_SKIP() << "no way to make a folder that cannot be written here";
    FileDialogScript files({sources});
    MessageScript messages;
    WhenShown<BatchWaveFormat> batch(answer(path("locked")));
    runBatchConversion(window);
    // Three files were chosen but one message is expected, because the folder is at fault and not
    // a particular file. Files that fail on their own are reported one by one, as the tests below
    // show.
    EXPECT_EQ(messages.questions().size(), 1u);
    EXPECT_TRUE(window.entries(WindowList::Audition).isEmpty());
}

TEST_F(BatchConversion, AFileThatFailsInTheMiddleIsNamedAndTheRestConverted) {
    test::writeFile(path("in/broken.wav"), "not a wave");
    const QStringList chosen{sources[0], path("in/broken.wav"), sources[2]};
    FileDialogScript files({chosen});
    // Handing the window's log to the script writes the messages into it as well, so their place
    // among the other steps can be checked.
    MessageScript messages({}, &window.log);
    WhenShown<BatchWaveFormat> batch(answer(path("out")));

    runBatchConversion(window);

    EXPECT_EQ(
        window.log.mid(3),
        (QStringList{"add " + path("out/drum.wav"), "status2 Conversion of " + chosen[0] + " completed",
                     "status2 Conversion of " + chosen[1] + " completed",
                     "message Error During Conversion !\n(" + chosen[1] + ")", "add " + path("out/snare.wav"),
                     "status2 Conversion of " + chosen[2] + " completed", "tool ended"}));
    EXPECT_EQ(messages.questions()[0].kind, MessageKind::Error);
    EXPECT_EQ(messages.questions()[0].buttons, MessageButton::OK);
    EXPECT_EQ(messages.questions()[0].helpContext, 300);
    EXPECT_EQ(filesIn("out"), (QStringList{"drum.wav", "snare.wav"}));
}

// The two files fail in different ways: the first is no WAVE file at all, the second loads but its
// 24 bits can't be converted. Both must give the same kind of message, and neither may leave a
// file in the folder.
TEST_F(BatchConversion, EveryFailedFileIsNamed) {
    test::writeFile(path("in/a.wav"), "not a wave");
    test::writeWave(path("in/b.wav"), 2, 44100, 24, 0.1);
    const QStringList chosen{path("in/a.wav"), path("in/b.wav")};
    FileDialogScript files({chosen});
    MessageScript messages;
    WhenShown<BatchWaveFormat> batch(answer(path("out")));
    runBatchConversion(window);
    ASSERT_EQ(messages.questions().size(), 2u);
    EXPECT_EQ(messages.questions()[0].text, "Error During Conversion !\n(" + chosen[0] + ")");
    EXPECT_EQ(messages.questions()[1].text, "Error During Conversion !\n(" + chosen[1] + ")");
    EXPECT_TRUE(filesIn("out").isEmpty());
}

TEST_F(BatchConversion, ACloseAskedForMeanwhileEndsItAfterTheCurrentFile) {
    // Asks for the close when the first result is listed. The batch looks at the flag between
    // files, so the drum is finished, bass and snare are not begun, and the tool is still ended
    // properly.
    window.onAdd = [this](const QString&) { window.closeAsked = true; };
    FileDialogScript files({sources});
    WhenShown<BatchWaveFormat> batch(answer(path("out")));
    runBatchConversion(window);
    EXPECT_EQ(filesIn("out"), QStringList{"drum.wav"});
    EXPECT_EQ(window.log.last(), "tool ended");
    EXPECT_FALSE(window.toolRunning);
}

} // namespace
} // namespace cantrevo
