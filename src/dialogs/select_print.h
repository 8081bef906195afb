#pragma once
// The small dialog in which the toolbar's Print asks which list to print; OK writes the choice
// into the window, where the File menu's Print finds it later. Main thread only.

#include "dialogs/main_window_access.h"

#include <functional>
#include <memory>

#include <QDialog>

class QGroupBox;
class QPushButton;
class QRadioButton;

namespace Ui {
class SelectPrint;
}

namespace cantrevo {

class SelectPrint : public QDialog {
    Q_OBJECT
public:
    explicit SelectPrint(MainWindowAccess& window, QWidget* parent = nullptr);
    ~SelectPrint() override;

    QGroupBox* rgPrintList() const;
    QRadioButton* rbAuditionList() const;
    QRadioButton* rbPassedList() const;
    QPushButton* bbOK() const;
    QPushButton* bbCancel() const;

    // The list the radio group names now.
    WindowList chosenList() const;

    // Shows the dialog modally and answers its result (QDialog::Accepted when OK closed it);
    // while a hook is set the hook runs in place of exec, given the dialog.
    int showModal();
    using ShowHook = std::function<int(SelectPrint& dialog)>;
    static ShowHook setShowHook(ShowHook hook);

private:
    void bbOKClick();

    MainWindowAccess& window_;
    std::unique_ptr<Ui::SelectPrint> ui_;
};

} // namespace cantrevo
