#pragma once
// The format dialog of a batch conversion, "fBatchWaveFormat": it lists the chosen files and takes the
// destination folder (made on request), whether existing files are replaced, an optional file name
// prefix and the target format, which is built when the dialog hides. Its OK button closes it only
// with a folder that exists and may be written; otherwise it closes as cancelled, having said why
// once. Main thread only.

#include <functional>
#include <memory>

#include <QDialog>
#include <QStringList>

namespace Ui {
class BatchWaveFormat;
}

namespace cantrevo {

class WaveFormatChoice;

class BatchWaveFormat : public QDialog {
    Q_OBJECT
public:
    explicit BatchWaveFormat(QWidget* parent = nullptr);
    ~BatchWaveFormat() override;

    // Lists the files by name and proposes the first one's folder as the destination.
    void listFiles(const QStringList& fullNames);

    // The answers, set when OK is clicked.
    const QString& batchDestDir() const { return batchDestDir_; }
    bool batchOverwrite() const { return batchOverwrite_; }
    bool batchUsePrefix() const { return batchUsePrefix_; }
    const QString& batchPrefix() const { return batchPrefix_; }

    // The target channels, bits and rate as chosen so far, and the format they made when the
    // dialog hid.
    const WaveFormatChoice& formatChoice() const { return *choice_; }

    // What a refused prefix character sounds: QApplication::beep() unless replaced. Returns the
    // beeper it replaces.
    using Beeper = std::function<void()>;
    static Beeper setBeeper(Beeper beeper);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void bbOKClick();
    // True when the folder exists or was made on request and may be written; otherwise the user
    // has been told (or has declined to make it).
    bool destinationReady(const QString& folder);

    std::unique_ptr<Ui::BatchWaveFormat> ui_;
    WaveFormatChoice* choice_;
    QString batchDestDir_;
    bool batchOverwrite_ = false;
    bool batchUsePrefix_ = false;
    QString batchPrefix_;
};

} // namespace cantrevo
