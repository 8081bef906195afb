#pragma once
// The names of the keys in the settings file, and the defaults their readers use when a key is
// absent. All keys live in section General. A "true" or "True" value is compared exactly, case
// included: "Ignore Root" is stored in lower case, the other switches capitalised.

#include <QLatin1String>
#include <QString>

namespace cantrevo::SettingsKeys {

inline constexpr QLatin1String Section{"General"};

// The program's own keys.
inline constexpr QLatin1String DefaultWaveDir{"Default Wave Dir"};     // folder path
inline constexpr QLatin1String DefaultOutputDir{"Default Output Dir"}; // folder path
inline constexpr QLatin1String IgnoreRoot{"Ignore Root"};              // "true" or "false"
inline constexpr QLatin1String Delay{"Delay"};                         // seconds, 0 to 60
inline constexpr QLatin1String CheckFilesExist{"Check Files Exist"};   // "True" or "False"
inline constexpr QLatin1String NotifyInvalid{"Notify Invalid"};        // "True" or "False"
inline constexpr QLatin1String ShowHints{"Show Hints"};                // "True" or "False"
inline constexpr QLatin1String Mixer{"Mixer"};                         // full path of the mixer
inline constexpr QLatin1String AuditionColour{"alColour"};             // colour, decimal text
inline constexpr QLatin1String PassedColour{"plColour"};               // colour, decimal text

inline constexpr QLatin1String TrueText{"True"};
inline constexpr QLatin1String FalseText{"False"};
inline constexpr QLatin1String IgnoreRootOn{"true"};
inline constexpr QLatin1String IgnoreRootOff{"false"};

// Defaults of the keys above. "Default Wave Dir" and "Default Output Dir" default to empty; the
// colours default to the list's current colour and the mixer to mixerDefault() below.
inline constexpr QLatin1String IgnoreRootDefault = IgnoreRootOn;
inline constexpr int DelayDefault = 0;
inline constexpr QLatin1String CheckFilesExistDefault = TrueText;
inline constexpr QLatin1String NotifyInvalidDefault = FalseText;
// With the key absent the window starts without button hints, while the preferences dialog
// shows its hints box ticked.
inline constexpr QLatin1String ShowHintsWindowDefault = FalseText;
inline constexpr QLatin1String ShowHintsPreferencesDefault = TrueText;
// The mixer program when none was chosen, found in the system's folder of programs
// (Sysdir::WindowsDir()).
inline constexpr QLatin1String MixerProgramDefault{"pavucontrol"};
inline QString mixerDefault(const QString& programsFolder) {
    return programsFolder + u'/' + MixerProgramDefault;
}

// What the window keeps by itself in the same section, restored when it is shown and saved when
// it closes. The placement is QWidget::saveGeometry() as base64 text (SettingsFile::writeBytes);
// fonts are QFont::toString() text, colours whole numbers (QColor::rgba()) and dock places text
// of the window's choosing.
inline constexpr QLatin1String WindowPlacement{"Window Placement"};
inline constexpr QLatin1String AudlistFont{"Audlist.Font"};
inline constexpr QLatin1String PassedListFont{"PassedList.Font"};
inline constexpr QLatin1String PassedListColor{"PassedList.Color"};
inline constexpr QLatin1String AudlistColor{"Audlist.Color"};
inline constexpr QLatin1String SystemToolbarDockedTo{"tbSystem.DockedTo"};
inline constexpr QLatin1String TransportToolbarDockedTo{"tbTransport.DockedTo"};
inline constexpr QLatin1String AuditionToolbarDockedTo{"tbAudition.DockedTo"};
inline constexpr QLatin1String PassedToolbarDockedTo{"tbPassed.DockedTo"};
inline constexpr QLatin1String LeftMeterBar1Color{"levelL.Bar1Color"};
inline constexpr QLatin1String LeftMeterBar3Color{"levelL.Bar3Color"};
inline constexpr QLatin1String LeftMeterBar2Color{"levelL.Bar2Color"};
inline constexpr QLatin1String RightMeterBar1Color{"LevelR.Bar1Color"};
inline constexpr QLatin1String RightMeterBar2Color{"LevelR.Bar2Color"};
inline constexpr QLatin1String RightMeterBar3Color{"LevelR.Bar3Color"};

// The recent list files, "Item_0" (the oldest) to "Item_9" (see RecentLists).
inline constexpr char RecentItemFormat[] = "Item_%1";

} // namespace cantrevo::SettingsKeys
