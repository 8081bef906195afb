/*
 * Checks which program defaultMixer and soundSettingsProgram pick when PATH names a single
 * temporary folder. A test puts stub programs there with install, asks for a program, and compares
 * the answer with the path install returned or with a fixed fallback. SetUp replaces PATH before
 * the test body runs, so sound programs of the machine running the tests don't change the result.
 */
#include "../platform/scoped_environment.h"
#include "../qstring_printer.h"
#include "app/sound_programs.h"

#include <gtest/gtest.h>
#include <memory>

#include <QFile>
#include <QTemporaryDir>

namespace cantrevo {
namespace {

// A PATH of one temporary folder holding the programs a test puts there.
class SoundProgramsTest : public ::testing::Test {
protected:
    // A failed assertion here skips the test body, but TearDown still runs; path_ is then null and
    // its reset does nothing.
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        path_ = std::make_unique<test::ScopedEnvironment>("PATH",
                                                          QFile::encodeName(folder_.path()).toStdString());
    }
    void TearDown() override { path_.reset(); }

    QString install(const char* name) {
        const QString path = folder_.filePath(QLatin1String(name));
        QFile program(path);
        EXPECT_TRUE(program.open(QIODevice::WriteOnly));
        program.write("#!/bin/sh\n");
        program.close();
        // The stub gets the owner's execute bit because a search for programs passes over plain
        // files.
        program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

private:
    QTemporaryDir folder_;
    std::unique_ptr<test::ScopedEnvironment> path_;
};

TEST_F(SoundProgramsTest, TakesTheVolumeControlFoundOnThePath) {
    const QString path = install("pavucontrol-qt");
    EXPECT_EQ(defaultMixer(QStringLiteral("/usr/bin")), path);
}

TEST_F(SoundProgramsTest, PrefersTheMostCommonVolumeControl) {
    // The less common control is installed too, so the answer comes from the order of preference
    // and not from being the sole candidate.
    install("mate-volume-control");
    const QString path = install("pavucontrol");
    EXPECT_EQ(defaultMixer(QStringLiteral("/usr/bin")), path);
}

TEST_F(SoundProgramsTest, NamesTheUsualVolumeControlInTheProgramsFolderWhenNoneIsFound) {
    EXPECT_EQ(defaultMixer(QStringLiteral("/opt/bin")), QStringLiteral("/opt/bin/pavucontrol"));
}

TEST_F(SoundProgramsTest, OpensTheDesktopsSoundPanelBeforeAVolumeControl) {
    install("pavucontrol");
    const QString panel = install("gnome-control-center");
    const std::optional<ProgramCall> call = soundSettingsProgram();
    ASSERT_TRUE(call.has_value());
    EXPECT_EQ(call->program, panel);
    EXPECT_EQ(call->parameters, QStringLiteral("sound"));
}

TEST_F(SoundProgramsTest, OpensAVolumeControlAtItsOutputDevicesWithoutADesktopPanel) {
    const QString mixer = install("pavucontrol");
    const std::optional<ProgramCall> call = soundSettingsProgram();
    ASSERT_TRUE(call.has_value());
    EXPECT_EQ(call->program, mixer);
    EXPECT_EQ(call->parameters, QStringLiteral("--tab=3"));
}

TEST_F(SoundProgramsTest, FindsNoSoundSettingsWhenNoneIsInstalled) {
    EXPECT_FALSE(soundSettingsProgram().has_value());
}

} // namespace
} // namespace cantrevo
