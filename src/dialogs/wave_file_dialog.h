#pragma once
// The WAVE open and save dialogs: Qt's file dialog over WAVE files with a preview pane beside its file
// list. Commands ask through runWaveFileDialog, which a test hook may answer in the dialog's place.
// Main thread only.

#include <functional>

#include <QFileDialog>
#include <QString>
#include <QStringList>

namespace cantrevo {

class WavePreview;

struct WaveFileRequest {
    enum class Mode { Open, Save };
    Mode mode = Mode::Open;
    QString title;
    // The name proposed in the dialog's name field (a pattern such as "*.wav" filters the list).
    QString fileName;
    // Open only: several files may be chosen.
    bool multiSelect = false;
};

class WaveFileDialog : public QFileDialog {
    Q_OBJECT
public:
    // The dialog asks no question before a name that exists is chosen for saving: the commands do
    // where it matters.
    explicit WaveFileDialog(const WaveFileRequest& request, QWidget* parent = nullptr);

    WavePreview* preview() const { return preview_; }

private:
    WavePreview* preview_;
};

// Runs the dialog modally; returns the chosen full names in the dialog's order, or none when it was
// cancelled. It opens in the folder the last one was closed in.
QStringList runWaveFileDialog(QWidget* parent, const WaveFileRequest& request);

// While set, the hook answers every request in place of the dialog (none for a cancel). Returns the
// hook it replaces.
using WaveFileHook = std::function<QStringList(const WaveFileRequest& request)>;
WaveFileHook setWaveFileHook(WaveFileHook hook);

} // namespace cantrevo
