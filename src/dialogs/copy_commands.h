#pragma once
// Copying files out of the lists: every file of the Passed list into one folder (the Copy command),
// and one entry to a name chosen in the save dialog (the quick copy dropped onto the window's image).
// A copy never writes onto its own source, and replaces an existing file only once it is complete.
// Main thread only: the bytes move on a thread of their own while the window stays usable, and a
// close of the window waits for the copy to end.

#include <QString>

namespace cantrevo {

class MainWindowAccess;

class CopyCommand {
public:
    explicit CopyCommand(MainWindowAccess& window) : window_(window) {}

    // Copies the Passed list's files into the folder chosen in the folder dialog, which offers the
    // folder of a run that failed; a run stopped early by a close goes on into its folder at once.
    void copyPassedFiles();

    // The folder of the run under way, or of one that ended early; empty otherwise.
    const QString& copyDestDir() const { return copyDestDir_; }

private:
    // Copies the entries into the folder, which exists.
    void copyInto(const QString& folder);

    MainWindowAccess& window_;
    QString copyDestDir_;
    // The last run kept its folder because a copy or the folder's creation failed.
    bool lastRunFailed_ = false;
};

// Copies source to a name chosen in the save dialog, replacing a file of that name; true when it was
// copied. Nothing happens for an empty source.
bool quickCopy(MainWindowAccess& window, const QString& source);

// Lets the owner write the file (a file the user cannot write counts as read-only).
void clearReadOnly(const QString& path);

} // namespace cantrevo
