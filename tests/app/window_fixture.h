#pragma once
// A main window made for one test, with its home and configuration folders in a temporary folder
// and the null sound device, shown offscreen.

#include "../platform/sound_test_support.h"
#include "../playback/sound_fixtures.h"
#include "../qstring_printer.h"
#include "../scoped_variable.h"
#include "answered_messages.h"
#include "app/list_commands.h"
#include "app/main_window.h"
#include "components/help_window.h"
#include "platform/sound/sound_device.h"
#include "playback/wave_out.h"

#include <deque>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace cantrevo::test {

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home_.isValid());
        homeVariables_.emplace_back(
            std::make_unique<ScopedVariable>("HOME", QFile::encodeName(home_.path())));
        homeVariables_.emplace_back(std::make_unique<ScopedVariable>(
            "XDG_CONFIG_HOME", QFile::encodeName(home_.path() + QStringLiteral("/.config"))));
        homeVariables_.emplace_back(std::make_unique<ScopedVariable>(
            "XDG_CACHE_HOME", QFile::encodeName(home_.path() + QStringLiteral("/.cache"))));
        chooseSoundDevice("null");
        ListCommands::setFileDialogHook([this](QFileDialog& dialog) {
            fileDialogTitles.append(dialog.windowTitle());
            if (chosenFiles_.empty())
                return QString();
            const QString name = chosenFiles_.front();
            chosenFiles_.pop_front();
            return name;
        });
    }

    void TearDown() override {
        window_.reset();
        ListCommands::setFileDialogHook(nullptr);
        destroyHelpWindow();
        homeVariables_.clear();
        chooseSoundDevice("null");
    }

    MainWindow& makeWindow() {
        window_ = std::make_unique<MainWindow>();
        return *window_;
    }

    // Shows the window and makes it the active one, so that keys reach its focused control.
    MainWindow& showWindow() {
        if (!window_)
            makeWindow();
        window_->show();
        window_->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window_.get()));
        return *window_;
    }

    void focus(QWidget* control) {
        control->setFocus();
        EXPECT_TRUE(QTest::qWaitFor([control] { return QApplication::focusWidget() == control; }, 2000));
    }

    static void fill(QListWidget& list, int count) {
        for (int i = 0; i < count; ++i)
            list.addItem(QStringLiteral("/music/take%1.wav").arg(i));
    }

    // Fills the list with count WAVE files of silence, each lengthMs long (8000 Hz, 8 bits, mono),
    // which the null device plays in real time.
    void fillWithWaves(QListWidget& list, int count, int lengthMs = 60000) {
        for (int i = 0; i < count; ++i) {
            const QString path = home_.filePath(QStringLiteral("%1-%2.wav").arg(list.objectName()).arg(i));
            ASSERT_TRUE(writeWaveFile(path, pcmFormat(8000, 1, 8),
                                      std::vector<uint8_t>(static_cast<std::size_t>(lengthMs) * 8, 128)));
            list.addItem(path);
        }
    }

    // Presses Play as a person does, the left button for the Audition list and the right for the
    // Passed list, and waits until the file plays.
    void play(Qt::MouseButton button) {
        QTest::mouseClick(window_->toolbarButton(QStringLiteral("tbPlay")), button);
        EXPECT_TRUE(QTest::qWaitFor([this] { return window_->waveOut().IsStarted(); }, 5000));
    }

    QString homePath() const { return home_.path(); }

    // The file the next file dialog is confirmed with; without one a file dialog is cancelled.
    void chooseFile(const QString& name) { chosenFiles_.push_back(name); }

    std::unique_ptr<MainWindow> window_;
    // Messages are answered in place of their dialogs, OK unless a test says otherwise.
    AnsweredMessages messages;
    QStringList fileDialogTitles;

private:
    QTemporaryDir home_;
    std::vector<std::unique_ptr<ScopedVariable>> homeVariables_;
    std::deque<QString> chosenFiles_;
};

} // namespace cantrevo::test
