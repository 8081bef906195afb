#pragma once
// The commands of the two lists that ask the user or touch files: deleting entries and files,
// clearing, swapping, saving and opening list files (with merge or replace) and the recent lists.
// Main thread only; the questions and file dialogs are modal.

#include "app/audition_lists.h"

#include <functional>

#include <QString>

class QFileDialog;
class QWidget;

namespace cantrevo {

// What the commands use of the window.
struct ListCommandWindow {
    QWidget* parent = nullptr;
    // Recomputes the command states and both headers.
    std::function<void()> checkButtons;
    // Puts a list file's name on the recent lists.
    std::function<void(const QString& fileName)> addRecentList;
    // The "Check Files Exist" setting: entries of missing files leave a list read from a file.
    std::function<bool()> autoCheckExist;
    std::function<void(WindowList list)> removeMissingFiles;
};

class ListCommands {
public:
    ListCommands(AuditionLists& lists, ListCommandWindow window);

    void deleteEntry(WindowList list);
    void clearList(WindowList list);
    void deleteSelectedFile(WindowList list);
    // The Passed list replaces the Audition list, after a question.
    void swapLists();
    void saveList(WindowList list);
    void openAuditionList();
    void openPassedList();
    // A recent list file goes to the list its extension names (".ALS" or ".PLS", case counting).
    void openRecentList(const QString& fileName);

    // Runs a file dialog set up by a command and returns the chosen file, empty when cancelled.
    // While a hook is set it runs in place of the dialog's exec.
    using FileDialogHook = std::function<QString(QFileDialog& dialog)>;
    static FileDialogHook setFileDialogHook(FileDialogHook hook);

private:
    // The name chosen in the open dialog, which keeps the last one opened; empty when cancelled.
    QString chooseListToOpen(const QString& title, const QString& filter, const QString& suffix);
    // Reads the file into the list: replacing an empty list or when the user says so, else merging.
    // The list changes only when the file was read; false (with the error shown) when it was not.
    bool readInto(FileList& list, const QString& fileName, bool askToMerge);
    // The tail of every successful open.
    void checkOpenedList(WindowList list);

    AuditionLists& lists_;
    ListCommandWindow window_;
    QString lastOpened_;
};

} // namespace cantrevo
