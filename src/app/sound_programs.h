#pragma once
// The desktop's volume control and sound settings, as programs found on the PATH. Any thread.

#include <optional>

#include <QString>

namespace cantrevo {

struct ProgramCall {
    QString program;
    QString parameters;
};

// The first volume control found on the PATH, as a full path; without one, the usual one in
// programsFolder, so that starting it fails quietly.
QString defaultMixer(const QString& programsFolder);

// The desktop's sound settings, or nothing when none is installed.
std::optional<ProgramCall> soundSettingsProgram();

} // namespace cantrevo
