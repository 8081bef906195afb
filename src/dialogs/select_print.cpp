/*
 * Asks which of two lists to print and stores the answer in the window on OK. showModal runs the
 * dialog or the hook set in its place, and its result tells the caller whether to go on.
 */
#include "dialogs/select_print.h"

#include "ui_select_print.h"

#include <utility>

#include <QScreen>

namespace cantrevo {

namespace {

SelectPrint::ShowHook& showHook() {
    static SelectPrint::ShowHook hook;
    return hook;
}

} // namespace

SelectPrint::SelectPrint(MainWindowAccess& window, QWidget* parent)
    : QDialog(parent), window_(window), ui_(std::make_unique<Ui::SelectPrint>()) {
    ui_->setupUi(this);
    // A small resizable tool window in the middle of the screen, not over its parent.
    setWindowFlags(Qt::Tool);
    // With 1920x1080 free at the origin and a 300x200 dialog, the centres (959, 539) and (149, 99)
    // put the corner at (810, 440).
    move(screen()->availableGeometry().center() - rect().center());
    connect(ui_->bbOK, &QPushButton::clicked, this, &SelectPrint::bbOKClick);
}

SelectPrint::~SelectPrint() = default;

QGroupBox* SelectPrint::rgPrintList() const {
    return ui_->rgPrintList;
}

QRadioButton* SelectPrint::rbAuditionList() const {
    return ui_->rbAuditionList;
}

QRadioButton* SelectPrint::rbPassedList() const {
    return ui_->rbPassedList;
}

QPushButton* SelectPrint::bbOK() const {
    return ui_->bbOK;
}

QPushButton* SelectPrint::bbCancel() const {
    return ui_->bbCancel;
}

// Passed is the answer whenever the audition button is not checked.
WindowList SelectPrint::chosenList() const {
    return ui_->rbAuditionList->isChecked() ? WindowList::Audition : WindowList::Passed;
}

int SelectPrint::showModal() {
    if (const ShowHook& hook = showHook())
        return hook(*this);
    return exec();
}

SelectPrint::ShowHook SelectPrint::setShowHook(ShowHook hook) {
    return std::exchange(showHook(), std::move(hook));
}

void SelectPrint::bbOKClick() {
    // Stored on OK alone, so a Cancel leaves the window's earlier choice standing.
    window_.setPrintAudition(chosenList());
    accept();
}

} // namespace cantrevo
