/*
 * Checks what the main window takes from the settings file when it is made and first shown, what
 * it stores on closing, and how it copes with a file that cannot be written or is no regular file.
 * Tests put their values into the file at the default path first, then make or show the window and
 * compare its state. Recent lists are there once the window is made, while preferences count from
 * the first show. Where a test needs a second start, it resets window_ and shows a new window,
 * which has only the file to go by.
 */
#include "../named_cases.h"
#include "../qstring_printer.h"
#include "components/settings_file.h"
#include "components/settings_keys.h"
#include "components/shell_tree.h"
#include "test_files.h"
#include "widgets/level.h"
#include "window_fixture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>

namespace cantrevo {
namespace {

using named_cases::CaseName;
using named_cases::PrintTo;
namespace Keys = SettingsKeys;

class WindowSettings : public test::WindowTest {
protected:
    static SettingsFile settings() { return SettingsFile(SettingsFile::defaultPath()); }
    // A failed ASSERT leaves only this helper: the test is marked as failed but runs on.
    static void write(QLatin1String key, const QString& value) {
        ASSERT_TRUE(settings().writeString(key, value));
    }
    // True as soon as one button sitting directly on a toolbar shows its hint. Buttons with
    // another parent fail the cast and do not count. Needs window_ to exist.
    bool buttonTooltips() {
        for (QToolButton* button : window_->findChildren<QToolButton*>()) {
            if (qobject_cast<QToolBar*>(button->parentWidget()) != nullptr && window_->showsHint(button))
                return true;
        }
        return false;
    }
};

TEST_F(WindowSettings, StartsWithTheDefaultsWithoutASettingsFile) {
    // The defaults below mean something only if no earlier run left a file at this path.
    ASSERT_FALSE(QFile::exists(SettingsFile::defaultPath()));
    MainWindow& window = showWindow();
    EXPECT_FALSE(buttonTooltips());
    EXPECT_FALSE(window.engine().NotifyInvalid());
    EXPECT_TRUE(window.ignoreRoot());
    EXPECT_EQ(window.engine().DelaySecs(), 0);
    EXPECT_TRUE(window.autoCheckExist());
}

TEST_F(WindowSettings, StartsWithTheSettingsOfTheFile) {
    // Each value is the opposite of the default checked in the test above, so a setting that was
    // ignored would show.
    write(Keys::ShowHints, QStringLiteral("True"));
    write(Keys::NotifyInvalid, QStringLiteral("True"));
    write(Keys::IgnoreRoot, QStringLiteral("false"));
    write(Keys::Delay, QStringLiteral("5"));
    write(Keys::CheckFilesExist, QStringLiteral("False"));
    MainWindow& window = showWindow();
    EXPECT_TRUE(buttonTooltips());
    EXPECT_TRUE(window.engine().NotifyInvalid());
    EXPECT_FALSE(window.ignoreRoot());
    EXPECT_EQ(window.engine().DelaySecs(), 5);
    EXPECT_FALSE(window.autoCheckExist());
}

TEST_F(WindowSettings, ReadsTheRemainingSettingsOnlyWhenFirstShown) {
    write(Keys::IgnoreRoot, QStringLiteral("false"));
    MainWindow& window = makeWindow();
    EXPECT_FALSE(window.ignoreRoot());
    // Changed between making and showing the window: the true seen afterwards can only have been
    // read by the show.
    write(Keys::IgnoreRoot, QStringLiteral("true"));
    showWindow();
    EXPECT_TRUE(window.ignoreRoot());
    write(Keys::IgnoreRoot, QStringLiteral("false"));
    window.hide();
    window.show();
    // The file says false by now, but showing the window again does not read it; only the getPrefs
    // call below picks the change up.
    EXPECT_TRUE(window.ignoreRoot());
    window.getPrefs();
    EXPECT_FALSE(window.ignoreRoot());
}

// One text stored under one key, and the five values the window must then have. The other four
// stay at their defaults, which are false, false, true, 0 and true in the order of the fields.
struct StoredValue {
    const char* name;
    QLatin1String key;
    const char* value;
    bool showHints;
    bool notifyInvalid;
    bool ignoreRoot;
    int delaySecs;
    bool autoCheckExist;
};

class WindowSettingValues : public WindowSettings, public ::testing::WithParamInterface<StoredValue> {};

TEST_P(WindowSettingValues, AreComparedExactly) {
    const StoredValue& c = GetParam();
    write(c.key, QLatin1String(c.value));
    MainWindow& window = showWindow();
    EXPECT_EQ(buttonTooltips(), c.showHints);
    EXPECT_EQ(window.engine().NotifyInvalid(), c.notifyInvalid);
    EXPECT_EQ(window.ignoreRoot(), c.ignoreRoot);
    EXPECT_EQ(window.engine().DelaySecs(), c.delaySecs);
    EXPECT_EQ(window.autoCheckExist(), c.autoCheckExist);
}

// The texts are case sensitive, and not alike for all keys: hints, invalid notices and the file
// check want "True", while IgnoreRoot wants "true", so "True" turns it off although its default is
// on. For the delay, "soon" falls back to 0, "$0A" is read as hexadecimal and gives 10, and "90"
// is cut to the upper limit of 60.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowSettingValues,
    ::testing::Values(
        StoredValue{"ShowHintsInLowerCase", Keys::ShowHints, "true", false, false, true, 0, true},
        StoredValue{"NotifyInvalidInCapitals", Keys::NotifyInvalid, "TRUE", false, false, true, 0, true},
        StoredValue{"IgnoreRootCapitalised", Keys::IgnoreRoot, "True", false, false, false, 0, true},
        StoredValue{"CheckFilesExistInLowerCase", Keys::CheckFilesExist, "true", false, false, true, 0,
                    false},
        StoredValue{"DelayThatIsNoNumber", Keys::Delay, "soon", false, false, true, 0, true},
        StoredValue{"DelayInHexadecimal", Keys::Delay, "$0A", false, false, true, 10, true},
        StoredValue{"DelayAboveAMinute", Keys::Delay, "90", false, false, true, 60, true}),
    CaseName());

TEST_F(WindowSettings, SelectsTheDefaultWaveFolderInTheTreeWhenShown) {
    const QString folder = homePath() + QStringLiteral("/samples");
    ASSERT_TRUE(QDir().mkpath(folder));
    write(Keys::DefaultWaveDir, folder);
    MainWindow& window = showWindow();
    EXPECT_EQ(window.folderTree().Directory(), folder);
}

TEST_F(WindowSettings, KeepsThePlacementAndStoredPropertiesForTheNextStart) {
    {
        // The inner block ends the life of these references before window_ is reset below.
        MainWindow& window = showWindow();
        window.resize(700, 500);
        QPalette colours = window.passedList().palette();
        colours.setColor(QPalette::Base, QColor(10, 20, 30));
        window.passedList().setPalette(colours);
        QFont font = window.audList().font();
        font.setPixelSize(17);
        window.audList().setFont(font);
        // Only the left level gets a new colour; the right one must still be red after the
        // restart, which shows that the two are stored apart.
        window.levelL().setBar3Color(QColor(200, 0, 100));
        auto* docks = window.findChild<QMainWindow*>(QStringLiteral("DockAudList"));
        // Moves the audition toolbar to the left side of the inner main window DockAudList, a
        // place the file records as DockAudLeft.
        docks->addToolBar(Qt::LeftToolBarArea, window.findChild<QToolBar*>(QStringLiteral("tbAudition")));
        window.close();
    }
    // Read while the first window still exists, so it is the close that saves, not the destructor.
    // Toolbars that were not moved have their places written too.
    EXPECT_EQ(settings().readString(Keys::AuditionToolbarDockedTo), QStringLiteral("DockAudLeft"));
    EXPECT_EQ(settings().readString(Keys::SystemToolbarDockedTo), QStringLiteral("DockTop"));
    EXPECT_EQ(settings().readString(Keys::PassedToolbarDockedTo), QStringLiteral("DockPassedList"));
    EXPECT_FALSE(settings().readBytes(Keys::WindowPlacement).isEmpty());

    // Without this the next showWindow would bring back the same window, and the checks would pass
    // without anything being read from the file.
    window_.reset();
    MainWindow& again = showWindow();
    EXPECT_EQ(again.size(), QSize(700, 500));
    EXPECT_EQ(again.passedList().palette().color(QPalette::Base), QColor(10, 20, 30));
    EXPECT_EQ(again.audList().font().pixelSize(), 17);
    EXPECT_EQ(again.levelL().bar3Color(), QColor(200, 0, 100));
    EXPECT_EQ(again.levelR().bar3Color(), QColor(Qt::red));
    auto* docks = again.findChild<QMainWindow*>(QStringLiteral("DockAudList"));
    EXPECT_EQ(docks->toolBarArea(again.findChild<QToolBar*>(QStringLiteral("tbAudition"))),
              Qt::LeftToolBarArea);
}

// A stored placement in the form the window saves it: the frame and normal rectangles, on screen 0.
QByteArray placementOf(const QRect& frame) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Pins the layout in which QRect is written, whichever Qt version runs the test.
    out.setVersion(QDataStream::Qt_4_0);
    // QDataStream writes each value in the width of its type, so the casts are part of the format:
    // a plain literal would go out as a four byte int and shift all that follows.
    out << quint32(0x1D9D0CB) << quint16(3) << quint16(0) << frame << frame << qint32(0) << quint8(0)
        << quint8(0) << qint32(800) << QRect(0, 0, 800, 600);
    return bytes;
}

struct PlacementCase {
    const char* name;
    QRect stored;
};

class WindowPlacement : public WindowSettings, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(WindowPlacement, OpensWithinTheAvailableScreenAndIsSavedBackSo) {
    // Stored directly, since no window could be brought to such a place by hand.
    ASSERT_TRUE(settings().writeBytes(Keys::WindowPlacement, placementOf(GetParam().stored)));
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    {
        MainWindow& window = showWindow();
        // Compares the frame, so the title bar and borders have to fit on the screen as well.
        EXPECT_TRUE(available.contains(window.frameGeometry()));
        // Closing replaces the stored placement with the corrected one, from which the second
        // window starts.
        window.close();
    }
    window_.reset();
    MainWindow& again = showWindow();
    EXPECT_TRUE(available.contains(again.frameGeometry()));
}

// A window too large, one wholly outside, and one partly outside: the last reaches to 700 + 400 =
// 1100 across and 500 + 300 = 800 down, past the 800 by 600 named in the stored bytes. The largest
// has its right edge at 1999999999, which still fits an int.
INSTANTIATE_TEST_SUITE_P(Placements, WindowPlacement,
                         ::testing::Values(PlacementCase{"TwoBillionPixelsSquare",
                                                         QRect(0, 0, 2000000000, 2000000000)},
                                           PlacementCase{"FarOffTheScreen", QRect(100000, -50000, 400, 300)},
                                           PlacementCase{"HangingOverTheEdge", QRect(700, 500, 400, 300)}),
                         CaseName());

TEST_F(WindowSettings, OffersTheRecentListsOfTheSettingsFile) {
    write(QLatin1String("Item_0"), QStringLiteral("/lists/first.ALS"));
    write(QLatin1String("Item_1"), QStringLiteral("/lists/second.PLS"));
    // Made but not shown: the recent lists must be in the menu already.
    MainWindow& window = makeWindow();
    QAction* recent = window.commandAction(QStringLiteral("RecentLists1"));
    EXPECT_TRUE(recent->isEnabled());
    QStringList names;
    for (QAction* item : recent->menu()->actions()) {
        // Separators are actions too and would add empty names to the count.
        if (!item->isSeparator())
            names.append(item->text());
    }
    EXPECT_EQ(names.size(), 2);
    EXPECT_TRUE(names[0].contains(QStringLiteral("first.ALS")));
    EXPECT_TRUE(names[1].contains(QStringLiteral("second.PLS")));
}

// Exit where the settings file cannot be written: run inside a child process, so every failure is
// returned as text.
class WindowExit : public WindowSettings {
protected:
    static QString settingsFolder() { return QFileInfo(SettingsFile::defaultPath()).absolutePath(); }

    // Settings of the last run, among them a recent list and a preference; their bytes.
    static QByteArray writeOldSettings() {
        SettingsFile old(SettingsFile::defaultPath());
        // Both keys go in with one call, and the returned bytes let exitKeeping notice a change to
        // either of them.
        old.writeStrings({{QLatin1String("Item_0"), QStringLiteral("/lists/set.ALS")},
                          {Keys::Delay, QStringLiteral("3")}});
        return test::readFile(SettingsFile::defaultPath());
    }

    // Exits through the menu and tells what went wrong: the window must close, say once that the
    // settings could not be written, and leave the old file whole.
    std::string exitKeeping(const QByteArray& before) {
        window_->commandAction(QStringLiteral("Exit1"))->trigger();
        if (window_->isVisible())
            return "the window did not close";
        const QString said = "Cannot write the settings file " + SettingsFile::defaultPath() + ": ";
        // The text after the colon is the system's reason and varies, so only the beginning is
        // compared; a message that stops at the colon has no reason and counts as wrong.
        if (messages_.size() != 1 || !messages_[0].startsWith(said) || messages_[0] == said)
            return "said " + QStringList(messages_.begin(), messages_.end()).join(" | ").toStdString();
        if (test::readFile(SettingsFile::defaultPath()) != before)
            return "the settings file is now " + test::readFile(SettingsFile::defaultPath()).toStdString();
        // Empty stands for success, which is what the callers compare with.
        return {};
    }
};

TEST_F(WindowExit, WithAReadOnlySettingsFolderSaysOnceThatTheSettingsCouldNotBeWritten) {
    // Written while the folder still accepts files; the window inside the callback then meets it
    // read-only.
    const QByteArray before = writeOldSettings();
    ASSERT_FALSE(before.isEmpty());
    EXPECT_EQ(test::runWithReadOnlyFolder(settingsFolder(),
                                          [&] {
                                              showWindow().resize(640, 480);
                                              return exitKeeping(before);
                                          }),
              "");
}

TEST_F(WindowExit, OntoAFullDiskSaysSoOnceAndKeepsEverySetting) {
    ASSERT_TRUE(QDir().mkpath(settingsFolder()));
    EXPECT_EQ(test::runOnFullDisk(settingsFolder(),
                                  [&](const std::function<void()>& fill) {
                                      // The order matters: the old settings need room on the disk,
                                      // so they come before fill, and the window that has to save
                                      // on exit comes after it.
                                      const QByteArray before = writeOldSettings();
                                      fill();
                                      showWindow().resize(640, 480);
                                      return exitKeeping(before);
                                  }),
              "");
}

// A pipe or a device in the settings file's place: the window starts at once with the defaults.
class WindowSettingsOfNoFile : public WindowSettings, public ::testing::WithParamInterface<test::NotAFile> {};

TEST_P(WindowSettingsOfNoFile, StartsAtOnceWithTheDefaults) {
    const QString file = SettingsFile::defaultPath();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
    ASSERT_TRUE(GetParam().make(file));
    // Opening a pipe for reading normally blocks until somebody writes to it, so a window that
    // simply opened the file would hang here. One second is the limit for the whole start.
    EXPECT_LT(test::millisecondsTaken([this] { showWindow(); }, file), 1000);
    ASSERT_TRUE(window_->isVisible());
    EXPECT_TRUE(window_->ignoreRoot());
    EXPECT_TRUE(window_->autoCheckExist());
    EXPECT_EQ(window_->engine().DelaySecs(), 0);
}

INSTANTIATE_TEST_SUITE_P(Names, WindowSettingsOfNoFile, ::testing::ValuesIn(test::notAFiles), CaseName());

// Opens File in the menu bar, then "Recent Lists...", and clicks the entry, as a person does with
// the mouse.
TEST_F(WindowSettings, RecentListsOpensFromTheFileMenuAndTheEntryChosenLoadsItsList) {
    const QString list = QDir(homePath()).filePath(QStringLiteral("kept.PLS"));
    QFile file(list);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The line ends in CR LF; the entry checked at the end must come out without either.
    file.write("/p.wav\r\n");
    file.close();
    write(QLatin1String("Item_0"), list);
    // The test creates no /p.wav, so the check for existing files is turned off.
    write(Keys::CheckFilesExist, QString(Keys::FalseText));
    MainWindow& window = showWindow();
    auto* fileMenu = window.findChild<QMenu*>(QStringLiteral("File1"));
    auto* recent = window.findChild<QMenu*>(QStringLiteral("RecentLists1"));
    QMenuBar* bar = window.menuBar();
    // A menu's title is an action of the bar, so the click goes to the middle of that action's
    // rectangle. The submenu and its entry are found the same way.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(fileMenu->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return fileMenu->isVisible(); }, 2000));
    QTest::mouseClick(fileMenu, Qt::LeftButton, {}, fileMenu->actionGeometry(recent->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return recent->isVisible(); }, 2000)) << "Recent Lists... did not open";
    // One Item_ key was stored, so the single action is the list to click.
    ASSERT_EQ(recent->actions().size(), 1);
    QTest::mouseClick(recent, Qt::LeftButton, {}, recent->actionGeometry(recent->actions()[0]).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.passedList().count() == 1; }, 2000));
    EXPECT_EQ(window.passedList().item(0)->text(), QStringLiteral("/p.wav"));
    // Choosing an entry in the submenu has to close the parent menu too.
    EXPECT_FALSE(fileMenu->isVisible());
}

} // namespace
} // namespace cantrevo
