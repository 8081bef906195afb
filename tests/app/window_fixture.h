#pragma once
// A main window made for one test, with its home and configuration folders in a temporary folder
// and the null sound device, shown offscreen.

#include "../platform/scoped_environment.h"
#include "../platform/sound_test_support.h"
#include "../playback/sound_fixtures.h"
#include "app/list_commands.h"
#include "app/main_window.h"
#include "components/help_window.h"
#include "components/message_dialog.h"
#include "platform/sound/sound_device.h"
#include "playback/wave_out.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QFile>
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
            std::make_unique<ScopedEnvironment>("HOME", QFile::encodeName(home_.path()).toStdString()));
        homeVariables_.emplace_back(std::make_unique<ScopedEnvironment>(
            "XDG_CONFIG_HOME", QFile::encodeName(home_.path() + QStringLiteral("/.config")).toStdString()));
        homeVariables_.emplace_back(std::make_unique<ScopedEnvironment>(
            "XDG_CACHE_HOME", QFile::encodeName(home_.path() + QStringLiteral("/.cache")).toStdString()));
        chooseSoundDevice("null");
        // Messages and file dialogs are answered here; a test sets the answers it needs.
        setMessageHook([this](const MessageRequest& request) {
            messages_.push_back(request.text);
            return MessageButton::None;
        });
        ListCommands::setFileDialogHook([this](QFileDialog&) { return chosenFile_; });
    }

    void TearDown() override {
        window_.reset();
        setMessageHook({});
        ListCommands::setFileDialogHook({});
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

    // Writes a WAVE file of silence lengthMs long (8000 Hz, 8 bits, mono), which the null device
    // plays in real time; false when it cannot.
    static bool writeSilence(const QString& path, int lengthMs) {
        return writeWaveFile(path, pcmFormat(8000, 1, 8),
                             std::vector<uint8_t>(static_cast<std::size_t>(lengthMs) * 8, 128));
    }

    // Fills the list with count WAVE files of silence, each lengthMs long.
    void fillWithWaves(QListWidget& list, int count, int lengthMs = 60000) {
        for (int i = 0; i < count; ++i) {
            const QString path = home_.filePath(QStringLiteral("%1-%2.wav").arg(list.objectName()).arg(i));
            ASSERT_TRUE(writeSilence(path, lengthMs));
            list.addItem(path);
        }
    }

    // A folder of home with a WAVE file of silence for every name, lengthMs long.
    QString waveFolder(const QString& name, const QStringList& files, int lengthMs = 60000) {
        const QString folder = homePath() + u'/' + name;
        EXPECT_TRUE(QDir().mkpath(folder));
        for (const QString& file : files)
            EXPECT_TRUE(writeSilence(folder + u'/' + file, lengthMs));
        return folder;
    }

    // Presses Play as a person does, the left button for the Audition list and the right for the
    // Passed list, and waits until the file plays.
    void play(Qt::MouseButton button) {
        QTest::mouseClick(window_->toolbarButton(QStringLiteral("tbPlay")), button);
        EXPECT_TRUE(QTest::qWaitFor([this] { return window_->waveOut().IsStarted(); }, 5000));
    }

    QString homePath() const { return home_.path(); }

    // The texts of the messages shown; each message is closed unanswered.
    std::vector<QString> messages_;
    // The file every file dialog chooses; empty cancels it.
    QString chosenFile_;

    std::unique_ptr<MainWindow> window_;

private:
    QTemporaryDir home_;
    std::vector<std::unique_ptr<ScopedEnvironment>> homeVariables_;
};

} // namespace cantrevo::test
