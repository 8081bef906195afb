#pragma once
// The desktop's volume control and sound settings, as programs found on the PATH. Any thread.

#include <optional>

#include <QString>

namespace cantrevo {

struct ProgramCall {
    QString program;
    QString parameters;
};

// Title and text of the note shown when the desktop has no sound settings program.
inline constexpr const char* audioPropertiesTitle = "Audio Properties";
inline constexpr const char* noSoundSettingsText =
    "No sound settings program is installed.\n"
    "Install one, such as pavucontrol, to set the sound devices.";

// The first volume control found on the PATH, as a full path; without one, the usual one in
// programsFolder, so that starting it fails quietly.
QString defaultMixer(const QString& programsFolder);

// The desktop's sound settings, or nothing when none is installed.
std::optional<ProgramCall> soundSettingsProgram();

} // namespace cantrevo
