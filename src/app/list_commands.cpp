/*
 * Carries out the commands of the two lists. Where a command asks a question or runs a file
 * dialog, that comes before the list is changed, and afterwards the window recomputes its command
 * states. Opening goes from chooseListToOpen or a recent name to readInto and then to
 * checkOpenedList, which may drop the entries of missing files. The window's services are
 * callbacks in window_ and are called without a test, so those a command uses must be set.
 */
#include "app/list_commands.h"

#include "app/file_checks.h"
#include "app/list_file.h"
#include "components/file_helpers.h"
#include "components/help_topics.h"
#include "components/listable_names.h"
#include "components/message_dialog.h"
#include "components/message_texts.h"

#include <utility>

#include <QFileDialog>

namespace cantrevo {

namespace {

// One hook serves the whole program. Keeping it inside a function means it is made at the first
// call, whatever the start-up order of other statics.
ListCommands::FileDialogHook& fileDialogHook() {
    static ListCommands::FileDialogHook hook;
    return hook;
}

QString runFileDialog(QFileDialog& dialog) {
    if (const ListCommands::FileDialogHook& hook = fileDialogHook())
        return hook(dialog);
    // value(0) gives an empty string when nothing is selected, so callers have one case to test,
    // the empty name.
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

// Asks whether the file is merged into the list; closing the question merges, as Yes does.
bool userWantsMerge(QWidget* parent) {
    return showMessage(parent, MessageKind::Confirmation, texts::mergeList,
                       MessageButton::Yes | MessageButton::No, HelpContext::MergeList,
                       MessageButton::Yes) != MessageButton::No;
}

} // namespace

ListCommands::ListCommands(AuditionLists& lists, ListCommandWindow window)
    : lists_(lists), window_(std::move(window)) {}

ListCommands::FileDialogHook ListCommands::setFileDialogHook(FileDialogHook hook) {
    // The former hook goes back to the caller, who can restore it later.
    return std::exchange(fileDialogHook(), std::move(hook));
}

void ListCommands::deleteEntry(WindowList list) {
    FileList& entries = lists_.list(list);
    if (entries.selectedRow() < 0) {
        const QString& text = list == WindowList::Audition ? texts::selectEntryToDeleteAudition
                                                           : texts::selectEntryToDeletePassed;
        showMessage(window_.parent, MessageKind::Error, text, MessageButton::OK,
                    HelpContext::SelectEntryToDelete);
    } else {
        entries.removeAt(entries.selectedRow());
    }
    window_.checkButtons();
}

void ListCommands::clearList(WindowList list) {
    lists_.list(list).clear();
    window_.checkButtons();
}

void ListCommands::deleteSelectedFile(WindowList list) {
    FileList& entries = lists_.list(list);
    const int row = entries.selectedRow();
    if (row < 0)
        return;
    if (showMessage(window_.parent, MessageKind::Confirmation, texts::deleteSelectedFile,
                    MessageButton::Yes | MessageButton::No, HelpContext::DeleteFile) != MessageButton::Yes)
        return;
    // The entry leaves the list only once the file is deleted, so a failed deletion keeps the file
    // in reach.
    if (deleteFile(entries.entry(row)))
        entries.removeAt(row);
    else
        showMessage(window_.parent, MessageKind::Error, texts::fileDeleteFailed, MessageButton::OK,
                    HelpContext::DeleteFailed);
    window_.checkButtons();
}

void ListCommands::swapLists() {
    // An empty Passed list has nothing to put into the Audition list, so the question is not even
    // asked.
    if (lists_.passed().count() == 0)
        return;
    if (showMessage(window_.parent, MessageKind::Confirmation, texts::swapLists,
                    MessageButton::Yes | MessageButton::No, HelpContext::SwapLists) != MessageButton::Yes)
        return;
    lists_.swap();
    window_.checkButtons();
}

void ListCommands::saveList(WindowList list) {
    const FileList& entries = lists_.list(list);
    if (entries.count() == 0) {
        showMessage(window_.parent, MessageKind::Error, texts::noFileListToSave, MessageButton::OK,
                    HelpContext::NoListToSave);
        return;
    }
    const bool audition = list == WindowList::Audition;
    QFileDialog dialog(window_.parent, audition ? texts::saveAuditionListTitle : texts::savePassedListTitle);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(
        {audition ? texts::auditionListFilter : texts::passedListFilter, texts::allFilesFilter});
    // A name typed without an extension gets this one. It has to be upper case, because
    // listFileKindOf compares case and openRecentList would not recognise ".als".
    dialog.setDefaultSuffix(audition ? QStringLiteral("ALS") : QStringLiteral("PLS"));
    const QString fileName = runFileDialog(dialog);
    if (fileName.isEmpty())
        return;
    try {
        writeListFile(fileName, entries.entries());
    } catch (const EFileError& error) {
        showError(window_.parent, error);
        return;
    }
    // Reached only after a complete write, so a failed save does not get onto the recent lists.
    window_.addRecentList(fileName);
}

QString ListCommands::chooseListToOpen(const QString& title, const QString& filter, const QString& suffix) {
    QFileDialog dialog(window_.parent, title);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // A name that names no file is taken too; reading it then reports the error.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({filter, texts::allFilesFilter});
    dialog.setDefaultSuffix(suffix);
    if (!lastOpened_.isEmpty())
        dialog.selectFile(lastOpened_);
    QString fileName = runFileDialog(dialog);
    // Kept even if the file then cannot be read. Both open commands share it, so the Passed dialog
    // may start on the last Audition file.
    if (!fileName.isEmpty())
        lastOpened_ = fileName;
    return fileName;
}

bool ListCommands::readInto(FileList& list, const QString& fileName, bool askToMerge) {
    // The question is put only when the caller wants it and the list has entries; otherwise the
    // file's entries replace the list. Answering does not commit to anything yet, since a failed
    // read below still leaves the list as it was.
    const bool merge = askToMerge && list.count() > 0 && userWantsMerge(window_.parent);
    QStringList read;
    RefusedNames refused;
    try {
        read = readListFile(fileName, &refused);
    } catch (const EFileError& error) {
        showError(window_.parent, error);
        return false;
    }
    // With A and B in the list and B and C in the file, merging gives A, B, C and replacing gives
    // B, C.
    if (merge)
        list.merge(read);
    else
        list.replace(read);
    reportRefusedNames(window_.parent, refused);
    return true;
}

void ListCommands::checkOpenedList(WindowList list) {
    if (window_.autoCheckExist())
        window_.removeMissingFiles(list);
}

void ListCommands::openAuditionList() {
    const QString fileName =
        chooseListToOpen(texts::openAuditionListTitle, texts::auditionListFilter, QStringLiteral("ALS"));
    if (!fileName.isEmpty() && readInto(lists_.audition(), fileName, true)) {
        window_.addRecentList(fileName);
        checkOpenedList(WindowList::Audition);
    }
    window_.checkButtons();
}

void ListCommands::openPassedList() {
    const QString fileName =
        chooseListToOpen(texts::openPassedListTitle, texts::passedListFilter, QStringLiteral("PLS"));
    if (fileName.isEmpty())
        return;
    // No merge question here: the Passed list is replaced even when it has entries.
    if (readInto(lists_.passed(), fileName, false)) {
        window_.addRecentList(fileName);
        checkOpenedList(WindowList::Passed);
    }
    window_.checkButtons();
}

// Unlike openPassedList, this asks about merging for either list, and it does not put the name on
// the recent lists again.
void ListCommands::openRecentList(const QString& fileName) {
    const ListFileKind kind = listFileKindOf(fileName);
    if (kind == ListFileKind::Unknown) {
        showMessage(window_.parent, MessageKind::Error, texts::notAListFile, MessageButton::OK,
                    HelpContext::NotAListFile);
        checkOpenedList(WindowList::Audition);
    } else {
        const WindowList list = kind == ListFileKind::Audition ? WindowList::Audition : WindowList::Passed;
        if (readInto(lists_.list(list), fileName, true))
            checkOpenedList(list);
    }
    window_.checkButtons();
}

} // namespace cantrevo
