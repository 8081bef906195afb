/*
 * Gives each user-visible text one named constant, so that wording can change without touching the
 * code that shows it. The constants are inline, so the source files that include this header share
 * one object for each text instead of holding copies. They are const templates: QString::arg()
 * returns a filled-in new string and leaves the constant as it was, ready for the next use. The
 * number and meaning of the markers are therefore a contract with the callers, and a marker added
 * or dropped here needs the matching change in the arg() calls.
 */
#pragma once
// The texts the windows show in messages, status panels and file dialogs, in one place. A line
// break inside a message is "\n"; "%1" stands for what the caller fills in.

#include <QString>

namespace cantrevo::texts {

// Files
inline const QString cannotOpenFile = QStringLiteral("Cannot open file %1");
inline const QString cannotCreateFile = QStringLiteral("Cannot create file %1");
inline const QString cannotReadFile = QStringLiteral("Cannot read file %1");
inline const QString cannotWriteFile = QStringLiteral("Cannot write file %1");

// The two lists
inline const QString auditionListHeader = QStringLiteral("Audition List (%1 Files)");
inline const QString passedListHeader = QStringLiteral("Passed List (%1 Files)");
inline const QString selectEntryToDeleteAudition =
    QStringLiteral("Select the entry to Delete\nfrom the Audition List");
inline const QString selectEntryToDeletePassed =
    QStringLiteral("Select the entry to Delete\nin the Passed List");
inline const QString deleteSelectedFile = QStringLiteral("Delete The Selected File ?");
// The second line only suggests a cause. There is no marker, so the system's own reason for the
// failure cannot be filled in here.
inline const QString fileDeleteFailed = QStringLiteral("File Delete Failed\nWrite Protected ?");
inline const QString swapLists =
    QStringLiteral("Swop Passed List Entries to Audition List\n            Are you Sure ?");

// List files
inline const QString noFileListToSave = QStringLiteral("No Filelist to Save");
// The second line gives the answer No a meaning of its own, discarding the current list, so the
// dialog has to offer No and must not treat it as a mere cancel. The leading blanks indent the
// first line over the second; they survive in MessageDialog because it shows plain text, where
// markup would collapse them.
inline const QString mergeList =
    QStringLiteral("    Merge list into Current\n(NO will delete the Current List)");
inline const QString notAListFile = QStringLiteral("File is not an Audition or Passed List");
// Adjacent literals are joined with nothing between them, so the blank before a closing quote is
// what separates the words; only "\n" breaks the line on screen. %1 is the count and %2 the
// folders. With arg(3).arg(folders) the digits go in first, and a percent sign in a folder name is
// not searched again.
inline const QString namesNotText = QStringLiteral(
    "%1 file(s) were not added to the list, because their names are not UTF-8 text and the list could "
    "not name them again. They lie in:\n%2");
inline const QString folderNameNotText = QStringLiteral(
    "The folder %1 cannot be read, because its name is not UTF-8 text and no list could name its "
    "files.");
inline const QString namesWithLineBreak = QStringLiteral(
    "%1 file(s) were not added to the list, because their names hold a line break, which a list file "
    "cannot keep. They lie in:\n%2");
inline const QString saveAuditionListTitle = QStringLiteral("Save Audition List");
inline const QString savePassedListTitle = QStringLiteral("Save Passed List");
inline const QString openAuditionListTitle = QStringLiteral("Open Audition List");
inline const QString openPassedListTitle = QStringLiteral("Open Passed List");
inline const QString auditionListFilter = QStringLiteral("Audition List Files (*.ALS)");
inline const QString passedListFilter = QStringLiteral("Passed List Files (*.PLS)");
// The bare star also matches names without a dot, which "*.*" need not do.
inline const QString allFilesFilter = QStringLiteral("All Files (*)");

// Missing and invalid files
inline const QString checkingFiles = QStringLiteral("Checking Files");
// Differs from filesRemoved only in the capital R, as the two removeDefunct questions differ only
// in one letter's case. They are separate constants, so rewording one leaves the other as it is.
inline const QString auditionFilesRemoved = QStringLiteral("%1 File(s) Removed");
inline const QString removeDefunctPassed = QStringLiteral("Remove Defunct Entries from list ?");
inline const QString removeDefunctAudition = QStringLiteral("Remove Defunct entries from list ?");
inline const QString filesRemoved = QStringLiteral("%1 File(s) removed");
inline const QString filesNotFound = QStringLiteral("%1 File(s) not Found");
inline const QString allFilesValid = QStringLiteral("All Files appear to be Valid");
inline const QString selectFileToDelete = QStringLiteral("Please Select a File to delete");
inline const QString couldNotDeleteFile = QStringLiteral("Could Not Delete File");
// Meant for a count other than one: filling in 1 would give "1 Files", whereas couldNotDeleteFile
// has no marker and suits a single file.
inline const QString couldNotDeleteFiles = QStringLiteral("Could Not Delete %1 Files");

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
// Both values can be paths, and a path may hold a percent sign. Chained calls search the text
// already filled in: arg("a%1.wav") gives "Copying :a%1.wav --> %2", and a following arg("b") then
// replaces the %1 inside the name. One call, arg(from, to), fills both markers in a single pass.
inline const QString copyingFile = QStringLiteral("Copying :%1 --> %2");
// Report and question in one text, so it needs buttons that can answer the question, not OK alone.
inline const QString copyComplete = QStringLiteral("    Copy Complete\n\nClear Passed File List?");
inline const QString saveSelectedFileTitle = QStringLiteral("Save Selected File as ..");

// Preferences
inline const QString stopPlaybackFirst = QStringLiteral("Please Stop Playback First!");
inline const QString foldersMustDiffer =
    QStringLiteral("Default Wave and Default Output \nDirectories must be different !");
inline const QString selectMixerTitle = QStringLiteral("Select Mixer Application");
// The pattern lets every file through, because programs on Linux have no common extension;
// choosing a file under this filter does not show that it can be run.
inline const QString executablesFilter = QStringLiteral("Executables (*)");

// Folder tree
inline const QString folderGone = QStringLiteral("Folder no longer there: %1");

// Auditioning
inline const QString paused = QStringLiteral("Paused");
inline const QString errorReadingFile = QStringLiteral(" Error Reading File: \n\n%1");
inline const QString fileNotFound = QStringLiteral("File Not Found");

// Mixer and audio properties
inline const QString noSoundSettings = QStringLiteral(
    "No sound settings program is installed.\nInstall one, such as pavucontrol, to set the sound devices.");
inline const QString mixerNotStarted =
    QStringLiteral("The mixer program could not be started:\n%1\n\nInstall a volume control, such as "
                   "pavucontrol, or choose one in Preferences.");

// Printing a list
inline const QString preparingPrint = QStringLiteral("Preparing Print...");
inline const QString cannotPrintTo = QStringLiteral("Cannot print to %1");
inline const QString printTitle = QStringLiteral("Cantrevo !");
// Ends in a separator and has no marker, so what follows is appended. Calling arg() on it would
// insert nothing and log a warning.
inline const QString passedListPrint = QStringLiteral("Passed List Print - ");
inline const QString auditionListPrint = QStringLiteral("Audition List Print - ");
inline const QString printFileDetails = QStringLiteral("File Details");
inline const QString printNotes = QStringLiteral("Notes");
inline const QString printFileDate = QStringLiteral("File Date : %1    Filesize : %2 Bytes");
// The unit is part of the text, so the caller passes the rate in thousands: 44100 Hz goes in as
// 44.1 and reads "44.1KHz".
inline const QString printSampleRate = QStringLiteral("Sample Rate : %1KHz    Bit Length : %2 Bits ");
inline const QString printStereo = QStringLiteral("File Format : Stereo ");
inline const QString printMono = QStringLiteral("File Format : Mono ");
inline const QString printFileNotFound = QStringLiteral("File not found");
inline const QString printCannotLoad = QStringLiteral("Cannot load file : %1");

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
// The unit is fixed here too, so a byte count has to be scaled before it is filled in.
inline const QString megabytes = QStringLiteral("%1 Mb");

} // namespace cantrevo::texts
