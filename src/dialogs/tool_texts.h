#pragma once
// The texts the search, BPM and About dialogs write from their code (their forms carry the rest),
// in one place. "%1" stands for what the caller fills in.

#include <QString>

namespace cantrevo::texts {

// Search
inline const QString searchButton = QStringLiteral("Search");
inline const QString startSearchHint = QStringLiteral("Start Search");
inline const QString stopButton = QStringLiteral("Stop");
inline const QString stopSearchHint = QStringLiteral("Stop Search");
inline const QString searchCompleted = QStringLiteral("Search Completed");
inline const QString selectDirectoryToSearch = QStringLiteral("Please Select the Directory to Search");
inline const QString transferring = QStringLiteral("Transferring : %1");
inline const QString transferComplete = QStringLiteral("Complete");
inline const QString clearResults = QStringLiteral("Clear the Results List ?");

// BPM calculator
inline const QString selectFileToCheck = QStringLiteral("Please Select a File to Check");
inline const QString lengthInSeconds = QStringLiteral("%1 Secs");
inline const QString beatsPerMinute = QStringLiteral("%1 BPM");

// About box
inline const QString aboutVersion = QStringLiteral("Version : 1.07.00");
inline const QString megabytes = QStringLiteral("%1 Mb");

} // namespace cantrevo::texts
