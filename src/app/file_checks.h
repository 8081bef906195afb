#pragma once
// Entries whose files are missing or cannot be loaded: removing them quietly, the two checks the
// lists' menus offer, and the dialog from which failed files can be deleted. Every pass runs from
// the last entry to the first. Main thread only.

#include "app/audition_lists.h"

#include <functional>

#include <QString>
#include <QStringList>

class QWidget;

namespace cantrevo {

// A file-exists test on the entry's text fails (a folder is no file).
bool fileIsMissing(const QString& entry);
// Deletes the file; false when it cannot be deleted.
bool deleteFile(const QString& path);

// The entries, last to first, whose load throws. load is the player's wave loading a file.
QStringList findInvalidFiles(const FileList& list, const std::function<void(const QString& path)>& load);

// What the checks use of the window.
struct FileCheckWindow {
    QWidget* parent = nullptr;
    // Writes status panel 1 and shows it at once.
    std::function<void(const QString& text)> showStatus;
    // Starts the timer that clears the status panels.
    std::function<void()> startStatusTimer;
    // Loads a file into the player's wave; throws when it cannot.
    std::function<void(const QString& path)> load;
    // Recomputes the command states and both headers.
    std::function<void()> checkButtons;
};

class FileChecks {
public:
    FileChecks(AuditionLists& lists, FileCheckWindow window);

    // Removes the entries of missing files and reports the count in the status bar.
    void RemoveMissingFiles(WindowList list);
    // Asks, then removes or counts the entries of missing files and reports the count.
    void checkFilesExist(WindowList list);
    // Loads every entry; the files that fail are offered for deletion, after which the entries of
    // files that are gone leave the list.
    void checkFilesAreValid(WindowList list);

private:
    AuditionLists& lists_;
    FileCheckWindow window_;
};

} // namespace cantrevo
