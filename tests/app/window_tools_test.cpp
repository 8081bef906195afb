#include "../dialogs/dialog_test_support.h"
#include "../named_cases.h"
#include "audio/wave.h"
#include "dialogs/copy_dir.h"
#include "dialogs/sel_wave_format.h"
#include "window_fixture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>
#include <QToolButton>

namespace cantrevo {
namespace {

using named_cases::PrintTo;
using test::FileDialogScript;
using test::MessageScript;
using test::WhenShown;

const std::array toolCommands{"Convertfile", "plConvertfile", "BatchFormatConversion1", "tbbCopy"};

// The menu item of a list and the list it converts from.
struct ConvertItem {
    const char* name;
    const char* item;
    bool passedList;
};

class WindowTools : public test::WindowTest {};

class WindowConvertItem : public test::WindowTest, public ::testing::WithParamInterface<ConvertItem> {};

TEST_P(WindowConvertItem, ConvertsTheSelectedEntryOfItsList) {
    MainWindow& window = showWindow();
    QListWidget& list = GetParam().passedList ? window.passedList() : window.audList();
    const QString source = homePath() + "/take.wav";
    test::writeWave(source, 2, 44100, 16, 1.0);
    list.addItem(source);
    list.setCurrentRow(0);
    window.checkButtons();
    const QString target = homePath() + "/converted.wav";
    FileDialogScript files({{target}});
    WhenShown<SelWaveFormat> format(
        [](SelWaveFormat& dialog) { dialog.findChild<QPushButton*>("BitBtn1")->click(); });
    window.commandAction(GetParam().item)->trigger();
    EXPECT_TRUE(format.shown());
    MMWave converted;
    converted.setFileName(target.toStdString());
    EXPECT_EQ(converted.SampleRate(), 44100);
    EXPECT_EQ(window.statusText(2), "Conversion Completed");
}

INSTANTIATE_TEST_SUITE_P(Items, WindowConvertItem,
                         ::testing::Values(ConvertItem{"OfTheAuditionList", "Convertfile", false},
                                           ConvertItem{"OfThePassedList", "plConvertfile", true}),
                         named_cases::CaseName());

TEST_F(WindowTools, BatchFormatConversionAsksForTheFilesToConvert) {
    MainWindow& window = showWindow();
    FileDialogScript files;
    window.commandAction("BatchFormatConversion1")->trigger();
    ASSERT_EQ(files.requests.size(), 1u);
    EXPECT_EQ(files.requests[0].title, "Select Files for Conversion");
    EXPECT_TRUE(files.requests[0].multiSelect);
}

TEST_F(WindowTools, TheCopyButtonAsksForTheFolder) {
    MainWindow& window = showWindow();
    fill(window.passedList(), 2);
    window.checkButtons();
    WhenShown<CopyDir> dialog([](CopyDir& copyDir) { copyDir.reject(); });
    QTest::mouseClick(window.toolbarButton("tbbCopy"), Qt::LeftButton);
    EXPECT_TRUE(dialog.shown());
}

TEST_F(WindowTools, NoCommandStartsAnotherToolWhileOneRuns) {
    MainWindow& window = showWindow();
    fill(window.audList(), 1);
    fill(window.passedList(), 1);
    window.checkButtons();
    for (const char* control : toolCommands)
        ASSERT_TRUE(window.commandAction(control)->isEnabled()) << control;
    window.setToolRunning(true);
    for (const char* control : toolCommands)
        EXPECT_FALSE(window.commandAction(control)->isEnabled()) << control;
    window.checkButtons();
    EXPECT_FALSE(window.commandAction("tbbCopy")->isEnabled());
    window.setToolRunning(false);
    for (const char* control : toolCommands)
        EXPECT_TRUE(window.commandAction(control)->isEnabled()) << control;
}

TEST_F(WindowTools, ACloseDuringAConversionWaitsUntilTheFileIsComplete) {
    MainWindow& window = showWindow();
    // Three seconds: the window handles its events after each second converted.
    const QString source = homePath() + "/long.wav";
    test::writeWave(source, 2, 44100, 16, 3.0);
    window.audList().addItem(source);
    window.audList().setCurrentRow(0);
    window.checkButtons();
    const QString target = homePath() + "/converted.wav";
    FileDialogScript files({{target}});
    bool openAfterClose = false;
    WhenShown<SelWaveFormat> format([&](SelWaveFormat& dialog) {
        dialog.findChild<QPushButton*>("BitBtn1")->click();
        QTimer::singleShot(0, &window, [&] {
            window.close();
            openAfterClose = window.isVisible();
        });
    });
    window.commandAction("Convertfile")->trigger();
    EXPECT_TRUE(openAfterClose);
    EXPECT_TRUE(window.closeRequested());
    MMWave converted;
    converted.setFileName(target.toStdString());
    EXPECT_EQ(converted.SampleLength(), 3 * 44100);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 5000));
}

} // namespace
} // namespace cantrevo
