#pragma once
// The BPM calculator: the length of the file loaded in the main window's player and the beats the
// user counts in it give its beats per minute, worked out again at every change of the count.
// Main thread only.

#include "dialogs/main_window_access.h"

#include <memory>

#include <QDialog>
#include <QString>

namespace Ui {
class BPM;
}

namespace cantrevo {

class BPM : public QDialog {
    Q_OBJECT
public:
    // fileName is the name shown, without its folder.
    BPM(MainWindowAccess& window, const QString& fileName);
    ~BPM() override;

    // Works out the length and the beats per minute from the count and the player's file as it
    // is now. A file without sample frames shows neither.
    void seNumLoopsChange();

    // Showing the calculator works the figures out first.
    void setVisible(bool visible) override;

private:
    void FormShow();

    std::unique_ptr<Ui::BPM> ui_;
    MainWindowAccess& window_;
};

// Check BPM of a list: loads its selected entry into the player and opens the calculator on it;
// with no entry selected only says so. A file that cannot be loaded raises as the player does,
// and no calculator opens.
void checkBpmOfSelected(MainWindowAccess& window, WindowList list);

} // namespace cantrevo
