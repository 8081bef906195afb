#pragma once
// The texts the windows show in messages, status panels and file dialogs, in one place. A line
// break inside a message is "\n"; "%1" stands for what the caller fills in.

#include <QString>

namespace cantrevo::texts {

// WAVE file dialogs
inline const QString waveFilesFilter = QStringLiteral("Wave-Files (*.wav)");

// Converting files
inline const QString selectFileToConvert = QStringLiteral("Please Select the File to Convert");
inline const QString saveConvertedFileTitle = QStringLiteral("Save Converted File As ...");
inline const QString conversionCompleted = QStringLiteral("Conversion Completed");
inline const QString conversionFailed = QStringLiteral("Error occurred During Conversion");
inline const QString selectFilesForConversionTitle = QStringLiteral("Select Files for Conversion");
inline const QString conversionOfFileCompleted = QStringLiteral("Conversion of %1 completed");
inline const QString batchConversionFailed = QStringLiteral("Error During Conversion !\n(%1)");
inline const QString createMissingDirectory = QStringLiteral("Directory does not exist - Create It ?");
inline const QString directoryNotWritable = QStringLiteral("Cannot Write to Directory !\n(%1)");

// Copying files
inline const QString createDirectory = QStringLiteral("Create Directory ?");
inline const QString errorCreatingDirectory = QStringLiteral("Error Creating Directory !");
inline const QString alreadyExistsOverwrite = QStringLiteral("%1 Already Exists - Overwrite ?");
inline const QString copyingFile = QStringLiteral("Copying :%1 --> %2");
inline const QString copyComplete = QStringLiteral("    Copy Complete\n\nClear Passed File List?");
inline const QString saveSelectedFileTitle = QStringLiteral("Save Selected File as ..");

} // namespace cantrevo::texts
