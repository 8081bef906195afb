/*
 * Triggers the window's mixer and sound settings commands and checks which desktop program starts
 * and with which arguments. Shell scripts under the programs' names take their place: install
 * writes one into a temporary folder that is the whole PATH, and argumentsOf waits for the file
 * the script leaves there. A test that expects a program has to install it before the click. What
 * the window tells the user is read from messages_.
 */
#include "../platform/scoped_environment.h"
#include "../qstring_printer.h"
#include "window_fixture.h"

#include <gtest/gtest.h>
#include <memory>

#include <QAction>
#include <QFile>
#include <QTemporaryDir>
#include <QToolButton>

namespace cantrevo {
namespace {

// The window with a PATH of one folder, where each program a test installs writes its arguments
// into a file of its own name with ".ran" added.
class WindowPrograms : public test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(programs_.isValid());
        path_ = std::make_unique<test::ScopedEnvironment>("PATH",
                                                          QFile::encodeName(programs_.path()).toStdString());
    }
    void TearDown() override {
        path_.reset();
        WindowTest::TearDown();
    }

    void install(const QString& name) {
        QFile program(programs_.filePath(name));
        ASSERT_TRUE(program.open(QIODevice::WriteOnly));
        // echo ends its line even without arguments, so a script that ran leaves at least one
        // byte, which argumentsOf relies on.
        program.write(
            QStringLiteral("#!/bin/sh\necho \"$@\" > '%1.ran'\n").arg(programs_.filePath(name)).toUtf8());
        // Closed before it is run, as Linux refuses to execute a file still open for writing.
        program.close();
        program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The arguments the program was started with, once it has run.
    QString argumentsOf(const QString& name) {
        const QString ran = programs_.filePath(name + QStringLiteral(".ran"));
        // Waits for bytes, not for the file to appear, because the shell creates it empty before
        // echo writes.
        if (!QTest::qWaitFor([&] { return QFile(ran).size() > 0; }, 5000))
            return QStringLiteral("<not started>");
        QFile file(ran);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QString::fromUtf8(file.readAll()).trimmed();
    }

private:
    QTemporaryDir programs_;
    std::unique_ptr<test::ScopedEnvironment> path_;
};

TEST_F(WindowPrograms, MixerStartsTheDesktopsVolumeControl) {
    install(QStringLiteral("pavucontrol"));
    MainWindow& window = showWindow();
    window.commandAction(QStringLiteral("Mixer1"))->trigger();
    // Empty means started without arguments; a program that never ran would give the "not started"
    // text instead.
    EXPECT_EQ(argumentsOf(QStringLiteral("pavucontrol")), QString());
    EXPECT_TRUE(messages_.empty());
}

TEST_F(WindowPrograms, MixerButtonStartsTheVolumeControlToo) {
    // Installed without plain pavucontrol, so the window has to find the control under this name.
    install(QStringLiteral("pavucontrol-qt"));
    MainWindow& window = showWindow();
    QTest::mouseClick(window.toolbarButton(QStringLiteral("tbbMixer")), Qt::LeftButton);
    EXPECT_EQ(argumentsOf(QStringLiteral("pavucontrol-qt")), QString());
}

TEST_F(WindowPrograms, MixerWithoutAVolumeControlSaysSo) {
    MainWindow& window = showWindow();
    window.commandAction(QStringLiteral("Mixer1"))->trigger();
    ASSERT_EQ(messages_.size(), 1U);
    EXPECT_TRUE(messages_[0].contains(QStringLiteral("could not be started"))) << messages_[0].toStdString();
    QTest::mouseClick(window.toolbarButton(QStringLiteral("tbbMixer")), Qt::LeftButton);
    // The second failure is reported as well: one message per attempt.
    EXPECT_EQ(messages_.size(), 2U);
}

TEST_F(WindowPrograms, AudioPropertiesOpensTheDesktopsSoundSettings) {
    install(QStringLiteral("gnome-control-center"));
    MainWindow& window = showWindow();
    QTest::mouseClick(window.toolbarButton(QStringLiteral("tbAudioProps")), Qt::LeftButton);
    EXPECT_EQ(argumentsOf(QStringLiteral("gnome-control-center")), QStringLiteral("sound"));
}

} // namespace
} // namespace cantrevo
