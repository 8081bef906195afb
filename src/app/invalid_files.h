#pragma once
// The dialog listing the files that cannot be loaded or played, from which the user deletes them
// from disk, all at once or one by one. Main thread only.

#include <functional>
#include <memory>

#include <QDialog>
#include <QStringList>

class QListWidget;
class QPushButton;

namespace Ui {
class InvalidFiles;
}

namespace cantrevo {

class InvalidFiles : public QDialog {
    Q_OBJECT
public:
    explicit InvalidFiles(const QStringList& paths, QWidget* parent = nullptr);
    ~InvalidFiles() override;

    QStringList paths() const;
    QListWidget* lbKfiles() const;
    QPushButton* bbDeleteAll() const;
    QPushButton* bbSelected() const;
    QPushButton* bbOK() const;
    QPushButton* bbCancel() const;

    // Shows the dialog modally; while a hook is set the hook runs in its place, given the dialog.
    void showModal();
    using ShowHook = std::function<void(InvalidFiles& dialog)>;
    static ShowHook setShowHook(ShowHook hook);

private:
    // Deletes every listed file that exists; the paths of files that could not be deleted stay
    // listed and are reported.
    void bbDeleteAllClick();
    void bbSelectedClick();

    std::unique_ptr<Ui::InvalidFiles> ui_;
};

} // namespace cantrevo
