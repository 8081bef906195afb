#include "dialogs/wave_file_dialog.h"

#include "components/message_texts.h"
#include "dialogs/wave_preview.h"

#include <utility>

#include <QGridLayout>

namespace cantrevo {

namespace {

WaveFileHook& waveFileHook() {
    static WaveFileHook hook;
    return hook;
}

// Where the next dialog opens: the folder the last one ended in, as the desktop's dialogs do.
QString& lastFolder() {
    static QString folder;
    return folder;
}

} // namespace

WaveFileDialog::WaveFileDialog(const WaveFileRequest& request, QWidget* parent)
    : QFileDialog(parent, request.title), preview_(new WavePreview) {
    // The preview pane lives inside the dialog, which only Qt's own dialog allows.
    setOption(QFileDialog::DontUseNativeDialog);
    setOption(QFileDialog::DontConfirmOverwrite);
    setNameFilter(texts::waveFilesFilter);
    const bool saving = request.mode == WaveFileRequest::Mode::Save;
    setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    setFileMode(saving ? QFileDialog::AnyFile
                       : (request.multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile));
    if (saving)
        setDefaultSuffix(QStringLiteral("wav"));
    if (!lastFolder().isEmpty())
        setDirectory(lastFolder());
    if (!request.fileName.isEmpty())
        selectFile(request.fileName);

    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(preview_, 0, grid->columnCount(), grid->rowCount(), 1);
    // Room for the names and sizes of the files beside the preview.
    resize(820, 460);
    connect(this, &QFileDialog::currentChanged, preview_, &WavePreview::showFile);
    connect(this, &QDialog::finished, preview_, &WavePreview::stop);
}

QStringList runWaveFileDialog(QWidget* parent, const WaveFileRequest& request) {
    if (const WaveFileHook& hook = waveFileHook())
        return hook(request);
    WaveFileDialog dialog(request, parent);
    const bool chosen = dialog.exec() == QDialog::Accepted;
    lastFolder() = dialog.directory().absolutePath();
    return chosen ? dialog.selectedFiles() : QStringList();
}

WaveFileHook setWaveFileHook(WaveFileHook hook) {
    return std::exchange(waveFileHook(), std::move(hook));
}

} // namespace cantrevo
