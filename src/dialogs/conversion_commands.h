#pragma once
// The conversion commands of the main window: one list entry or the file in its spare player into a
// file the user names, and a batch of chosen files into one folder, each into the PCM format picked in
// the command's format dialog. Every conversion reads through a wave of its own and writes through a
// temporary file that one rename puts in place. Main thread only: the event loop runs while a file
// converts, and a close of the window waits for the conversion to end.

namespace cantrevo {

class MainWindowAccess;
enum class WindowList : unsigned char;

// Loads the list's selected entry into the window's spare player and converts it.
void convertSelectedFile(MainWindowAccess& window, WindowList list);

// Converts the file loaded in the window's spare player, which then holds the new file.
void convertTempWave(MainWindowAccess& window);

// Converts the files chosen in the open dialog into the folder of the batch dialog, adding each
// result to the Audition list.
void runBatchConversion(MainWindowAccess& window);

} // namespace cantrevo
