/*
 * Copies files out of the window's lists, either the whole Passed list into one folder or a single
 * file to a chosen name. copyPassedFiles settles the folder, creating it if the user agrees, and
 * hands it to copyInto, which copies entry by entry. Two members carry over from one Copy to the
 * next: an empty copyDestDir_ means ask, a kept one means go on, and a kept one with
 * lastRunFailed_ set means ask again with that folder filled in. quickCopy uses none of this
 * state.
 */
#include "dialogs/copy_commands.h"

#include "components/file_helpers.h"
#include "components/help_topics.h"
#include "components/message_dialog.h"
#include "components/message_texts.h"
#include "dialogs/copy_dir.h"
#include "dialogs/main_window_access.h"
#include "dialogs/tool_run_p.h"
#include "dialogs/wave_file_dialog.h"

#include <exception>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace cantrevo {

namespace {

constexpr int statusPanel = 2;

} // namespace

void CopyCommand::copyPassedFiles() {
    QWidget* parent = window_.window();
    // After a run that failed, the dialog offers its folder again, so that another can be chosen.
    if (copyDestDir_.isEmpty() || lastRunFailed_) {
        CopyDir dialog(window_.settings(), parent);
        if (lastRunFailed_)
            dialog.setFolder(copyDestDir_);
        // Reset before the dialog runs, so that a cancel forgets the failure together with the
        // folder.
        lastRunFailed_ = false;
        if (dialog.exec() != QDialog::Accepted) {
            copyDestDir_.clear();
            return;
        }
        copyDestDir_ = dialog.copyDestDir();
    }
    // Only this local copy loses its closing slash: "/music/" becomes "/music", while "/" stays,
    // since chopping it would leave an empty name.
    QString folder = copyDestDir_;
    if (folder.endsWith(u'/') && folder != u'/')
        folder.chop(1);
    // Confirmed without a folder: there is nowhere to copy to.
    if (folder.isEmpty()) {
        copyDestDir_.clear();
        return;
    }
    if (!QFileInfo(folder).isDir()) {
        if (showMessage(parent, MessageKind::Confirmation, texts::createDirectory,
                        MessageButton::Yes | MessageButton::Cancel,
                        HelpContext::CreateFolder) != MessageButton::Yes) {
            copyDestDir_.clear();
            return;
        }
        // Said once; the folder is kept for the next Copy's dialog.
        if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
            showMessage(parent, MessageKind::Error, texts::errorCreatingDirectory, MessageButton::OK);
            lastRunFailed_ = true;
            return;
        }
    }
    copyInto(folder);
}

void CopyCommand::copyInto(const QString& folder) {
    QWidget* parent = window_.window();
    // The list as it was at the start: entries removed meanwhile are still copied, none twice.
    const QStringList entries = window_.entries(WindowList::Passed);
    bool copied = false;
    {
        ToolRun run(window_);
        for (const QString& entry : entries) {
            // Returns with copyDestDir_ set and lastRunFailed_ false, the pair that lets the next
            // Copy skip the dialog.
            if (run.stopWanted())
                return;
            // Only the file name is kept, so /a/x.wav and /b/x.wav share one target and the second
            // has to pass replaceConfirmed.
            const QString name = QFileInfo(entry).fileName();
            const QString target = QDir(folder).filePath(name);
            if (!replaceConfirmed(parent, target))
                continue;
            window_.showStatus(statusPanel, texts::copyingFile.arg(name, folder));
            try {
                runBesideEventLoop([&] { CopyFileAs(entry, target); });
            } catch (const std::exception& error) {
                // The run ends here and keeps its folder, which the next Copy's dialog offers.
                showError(parent, error);
                lastRunFailed_ = true;
                return;
            }
            clearReadOnly(target);
            copied = true;
        }
    }
    // Asked only if at least one file was copied; when every replacement was declined, the list
    // stays and the folder is still forgotten.
    if (copied && showMessage(parent, MessageKind::Confirmation, texts::copyComplete,
                              MessageButton::Yes | MessageButton::No,
                              HelpContext::CopyComplete) == MessageButton::Yes) {
        window_.clearPassedList();
        window_.checkButtons();
    }
    window_.showStatus(statusPanel, QString());
    copyDestDir_.clear();
}

bool quickCopy(MainWindowAccess& window, const QString& source) {
    if (source.isEmpty())
        return false;
    QWidget* parent = window.window();
    const QString target =
        runWaveFileDialog(parent, {WaveFileRequest::Mode::Save, texts::saveSelectedFileTitle,
                                   QFileInfo(source).fileName(), false})
            .value(0);
    if (target.isEmpty())
        return false;
    ToolRun run(window);
    try {
        runBesideEventLoop([&] { CopyFileAs(source, target); });
    } catch (const std::exception& error) {
        showError(parent, error);
        return false;
    }
    return true;
}

// Adds the owner's write bit and keeps the other permissions; 07777 strips the file type, so
// 0100444 becomes 0444 | 0200 = 0644. A path that stat fails on is left alone.
void clearReadOnly(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat status {};
    if (::stat(native.constData(), &status) == 0 && (status.st_mode & S_IWUSR) == 0)
        ::chmod(native.constData(), (status.st_mode & 07777) | S_IWUSR);
}

} // namespace cantrevo
