#pragma once
// The folder dialog of the Copy command, "fCopyDir": it opens showing the "Default Output Dir"
// setting and gives the folder as typed or chosen (OK) or none (Cancel). Main thread only.

#include <memory>

#include <QDialog>
#include <QString>

namespace Ui {
class CopyDir;
}

namespace cantrevo {

class SettingsFile;

class CopyDir : public QDialog {
    Q_OBJECT
public:
    // Opens showing the settings' "Default Output Dir".
    explicit CopyDir(const SettingsFile& settings, QWidget* parent = nullptr);
    ~CopyDir() override;

    // Shows folder in place of the setting.
    void setFolder(const QString& folder);

    // The folder exactly as shown when OK was clicked (a closing "/" included); empty after Cancel.
    const QString& copyDestDir() const { return copyDestDir_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::CopyDir> ui_;
    QString copyDestDir_;
};

} // namespace cantrevo
