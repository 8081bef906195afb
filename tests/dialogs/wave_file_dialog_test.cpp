/*
 * Exercises the wave file dialog and its preview pane by driving real Qt widgets with key presses
 * and mouse clicks. Each test that needs a file writes a small wave into a temporary folder, then
 * hands its path to the pane or picks it in the dialog. Results are read back through the
 * accessors and through child widgets found by object name, so those names are part of what the
 * tests depend on. Tests of the modal run register a callback before the call, because the call
 * returns its list once the dialog has closed.
 */
#include "dialog_test_support.h"
#include "dialogs/wave_file_dialog.h"
#include "dialogs/wave_preview.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace cantrevo {
namespace {

using test::WhenShown;

// The name must belong to a QLabel below the pane, since the lookup result is dereferenced without
// a check.
QString labelText(const QWidget& pane, const char* name) {
    return pane.findChild<QLabel*>(QString::fromLatin1(name))->text();
}

QPushButton* playButton(const WavePreview& pane) {
    return pane.findChild<QPushButton*>("bbPlay");
}

TEST(WaveFileDialog, OpensWaveFilesOneOrManyAndSavesWithoutAskingItself) {
    const WaveFileDialog open({WaveFileRequest::Mode::Open, "Select Files for Conversion", {}, true});
    EXPECT_EQ(open.windowTitle(), "Select Files for Conversion");
    EXPECT_EQ(open.acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(open.fileMode(), QFileDialog::ExistingFiles);
    EXPECT_EQ(open.nameFilters(), QStringList{"Wave-Files (*.wav)"});

    const WaveFileDialog single({WaveFileRequest::Mode::Open, "Open", {}, false});
    EXPECT_EQ(single.fileMode(), QFileDialog::ExistingFile);

    const WaveFileDialog save({WaveFileRequest::Mode::Save, "Save Selected File as ..", "take.wav", false});
    EXPECT_EQ(save.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_TRUE(save.testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(save.defaultSuffix(), "wav");
}

TEST(WaveFileDialog, ChosenFileIsReturnedAndTheNextDialogOpensInItsFolder) {
    QTemporaryDir dir;
    test::writeWave(dir.filePath("take.wav"), 1, 8000, 8, 0.05);
    // Declared outside the block because the second callback fills it while the dialog is open,
    // and it is compared after the dialog has gone.
    QString openedIn;
    {
        // The inner block ends this callback's lifetime before the cancelling one is registered,
        // so the two runs don't share a callback.
        WhenShown<WaveFileDialog> choose([&](WaveFileDialog& dialog) {
            dialog.setDirectory(dir.path());
            auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
            name->setText("take.wav");
            QTest::keyClick(name, Qt::Key_Return);
        });
        EXPECT_EQ(runWaveFileDialog(nullptr, {WaveFileRequest::Mode::Open, "Open", {}, false}),
                  QStringList{dir.filePath("take.wav")});
    }
    // Nothing sets a folder here, so the directory read can only come from what the first run left
    // behind.
    WhenShown<WaveFileDialog> cancel([&](WaveFileDialog& dialog) {
        openedIn = dialog.directory().absolutePath();
        dialog.reject();
    });
    EXPECT_EQ(runWaveFileDialog(nullptr, {WaveFileRequest::Mode::Open, "Open", {}, false}), QStringList());
    EXPECT_EQ(openedIn, dir.path());
}

TEST(WaveFileDialog, HookAnswersInTheDialogsPlace) {
    test::FileDialogScript files({QStringList{"/music/a.wav", "/music/b.wav"}});
    // Should a dialog appear after all, it is rejected, so the test fails on its expectations
    // instead of waiting for input.
    WhenShown<WaveFileDialog> dialog([](WaveFileDialog& shown) { shown.reject(); });
    EXPECT_EQ(runWaveFileDialog(nullptr, {WaveFileRequest::Mode::Open, "Open", {}, true}),
              (QStringList{"/music/a.wav", "/music/b.wav"}));
    EXPECT_FALSE(dialog.shown());
    EXPECT_EQ(files.requests.size(), 1u);
}

TEST(WaveFileDialog, TheFileClickedInTheListIsPreviewed) {
    QTemporaryDir dir;
    test::writeWave(dir.filePath("take.wav"), 2, 22050, 16, 1.5);
    WaveFileDialog dialog({WaveFileRequest::Mode::Open, "Open", {}, false});
    dialog.setDirectory(dir.path());
    dialog.show();
    auto* list = dialog.findChild<QListView*>("listView");
    ASSERT_NE(list, nullptr);
    // The folder is read in the background; the row shows once it has been.
    QModelIndex row;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QModelIndex root = list->rootIndex();
        for (int i = 0; i < list->model()->rowCount(root); ++i) {
            if (list->model()->index(i, 0, root).data().toString() == "take.wav")
                row = list->model()->index(i, 0, root);
        }
        return row.isValid();
    }));
    // Item views take mouse input on their viewport, and visualRect() gives coordinates relative
    // to it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(row).center());
    EXPECT_EQ(dialog.preview()->fileShown(), dir.filePath("take.wav"));
    EXPECT_EQ(labelText(*dialog.preview(), "lSampleRate"), "22050 Hz");
}

// Members are destroyed in reverse order, so the pane is gone before the folder holding its file
// is removed.
class WavePreviewPane : public ::testing::Test {
protected:
    QTemporaryDir dir;
    WavePreview pane;
};

TEST_F(WavePreviewPane, ShowsTheFormatRateBitsModeAndLength) {
    // The arguments after the path are channels, sample rate, bits and seconds: 2 channels read
    // "Stereo" and 1.5 seconds read "0:01.500".
    test::writeWave(dir.filePath("take.wav"), 2, 44100, 16, 1.5);
    pane.showFile(dir.filePath("take.wav"));
    EXPECT_EQ(labelText(pane, "lFormat"), "PCM");
    EXPECT_EQ(labelText(pane, "lSampleRate"), "44100 Hz");
    EXPECT_EQ(labelText(pane, "lBits"), "16");
    EXPECT_EQ(labelText(pane, "lMode"), "Stereo");
    EXPECT_EQ(labelText(pane, "lLength"), "0:01.500");
    EXPECT_TRUE(playButton(pane)->isEnabled());
    EXPECT_EQ(playButton(pane)->text(), "Play");
}

TEST_F(WavePreviewPane, ShowsNothingForAFileThatIsNoWave) {
    // A valid wave comes first so that the empty labels prove the old values were cleared, not
    // merely never set.
    test::writeWave(dir.filePath("take.wav"), 1, 8000, 8, 0.1);
    pane.showFile(dir.filePath("take.wav"));
    test::writeFile(dir.filePath("notes.wav"), "not a wave");
    pane.showFile(dir.filePath("notes.wav"));
    for (const char* name : {"lFormat", "lSampleRate", "lBits", "lMode", "lLength"})
        EXPECT_EQ(labelText(pane, name), "") << name;
    EXPECT_FALSE(playButton(pane)->isEnabled());
    pane.showFile(dir.path());
    EXPECT_FALSE(playButton(pane)->isEnabled());
}

TEST_F(WavePreviewPane, PlaysTheFileToItsEndAndOffersPlayAgain) {
    test::writeWave(dir.filePath("short.wav"), 1, 8000, 8, 0.2);
    pane.showFile(dir.filePath("short.wav"));
    QTest::mouseClick(playButton(pane), Qt::LeftButton);
    EXPECT_TRUE(pane.playing());
    EXPECT_EQ(playButton(pane)->text(), "Stop");
    // qWaitFor keeps processing events while it waits; ten seconds is ample for a 0.2 second file
    // and bounds a run that never ends.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !pane.playing(); }, 10000));
    EXPECT_EQ(playButton(pane)->text(), "Play");
    EXPECT_FALSE(pane.playing());
}

TEST_F(WavePreviewPane, StopEndsThePlayingAtOnce) {
    // Thirty seconds of sound can't run out during the test, so the stop must come from the second
    // click.
    test::writeWave(dir.filePath("long.wav"), 1, 8000, 8, 30);
    pane.showFile(dir.filePath("long.wav"));
    QTest::mouseClick(playButton(pane), Qt::LeftButton);
    ASSERT_TRUE(pane.playing());
    QTest::mouseClick(playButton(pane), Qt::LeftButton);
    EXPECT_FALSE(pane.playing());
    EXPECT_EQ(playButton(pane)->text(), "Play");
}

TEST_F(WavePreviewPane, HighlightingAnotherFileStopsThePlaying) {
    test::writeWave(dir.filePath("long.wav"), 1, 8000, 8, 30);
    // Two channels against one in the first file, so "Stereo" shows that the labels moved on to
    // the new file as well.
    test::writeWave(dir.filePath("other.wav"), 2, 8000, 8, 1);
    pane.showFile(dir.filePath("long.wav"));
    QTest::mouseClick(playButton(pane), Qt::LeftButton);
    ASSERT_TRUE(pane.playing());
    pane.showFile(dir.filePath("other.wav"));
    EXPECT_FALSE(pane.playing());
    EXPECT_EQ(labelText(pane, "lMode"), "Stereo");
}

} // namespace
} // namespace cantrevo
