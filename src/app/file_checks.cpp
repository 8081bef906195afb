/*
 * Finds list entries whose files are gone or will not load, and takes entries out of the lists
 * when their files are gone. Missing files are found by a test on disk, unloadable ones by loading
 * each file and catching what it throws. The dialog for bad files does not touch the lists, so the
 * entries are compared with the disk again once it closes.
 */
#include "app/file_checks.h"

#include "app/invalid_files.h"
#include "components/help_topics.h"
#include "components/message_dialog.h"
#include "components/message_texts.h"
#include "platform/files/mmio.h"

#include <utility>

#include <QFile>

namespace cantrevo {

bool fileIsMissing(const QString& entry) {
    return !mmioFileExists(QFile::encodeName(entry).toStdString());
}

bool deleteFile(const QString& path) {
    return mmioDeleteFile(QFile::encodeName(path).toStdString());
}

QStringList findInvalidFiles(const FileList& list, const std::function<void(const QString& path)>& load) {
    QStringList bad;
    for (int row = list.count() - 1; row >= 0; --row) {
        const QString path = list.entry(row);
        try {
            load(path);
        } catch (...) {
            // Whatever the load raised, the file counts as bad; its message is not shown.
            bad.append(path);
        }
    }
    return bad;
}

FileChecks::FileChecks(AuditionLists& lists, FileCheckWindow window)
    : lists_(lists), window_(std::move(window)) {}

void FileChecks::RemoveMissingFiles(WindowList list) {
    if (list == WindowList::Passed)
        window_.showStatus(texts::checkingFiles);
    const int removed = lists_.list(list).removeIf(fileIsMissing);
    const QString& format = list == WindowList::Passed ? texts::filesRemoved : texts::auditionFilesRemoved;
    // An empty text clears the panel when nothing was removed, which also takes away the checking
    // message shown for the Passed list.
    window_.showStatus(removed > 0 ? format.arg(removed) : QString());
    window_.startStatusTimer();
}

void FileChecks::checkFilesExist(WindowList list) {
    const QString& question =
        list == WindowList::Passed ? texts::removeDefunctPassed : texts::removeDefunctAudition;
    const MessageButton answer = showMessage(window_.parent, MessageKind::Confirmation, question,
                                             MessageButton::Yes | MessageButton::No | MessageButton::Cancel,
                                             HelpContext::RemoveMissingEntries);
    FileList& entries = lists_.list(list);
    if (answer == MessageButton::Yes) {
        const int removed = entries.removeIf(fileIsMissing);
        showMessage(window_.parent, MessageKind::Information, texts::filesRemoved.arg(removed),
                    MessageButton::OK);
    } else if (answer == MessageButton::No) {
        int missing = 0;
        for (int row = entries.count() - 1; row >= 0; --row)
            missing += fileIsMissing(entries.entry(row)) ? 1 : 0;
        showMessage(window_.parent, MessageKind::Information, texts::filesNotFound.arg(missing),
                    MessageButton::OK, HelpContext::FilesNotFound);
    } else {
        // Cancel leaves without a report and without recomputing the command states.
        return;
    }
    window_.checkButtons();
}

void FileChecks::checkFilesAreValid(WindowList list) {
    FileList& entries = lists_.list(list);
    const QStringList bad = findInvalidFiles(entries, window_.load);
    // An empty list also lands here, as no load has failed.
    if (bad.isEmpty()) {
        showMessage(window_.parent, MessageKind::Information, texts::allFilesValid, MessageButton::OK);
        return;
    }
    {
        InvalidFiles dialog(bad, window_.parent);
        dialog.showModal();
    }
    // Goes by what is on disk now, not by the list of bad files: a bad file that was kept stays
    // listed, and an entry whose file was missing from the start goes even if the user deleted
    // nothing.
    entries.removeIf(fileIsMissing);
    window_.checkButtons();
}

} // namespace cantrevo
