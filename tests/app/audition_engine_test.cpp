/*
 * Plays small generated wave files through AuditionEngine and checks what the output device wrote,
 * what the view was told and when a run ends. The fixture joins a player, an output and a second
 * reader for details to the engine, and RecordedView stands in for the window. A test fills the
 * view's lists, sets options, calls play and pumps the event loop until a condition holds. Tests
 * that compare heard bytes call listenPerFile before play, so that selecting an entry also points
 * the sound device at a fresh file. A table at the end checks the buffer size function alone.
 */
#include "../named_cases.h"
#include "../playback/playback_test_support.h"
#include "../qstring_printer.h"
#include "app/audition_engine.h"
#include "app/wave_details.h"
#include "playback/wave_file.h"
#include "playback/wave_out.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace cantrevo {
namespace {

using namespace test;
using named_cases::PrintTo;

// The window as the engine sees it: two lists of paths and a record of what it was told to show.
// Each entry selected for playing gets a device file of its own, so that a test can tell what was
// heard of every file.
class RecordedView : public AuditionView {
public:
    // Read with at(), which throws for a missing key, so the fixture's constructor puts both lists
    // in, empty.
    std::map<WindowList, QStringList> lists;
    std::map<WindowList, int> selected{{WindowList::Passed, -1}, {WindowList::Audition, -1}};
    // An empty optional records that the engine told the view no list is playing any more.
    std::vector<std::optional<WindowList>> playingLists;
    std::vector<QString> messages;
    std::vector<int> progress;
    std::vector<QString> elapsed;
    std::vector<bool> paused;
    std::optional<WaveDetails> details;
    QString heardFolder;
    std::vector<QString> heardFiles;
    // Entries that play on a device of their own, which fails, instead of being heard.
    std::map<QString, std::string> failingDevices;

    int entryCount(WindowList list) const override { return static_cast<int>(lists.at(list).size()); }
    QString entry(WindowList list, int index) const override { return lists.at(list).at(index); }
    int selectedEntry(WindowList list) const override { return selected.at(list); }
    void selectEntry(WindowList list, int index) override {
        selected[list] = index;
        // Clearing the selection, or selecting without listenPerFile, leaves the device as it was;
        // the fixture starts with "null".
        if (index < 0 || heardFolder.isEmpty())
            return;
        // Only an entry that is started opens the device, and with it the file.
        if (const auto failing = failingDevices.find(lists.at(list).at(index));
            failing != failingDevices.end()) {
            // The failing entry adds nothing to heardFiles, so heard() gives the bytes of the
            // other entries without a gap for this one.
            chooseSoundDevice(failing->second);
            return;
        }
        // Numbered by the files so far: heard-0.wav, then heard-1.wav. An entry selected twice
        // gets two files, so a second playing cannot overwrite the first.
        heardFiles.push_back(heardFolder + QStringLiteral("/heard-%1.wav").arg(heardFiles.size()));
        // This works because the engine selects an entry before it opens the output for it. In the
        // other order a file's bytes would land in the device file of the entry before.
        chooseSoundDevice("file:" + heardFiles.back().toStdString());
    }
    void showPlayingList(std::optional<WindowList> list) override { playingLists.push_back(list); }
    void showDetails(const WaveDetails& shown) override { details = shown; }
    void showElapsed(const QString& text) override { elapsed.push_back(text); }
    void showProgress(int percent) override { progress.push_back(percent); }
    void putOutClipLights() override {}
    void showPaused(bool isPaused) override { paused.push_back(isPaused); }
    void checkButtons() override {}
    void reportUnreadable(const QString& path) override { messages.push_back("unreadable " + path); }
    void reportFileNotFound() override { messages.push_back(QStringLiteral("not found")); }
    void reportError(const QString& text) override { messages.push_back("error " + text); }
};

// 8-bit mono 8000 Hz: 1200 bytes play for 150 ms.
constexpr std::size_t shortFileBytes = 1200;

// Holds one engine with all it works on. The tests reach past the engine to the output, the player
// and the view, to see effects the engine does not report itself.
class AuditionEngineTest : public ::testing::Test {
protected:
    AuditionEngineTest() {
        chooseSoundDevice("null");
        player_.setOutput(&output_);
        output_.setDeviceID(MapperId);
        // Position() then counts milliseconds, which the pause test relies on for its tolerance.
        output_.setTimeFormat(tfMillisecond);
        engine_ = std::make_unique<AuditionEngine>(player_, output_, details_, view_);
        view_.lists[WindowList::Audition] = {};
        view_.lists[WindowList::Passed] = {};
    }

    // A file whose bytes tell it apart from the others made with another seed.
    QString makeFile(const QString& name, uint8_t seed, std::size_t bytes = shortFileBytes,
                     const WaveFormatEx& format = pcmFormat(8000, 1, 8)) {
        // The full path is both the list entry and the key of data_, so a test finds the expected
        // bytes with the value returned here.
        const QString path = folder_.filePath(name);
        data_[path] = patternBytes(bytes, seed);
        // EXPECT and not ASSERT, since a fatal assertion can stand only in a function that returns
        // void.
        EXPECT_TRUE(writeWave(path.toStdString(), format, data_[path]));
        return path;
    }
    QString makeBrokenFile(const QString& name) {
        const QString path = folder_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The file exists and opens but holds no wave data, so it leads to the "unreadable" report
        // and not to "not found".
        file.write("not a wave file");
        return path;
    }
    void listenPerFile() {
        // The view reads this folder at each selection, so it must be set before play. It is
        // created here because a device file in a folder that does not exist cannot be opened.
        view_.heardFolder = folder_.filePath(QStringLiteral("heard"));
        ASSERT_TRUE(QDir().mkpath(view_.heardFolder));
    }
    // The run has ended: nothing plays and no next file is waiting.
    bool runEnded() const { return !engine_->Playing() && !engine_->Between() && !output_.IsOpen(); }
    // What the device played of every file it opened, in order.
    std::vector<std::vector<uint8_t>> heard() const {
        std::vector<std::vector<uint8_t>> result;
        // A selected entry whose device was never opened has no file and is left out. The result
        // can therefore be shorter than heardFiles, and its indexes need not match.
        for (const QString& file : view_.heardFiles) {
            if (QFile::exists(file))
                result.push_back(dataOfWrittenWave(file.toStdString()));
        }
        return result;
    }

    // Declared first and so destroyed last: the folder is removed after the player and the output
    // that use files in it are gone.
    QTemporaryDir folder_;
    std::map<QString, std::vector<uint8_t>> data_;
    MMWaveFile player_;
    MMWaveOut output_;
    MMWaveFile details_;
    RecordedView view_;
    // Declared last so that it is destroyed first, while the player, the output and the view it
    // works on still exist.
    std::unique_ptr<AuditionEngine> engine_;
};

TEST_F(AuditionEngineTest, PlaysTheListFromTheSelectedEntryToItsEnd) {
    listenPerFile();
    const QString a = makeFile("a.wav", 1), b = makeFile("b.wav", 2), c = makeFile("c.wav", 3);
    view_.lists[WindowList::Audition] = {a, b, c};
    view_.selected[WindowList::Audition] = 1;
    engine_->play(WindowList::Audition);
    EXPECT_TRUE(engine_->Playing());
    ASSERT_TRUE(pumpUntil([&] { return runEnded(); }));
    // With entry 1 selected the run begins at b, so a is not heard.
    EXPECT_EQ(heard(), (std::vector<std::vector<uint8_t>>{data_[b], data_[c]}));
    // PlayIndex is the entry to play next: 3 is one past the last of three entries, while the
    // selection stays on entry 2, the last one played.
    EXPECT_EQ(engine_->PlayIndex(), 3);
    EXPECT_EQ(view_.selected[WindowList::Audition], 2);
    // The list stays marked as played until Stop.
    ASSERT_FALSE(view_.playingLists.empty());
    EXPECT_EQ(view_.playingLists.back(), WindowList::Audition);
    EXPECT_TRUE(view_.messages.empty());
    EXPECT_EQ(view_.elapsed.back(), QStringLiteral(" 0:00:000"));
    EXPECT_EQ(view_.progress.back(), 0);
    // The gauge ends at 0, so the full bar is looked for among the earlier values.
    EXPECT_NE(std::find(view_.progress.begin(), view_.progress.end(), 100), view_.progress.end());
}

TEST_F(AuditionEngineTest, ThePassedListWithoutASelectionPlaysFromItsFirstEntry) {
    view_.lists[WindowList::Passed] = {makeFile("a.wav", 1), makeFile("b.wav", 2)};
    engine_->play(WindowList::Passed);
    EXPECT_EQ(engine_->ActiveList(), WindowList::Passed);
    EXPECT_EQ(view_.playingLists.front(), WindowList::Passed);
    EXPECT_EQ(view_.selected[WindowList::Passed], 0);
    // No events are pumped before this check: play starts the first file within the call and
    // already counts on to the next entry.
    EXPECT_EQ(engine_->PlayIndex(), 1);
    engine_->stop();
    EXPECT_TRUE(runEnded());
    // Stop takes the mark off the list, while a run that reaches its end leaves it on.
    EXPECT_EQ(view_.playingLists.back(), std::nullopt);
}

TEST_F(AuditionEngineTest, AnEmptyListPlaysNothing) {
    engine_->play(WindowList::Audition);
    EXPECT_FALSE(engine_->Playing());
    // The view hears nothing at all, not even that no list is playing.
    EXPECT_TRUE(view_.playingLists.empty());
}

TEST_F(AuditionEngineTest, AFirstFileThatCannotBeLoadedIsReportedAndNothingStaysMarkedAsPlaying) {
    const QString broken = makeBrokenFile("broken.wav");
    view_.lists[WindowList::Audition] = {broken, makeFile("b.wav", 2)};
    engine_->play(WindowList::Audition);
    EXPECT_EQ(view_.messages, (std::vector<QString>{"unreadable " + broken}));
    // True right after play, without pumping: the failure of the first file ends the run, and
    // b.wav is not left waiting.
    EXPECT_TRUE(runEnded());
    EXPECT_EQ(view_.playingLists.back(), std::nullopt);
}

struct FailingCase {
    const char* name;
    bool notifyInvalid;
    int messages;
};

class FailingEntries : public AuditionEngineTest, public ::testing::WithParamInterface<FailingCase> {};

// The first file plays and both entries after it are broken. With the setting on, the run ends at
// b.wav with one message, so c.wav is not reported. With it off, both are passed over in silence
// until the list is used up.
TEST_P(FailingEntries, EndTheRunSilentlyOrWithOneMessage) {
    listenPerFile();
    const QString a = makeFile("a.wav", 1);
    view_.lists[WindowList::Audition] = {a, makeBrokenFile("b.wav"), makeBrokenFile("c.wav")};
    engine_->setNotifyInvalid(GetParam().notifyInvalid);
    engine_->play(WindowList::Audition);
    ASSERT_TRUE(pumpUntil([&] { return runEnded(); }));
    EXPECT_EQ(static_cast<int>(view_.messages.size()), GetParam().messages);
    EXPECT_EQ(heard(), (std::vector<std::vector<uint8_t>>{data_[a]}));
    if (!GetParam().notifyInvalid) {
        // Running out of entries by passing over broken ones leaves nothing selected; a run whose
        // last file played keeps that file selected.
        EXPECT_EQ(view_.selected[WindowList::Audition], -1);
    }
}

INSTANTIATE_TEST_SUITE_P(NotifyInvalid, FailingEntries,
                         ::testing::Values(FailingCase{"Off", false, 0}, FailingCase{"On", true, 1}),
                         named_cases::CaseName());

TEST_F(AuditionEngineTest, TheNextFileStartsAfterTheDelayWhileCommandsWorkAsWhenIdle) {
    view_.lists[WindowList::Audition] = {makeFile("a.wav", 1), makeFile("b.wav", 2)};
    engine_->setDelaySecs(1);
    engine_->play(WindowList::Audition);
    ASSERT_TRUE(pumpUntil([&] { return engine_->Between(); }));
    // Taken once the pumping has noticed the pause, a little after the delay began. That is why
    // the check below accepts 990 ms for a delay of 1000.
    const auto closed = Clock::now();
    EXPECT_FALSE(engine_->Playing());
    EXPECT_EQ(view_.elapsed.back(), QStringLiteral(" 0:00:000"));
    // The longer time limit leaves room for the whole second of delay.
    ASSERT_TRUE(pumpUntil([&] { return output_.IsOpen(); }, 3000));
    EXPECT_GE(msSince(closed), 990);
    EXPECT_EQ(view_.selected[WindowList::Audition], 1);
}

struct DelayCommandCase {
    const char* name;
    // A plain function pointer, which the lambdas of the table convert to because they capture
    // nothing.
    void (*command)(AuditionEngine&);
};

class CommandsDuringTheDelay : public AuditionEngineTest,
                               public ::testing::WithParamInterface<DelayCommandCase> {};

TEST_P(CommandsDuringTheDelay, StartNoFurtherFile) {
    listenPerFile();
    const QString a = makeFile("a.wav", 1);
    view_.lists[WindowList::Audition] = {a, makeFile("b.wav", 2)};
    engine_->setDelaySecs(1);
    engine_->play(WindowList::Audition);
    ASSERT_TRUE(pumpUntil([&] { return engine_->Between(); }));
    GetParam().command(*engine_);
    // Outlasts the delay of 1000 ms by 300, so a next file still waiting would have started and
    // left its bytes in heard().
    pumpFor(1300);
    EXPECT_TRUE(runEnded());
    EXPECT_EQ(heard(), (std::vector<std::vector<uint8_t>>{data_[a]}));
}

// ClearingTheList only tells the engine and leaves the view's list as it is. b.wav is still there
// to be played, so it is the notice itself that ends the run.
INSTANTIATE_TEST_SUITE_P(
    Commands, CommandsDuringTheDelay,
    ::testing::Values(
        DelayCommandCase{"Stop", [](AuditionEngine& engine) { engine.stop(); }},
        DelayCommandCase{"ResetAllDevices", [](AuditionEngine& engine) { engine.resetAllDevices(); }},
        DelayCommandCase{"ClearingTheList",
                         [](AuditionEngine& engine) { engine.entriesReplaced(WindowList::Audition); }}),
    named_cases::CaseName());

TEST_F(AuditionEngineTest, APlayDuringTheDelayStartsItsOwnRunAndTheOldOneGivesWay) {
    listenPerFile();
    const QString a = makeFile("a.wav", 1), b = makeFile("b.wav", 2), p = makeFile("p.wav", 9);
    view_.lists[WindowList::Audition] = {a, b};
    view_.lists[WindowList::Passed] = {p};
    engine_->setDelaySecs(1);
    engine_->play(WindowList::Audition);
    ASSERT_TRUE(pumpUntil([&] { return engine_->Between(); }));
    engine_->play(WindowList::Passed);
    ASSERT_TRUE(pumpUntil([&] { return runEnded(); }));
    // Long enough for the first run's delay of one second to pass. Had it survived the second
    // play, b would start now and show up in heard().
    pumpFor(1200);
    EXPECT_TRUE(runEnded());
    EXPECT_EQ(heard(), (std::vector<std::vector<uint8_t>>{data_[a], data_[p]}));
}

TEST_F(AuditionEngineTest, RemovingEntriesOfTheListBeingPlayedKeepsTheNextEntry) {
    listenPerFile();
    const QString a = makeFile("a.wav", 1), b = makeFile("b.wav", 2), c = makeFile("c.wav", 3);
    view_.lists[WindowList::Audition] = {a, b, c};
    engine_->setDelaySecs(1);
    engine_->play(WindowList::Audition);
    ASSERT_TRUE(pumpUntil([&] { return engine_->Between(); }));
    // The entry just played goes: the next is still b.
    view_.lists[WindowList::Audition].removeAt(0);
    // The view's list changes first and the engine is told after. After a, the next index is 1;
    // with entry 0 gone, b stands at 0, so the index has to move down by one or c would play and b
    // be lost.
    engine_->entryRemoved(WindowList::Audition, 0);
    // The time covers two delays of a second each and two files of 150 ms.
    ASSERT_TRUE(pumpUntil([&] { return runEnded(); }, 5000));
    EXPECT_EQ(heard(), (std::vector<std::vector<uint8_t>>{data_[a], data_[b], data_[c]}));
}

TEST_F(AuditionEngineTest, SkipEndsTheFileAndTheRunMovesOn) {
    listenPerFile();
    // 40,000 bytes would play for 5 seconds, so the skip comes long before the end and the bytes
    // heard stay fewer than the file's.
    const QString a = makeFile("a.wav", 1, 40'000), b = makeFile("b.wav", 2);
    view_.lists[WindowList::Audition] = {a, b};
    engine_->play(WindowList::Audition);
    ASSERT_TRUE(pumpUntil([&] { return output_.BytesPlayed() > 0; }));
    engine_->skip();
    ASSERT_TRUE(pumpUntil([&] { return runEnded(); }));
    const auto heardFiles = heard();
    ASSERT_EQ(heardFiles.size(), 2u);
    EXPECT_LT(heardFiles[0].size(), data_[a].size());
    EXPECT_EQ(heardFiles[1], data_[b]);
}

TEST_F(AuditionEngineTest, PauseHoldsThePositionAndRestartPlaysOn) {
    view_.lists[WindowList::Audition] = {makeFile("a.wav", 1, 4000)};
    engine_->play(WindowList::Audition);
    ASSERT_TRUE(pumpUntil([&] { return output_.BytesPlayed() > 0; }));
    engine_->setPaused(true);
    const int64_t position = output_.Position();
    pumpFor(200);
    // The file lasts 500 ms, so without the pause the position would move on by about 200 ms here.
    // Up to 10 ms are allowed for what was still under way.
    EXPECT_LE(output_.Position() - position, 10);
    // A paused file still counts as playing, so runEnded() stays false until it is restarted and
    // has finished.
    EXPECT_TRUE(engine_->Playing());
    engine_->setPaused(false);
    ASSERT_TRUE(pumpUntil([&] { return runEnded(); }));
    EXPECT_EQ(view_.paused, (std::vector<bool>{true, false}));
}

TEST_F(AuditionEngineTest, LoopModeRepeatsTheFileUntilSkipped) {
    listenPerFile();
    const QString a = makeFile("a.wav", 1, 800), b = makeFile("b.wav", 2, 800);
    view_.lists[WindowList::Audition] = {a, b};
    engine_->setLoopMode(true);
    engine_->play(WindowList::Audition);
    // Three passes of a 100 ms file, each starting with the gauge at 0.
    ASSERT_TRUE(pumpUntil([&] { return output_.BytesPlayed() >= 3 * 800; }));
    // BytesPlayed counts on across the passes: 2400 bytes are three times the file, and the output
    // has not closed to move on to b.
    EXPECT_TRUE(output_.IsOpen());
    engine_->skip();
    // The number of files is part of the condition because the first file's count is already past
    // 1600. Two passes of b show that loop mode outlives the skip.
    ASSERT_TRUE(pumpUntil([&] { return view_.heardFiles.size() == 2 && output_.BytesPlayed() >= 2 * 800; }));
    EXPECT_TRUE(output_.Looping());
    engine_->stop();
    EXPECT_TRUE(runEnded());
    const auto heardFiles = heard();
    ASSERT_EQ(heardFiles.size(), 2u);
    // The skip lands at no fixed point of a pass, so the length has only a lower bound, and the
    // bytes are compared over the first pass alone.
    EXPECT_GE(heardFiles[0].size(), 3 * data_[a].size());
    EXPECT_TRUE(std::equal(data_[a].begin(), data_[a].end(), heardFiles[0].begin()));
}

TEST_F(AuditionEngineTest, AClickedEntryShowsItsDetailsOrWhyNot) {
    const QString a = makeFile("take.wav", 1);
    engine_->showEntryDetails(a);
    ASSERT_TRUE(view_.details.has_value());
    EXPECT_EQ(view_.details->fileName, QStringLiteral("take.wav"));
    EXPECT_EQ(view_.details->sampleRate, QStringLiteral("8000 Khz"));
    EXPECT_EQ(view_.details->bits, QStringLiteral("8 Bits"));
    EXPECT_EQ(view_.details->mode, QStringLiteral("Mono"));
    EXPECT_EQ(view_.details->lengthBytes, QStringLiteral("1200 Bytes"));
    EXPECT_EQ(view_.details->lengthSamples, QStringLiteral("1200 Samples"));
    // 1200 bytes of 8-bit mono are 1200 samples, and 1200 / 8000 gives 0.15 seconds.
    EXPECT_EQ(view_.details->lengthTime, QStringLiteral("0.15 Seconds"));
    // The details reader lets go of the file once it has been read.
    EXPECT_FALSE(details_.Wave().IsOpen());
    const QString broken = makeBrokenFile("broken.wav");
    engine_->showEntryDetails(folder_.filePath("gone.wav"));
    engine_->showEntryDetails(broken);
    // A missing file is reported without its path, a file that exists but cannot be read with it.
    EXPECT_EQ(view_.messages, (std::vector<QString>{"not found", "unreadable " + broken}));
}

TEST_F(AuditionEngineTest, AClickedEntryWhileAFilePlaysShowsItsDetailsAndLeavesThePlayerAlone) {
    listenPerFile();
    const QString playing = makeFile("playing.wav", 1, 4000);
    // Another format than the file playing, so a mix-up of the two would show. Stereo at 16 bits
    // takes 4 bytes a frame: 8820 / 4 = 2205 frames, which at 22,050 a second last 0.1 seconds.
    const QString clicked = makeFile("clicked.wav", 2, 8820, pcmFormat(22'050, 2, 16));
    view_.lists[WindowList::Audition] = {playing};
    engine_->play(WindowList::Audition);
    ASSERT_TRUE(pumpUntil([&] { return output_.BytesPlayed() > 0; }));
    engine_->showEntryDetails(clicked);
    ASSERT_TRUE(view_.details.has_value());
    EXPECT_EQ(view_.details->fileName, QStringLiteral("clicked.wav"));
    EXPECT_EQ(view_.details->sampleRate, QStringLiteral("22050 Khz"));
    EXPECT_EQ(view_.details->mode, QStringLiteral("Stereo"));
    EXPECT_EQ(view_.details->lengthTime, QStringLiteral("0.1 Seconds"));
    EXPECT_FALSE(details_.Wave().IsOpen());
    // The details come through the reader of their own, so the player still holds the file it was
    // playing.
    EXPECT_EQ(QFileInfo(QString::fromStdString(player_.Wave().FileName())).fileName(), "playing.wav");
    EXPECT_TRUE(output_.IsStarted());
    EXPECT_TRUE(engine_->Playing());
    ASSERT_TRUE(pumpUntil([&] { return runEnded(); }));
    // The file playing was heard whole, as if nobody had clicked.
    EXPECT_EQ(heard(), (std::vector<std::vector<uint8_t>>{data_[playing]}));
    EXPECT_TRUE(view_.messages.empty());
}

TEST_F(AuditionEngineTest, EveryFileStartsWithTheOutputBufferOfItsRateAndBits) {
    // The three files last 100 ms each: 2205 / 22,050, 8820 / 88,200 and 800 / 8000 bytes by bytes
    // a second.
    const QString slow = makeFile("slow.wav", 1, 2205, pcmFormat(22'050, 1, 8));
    const QString cd = makeFile("cd.wav", 2, 8820, pcmFormat(44'100, 1, 16));
    const QString phone = makeFile("phone.wav", 3, 800, pcmFormat(8000, 1, 8));
    view_.lists[WindowList::Audition] = {slow, cd, phone};
    engine_->play(WindowList::Audition);
    // The buffer size each file played with, as the output hands its buffers on.
    std::map<QString, std::set<int32_t>> buffers;
    ASSERT_TRUE(pumpUntil([&] {
        // Sizes are sampled while the output runs, so a value set between files is not put down to
        // the wrong one.
        if (output_.IsStarted())
            buffers[QString::fromStdString(player_.Wave().FileName())].insert(output_.BufferSize());
        return runEnded();
    }));
    // Each set holds one size, so the buffer also stays the same for as long as its file plays.
    EXPECT_EQ(buffers, (std::map<QString, std::set<int32_t>>{{slow, {1024}}, {cd, {6144}}, {phone, {512}}}));
}

struct OutputErrorCase {
    const char* name;
    bool notifyInvalid;
    // Of the three files, the second plays on this device; what is heard of the others.
    const char* device;
    // Indexes into the test's three files, not into the view's heardFiles.
    std::vector<int> heardFiles;
};

// A device that cannot be opened, and one on a full disk, whose writes fail while it plays.
constexpr char deviceThatCannotOpen[] = "file:/nonexistent folder/heard.wav";
// A Linux device that can be opened like a file, so the error comes from writing and not from
// opening.
constexpr char deviceOnAFullDisk[] = "file:/dev/full";

class AnOutputError : public AuditionEngineTest, public ::testing::WithParamInterface<OutputErrorCase> {};

TEST_P(AnOutputError, EndsTheRunWithNotifyInvalidAndIsPassedOverWithout) {
    listenPerFile();
    // The second file lasts 2 seconds and the others 150 ms, so a failing write meets a file that
    // still has much to play.
    const QStringList files = {makeFile("a.wav", 1), makeFile("b.wav", 2, 16'000), makeFile("c.wav", 3)};
    view_.lists[WindowList::Audition] = files;
    view_.failingDevices = {{files[1], GetParam().device}};
    engine_->setNotifyInvalid(GetParam().notifyInvalid);
    engine_->play(WindowList::Audition);
    // The selection must also have reached the second entry, so that an end of the run before the
    // failing device is not taken for the result.
    ASSERT_TRUE(pumpUntil([&] { return runEnded() && view_.selected[WindowList::Audition] >= 1; }));
    // Time enough for a third file of 150 ms to be heard, should the run go on after it was meant
    // to end.
    pumpFor(300);
    EXPECT_TRUE(runEnded());
    std::vector<std::vector<uint8_t>> expected;
    for (const int file : GetParam().heardFiles)
        expected.push_back(data_[files[file]]);
    EXPECT_EQ(heard(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, AnOutputError,
    ::testing::Values(OutputErrorCase{"OpenFailsWithNotifyInvalid", true, deviceThatCannotOpen, {0}},
                      OutputErrorCase{"OpenFailsWithoutNotifyInvalid", false, deviceThatCannotOpen, {0, 2}},
                      OutputErrorCase{"WriteFailsWithNotifyInvalid", true, deviceOnAFullDisk, {0}},
                      OutputErrorCase{"WriteFailsWithoutNotifyInvalid", false, deviceOnAFullDisk, {0, 2}}),
    named_cases::CaseName());

struct BufferCase {
    const char* name;
    int32_t rate;
    int bits;
    int32_t bytes;
};

class OutputBuffer : public ::testing::TestWithParam<BufferCase> {};

// outputBufferBytes needs no engine or device, so the steps are checked directly, including
// formats the playback tests do not use.
TEST_P(OutputBuffer, FollowsTheRateAndTheBits) {
    EXPECT_EQ(outputBufferBytes(GetParam().rate, GetParam().bits), GetParam().bytes);
}

// 96,000 does not fit in 16 bits: less 65,536 it counts as 30,464 and gets a smaller buffer than
// 44,100 does. 64,000 still fits and gets the same 6144 as 44,100. At 24 bits, 48,000 gets 3072,
// half of what 16 bits get at 44,100.
INSTANTIATE_TEST_SUITE_P(Steps, OutputBuffer,
                         ::testing::Values(BufferCase{"CdQuality", 44'100, 16, 6144},
                                           BufferCase{"EightBitAt22050", 22'050, 8, 1024},
                                           BufferCase{"SixteenBitAt11025", 11'025, 16, 1024},
                                           BufferCase{"FourBitAt44100", 44'100, 4, 384},
                                           BufferCase{"OneBitAt8000", 8000, 1, 32},
                                           BufferCase{"RateCountedByItsLow16Bits", 96'000, 16, 4096},
                                           BufferCase{"RateAboveTheStepsTakesTheLastStep", 64'000, 16, 6144},
                                           BufferCase{"TwentyFourBitsUnscaled", 48'000, 24, 3072}),
                         named_cases::CaseName());

} // namespace
} // namespace cantrevo
