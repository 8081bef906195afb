/*
 * Converts wave files, one at a time or as a batch. convertSelectedFile loads a list entry into
 * the window's tempWave and hands over to convertTempWave, which asks for the target name, then
 * the format, and converts. runBatchConversion collects the sources and the answers of its dialog,
 * and convertEach works through them. On both paths the answers are copied out before the dialog
 * is destroyed, and a ToolRun lives while files are converted.
 */
#include "dialogs/conversion_commands.h"

#include "audio/wave.h"
#include "audio/wave_convert.h"
#include "components/help_topics.h"
#include "components/message_dialog.h"
#include "components/message_texts.h"
#include "dialogs/batch_wave_format.h"
#include "dialogs/main_window_access.h"
#include "dialogs/sel_wave_format.h"
#include "dialogs/tool_run_p.h"
#include "dialogs/wave_file_dialog.h"
#include "dialogs/wave_format_choice.h"
#include "playback/wave_file.h"

#include <exception>

#include <QDir>
#include <QFileInfo>

namespace cantrevo {

namespace {

// Panels count from 0, so this is the third one.
constexpr int statusPanel = 2;

// The batch dialog's answers, kept for the run.
struct BatchRun {
    QString destDir;
    bool overwrite = false;
    bool usePrefix = false;
    QString prefix;
    WaveFormatEx format{};

    // Keeps the source's file name and changes its folder: with destDir /out and the prefix new_
    // in use, /in/a.wav becomes /out/new_a.wav. The prefix is ignored unless usePrefix is set.
    QString targetOf(const QString& source) const {
        return QDir(destDir).filePath((usePrefix ? prefix : QString()) + QFileInfo(source).fileName());
    }
};

// Takes the sources in order. stopWanted is asked between files, so a file under way is finished,
// and a failed file does not keep the later ones from being tried.
void convertEach(MainWindowAccess& window, const QStringList& sources, const BatchRun& batch) {
    ToolRun run(window);
    // A wave of the run's own: what the window loads meanwhile cannot reach it.
    MMWave wave;
    for (const QString& source : sources) {
        if (run.stopWanted())
            return;
        const QString target = batch.targetOf(source);
        bool failed = false;
        try {
            wave.setFileName(source.toStdString());
            // With overwriting off, an existing target is left untouched, yet it is still added to
            // the list below.
            if (batch.overwrite || !QFileInfo::exists(target))
                ConvertWaveFile(wave, target.toStdString(), &batch.format);
            window.addToAuditionList(target);
        } catch (const std::exception&) {
            failed = true;
        }
        window.showStatus(statusPanel, texts::conversionOfFileCompleted.arg(source));
        // Cleared after a failure too, and ahead of the message box, so the next source starts
        // from a cleared wave.
        wave.Clear();
        if (failed)
            showMessage(window.window(), MessageKind::Error, texts::batchConversionFailed.arg(source),
                        MessageButton::OK, HelpContext::ConversionError);
    }
}

} // namespace

void convertSelectedFile(MainWindowAccess& window, WindowList list) {
    const int selected = window.selectedEntry(list);
    if (selected < 0) {
        showMessage(window.window(), MessageKind::Error, texts::selectFileToConvert, MessageButton::OK,
                    HelpContext::SelectFileFirst);
        return;
    }
    // value gives an empty string for an index past the end, where at would require a valid one.
    const QString entry = window.entries(list).value(selected);
    MMWaveFile& tempWave = window.tempWave();
    try {
        tempWave.Wave().CloseFile();
        tempWave.LoadFromFile(entry.toStdString());
    } catch (const std::exception& error) {
        showError(window.window(), error);
        return;
    }
    convertTempWave(window);
}

void convertTempWave(MainWindowAccess& window) {
    QWidget* parent = window.window();
    const QString target =
        runWaveFileDialog(parent, {WaveFileRequest::Mode::Save, texts::saveConvertedFileTitle,
                                   QStringLiteral("*.wav"), false})
            .value(0);
    if (target.isEmpty() || !replaceConfirmed(parent, target))
        return;
    MMWave& tempWave = window.tempWave().Wave();
    // A copy of the name, taken before the dialog and the conversion run their event loops; the
    // conversion opens the source by this name and does not read through tempWave.
    const QString source = QString::fromStdString(tempWave.FileName());
    // Declared outside the block so that it outlives the dialog, which holds a pointer to tempWave
    // and is gone before the conversion starts.
    WaveFormatEx format{};
    {
        SelWaveFormat dialog(parent);
        dialog.setSourceWave(&tempWave);
        if (dialog.exec() != QDialog::Accepted)
            return;
        format = dialog.formatChoice().targetFormat();
    }
    try {
        {
            // A wave of the conversion's own: what the window loads meanwhile cannot reach it.
            ToolRun run(window);
            MMWave wave;
            wave.setFileName(source.toStdString());
            ConvertWaveFile(wave, target.toStdString(), &format);
        }
        window.showStatus(statusPanel, texts::conversionCompleted);
        window.startStatusClearTimer();
        // Reached only when the conversion did not throw; after a failed one tempWave is not
        // switched to the target.
        tempWave.Clear();
        tempWave.setFileName(target.toStdString());
        try {
            window.addToAuditionList(QString::fromStdString(tempWave.FileName()));
        } catch (const std::exception&) {
            // Listing the new file is a courtesy; the conversion itself has succeeded.
        }
    } catch (const std::exception&) {
        showMessage(parent, MessageKind::Error, texts::conversionFailed, MessageButton::OK,
                    HelpContext::ConversionError);
    }
}

void runBatchConversion(MainWindowAccess& window) {
    QWidget* parent = window.window();
    const QStringList sources = runWaveFileDialog(
        parent, {WaveFileRequest::Mode::Open, texts::selectFilesForConversionTitle, QString(), true});
    if (sources.isEmpty())
        return;
    // Done before the format dialog opens, so the selections stay cleared even when that dialog is
    // cancelled.
    window.clearSelections();
    window.checkButtons();

    BatchRun batch;
    {
        BatchWaveFormat dialog(parent);
        dialog.listFiles(sources);
        if (dialog.exec() != QDialog::Accepted)
            return;
        // The values follow the order of BatchRun's fields. The two flags are both bool, so
        // swapping them would still compile.
        batch = {dialog.batchDestDir(), dialog.batchOverwrite(), dialog.batchUsePrefix(),
                 dialog.batchPrefix(), dialog.formatChoice().targetFormat()};
    }
    convertEach(window, sources, batch);
}

} // namespace cantrevo
