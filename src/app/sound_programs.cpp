#include "app/sound_programs.h"

#include <array>

#include <QStandardPaths>

namespace cantrevo {

namespace {

// Volume controls of the common desktops, the most widely installed first.
constexpr std::array mixers{"pavucontrol", "pavucontrol-qt", "pwvucontrol", "mate-volume-control"};

struct SettingsCall {
    const char* program;
    const char* parameters;
};

// Sound settings of the common desktops: the desktop's own panel where there is one, else a
// volume control opened at its output devices.
constexpr std::array soundSettings{
    SettingsCall{"gnome-control-center", "sound"},
    SettingsCall{"systemsettings", "kcm_pulseaudio"},
    SettingsCall{"pavucontrol", "--tab=3"},
    SettingsCall{"pavucontrol-qt", "--tab=3"},
    SettingsCall{"pwvucontrol", ""},
    SettingsCall{"mate-volume-control", ""},
};

} // namespace

QString defaultMixer(const QString& programsFolder) {
    for (const char* name : mixers) {
        if (QString path = QStandardPaths::findExecutable(QLatin1String(name)); !path.isEmpty())
            return path;
    }
    return programsFolder + QLatin1Char('/') + QLatin1String(mixers.front());
}

std::optional<ProgramCall> soundSettingsProgram() {
    for (const SettingsCall& call : soundSettings) {
        if (const QString path = QStandardPaths::findExecutable(QLatin1String(call.program)); !path.isEmpty())
            return ProgramCall{path, QLatin1String(call.parameters)};
    }
    return std::nullopt;
}

} // namespace cantrevo
