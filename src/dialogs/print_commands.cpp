/*
 * Prints one of the window's lists and sets up the window's printer. printChosenList first lets
 * SelectPrint store the choice of list in the window, then joins printList, which reads that
 * choice back through printAudition(). Both printer dialogs work on the one QPrinter that the
 * window lends, and a hook kept in a function-local static can stand in for either.
 */
#include "dialogs/print_commands.h"

#include "components/help_topics.h"
#include "components/message_dialog.h"
#include "components/message_texts.h"
#include "dialogs/list_report.h"
#include "dialogs/main_window_access.h"
#include "dialogs/select_print.h"

#include <utility>

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace cantrevo {

namespace {

constexpr int printStatusPanel = 2;

PrinterDialogHook& printDialogHook() {
    static PrinterDialogHook hook;
    return hook;
}

PrinterDialogHook& printSetupHook() {
    static PrinterDialogHook hook;
    return hook;
}

// The dialog writes the user's choices into the printer it is given, which printList then prints
// with.
bool runPrintDialog(QPrinter& printer, QWidget* parent) {
    if (const PrinterDialogHook& hook = printDialogHook())
        return hook(printer);
    QPrintDialog dialog(&printer, parent);
    // The report prints every page, as many copies as asked.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize |
                      QAbstractPrintDialog::PrintCollateCopies);
    return dialog.exec() == QDialog::Accepted;
}

// Empties the print status panel when the command ends, whichever way it ends.
class PrintStatusClearer {
public:
    // Copying is deleted below so that the panel is cleared once for each command.
    explicit PrintStatusClearer(MainWindowAccess& window) : window_(window) {}
    ~PrintStatusClearer() { window_.showStatus(printStatusPanel, QString()); }
    PrintStatusClearer(const PrintStatusClearer&) = delete;
    PrintStatusClearer& operator=(const PrintStatusClearer&) = delete;

private:
    MainWindowAccess& window_;
};

// Names the target in the error message: a set output file, such as /tmp/list.pdf, takes
// precedence over the printer's name.
QString printerName(const QPrinter& printer) {
    return printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
}

} // namespace

void printChosenList(MainWindowAccess& window) {
    if (window.playing()) {
        showMessage(window.window(), MessageKind::Warning, texts::stopPlaybackFirst, MessageButton::OK,
                    HelpContext::StopPlaybackFirst);
        return;
    }
    SelectPrint dialog(window, window.window());
    if (dialog.showModal() == QDialog::Accepted)
        printList(window);
}

void printList(MainWindowAccess& window) {
    // Made before the first return, so that its destructor clears the panel after a Cancel, a
    // success or a reported failure alike.
    const PrintStatusClearer clearer(window);
    QPrinter& printer = window.printer();
    if (!runPrintDialog(printer, window.window()))
        return;
    window.showStatus(printStatusPanel, texts::preparingPrint);
    const WindowList list = window.printAudition();
    if (!printListReport(printer, list, window.entries(list), window.tempWave()))
        showMessage(window.window(), MessageKind::Error, texts::cannotPrintTo.arg(printerName(printer)),
                    MessageButton::OK);
}

void setUpPrinter(MainWindowAccess& window) {
    if (const PrinterDialogHook& hook = printSetupHook()) {
        // The hook's answer is of no use here, as nothing follows the page setup.
        hook(window.printer());
        return;
    }
    QPageSetupDialog dialog(&window.printer(), window.window());
    dialog.exec();
}

PrinterDialogHook setPrintDialogHook(PrinterDialogHook hook) {
    // Returns the earlier hook, so that a caller can put it back.
    return std::exchange(printDialogHook(), std::move(hook));
}

PrinterDialogHook setPrintSetupHook(PrinterDialogHook hook) {
    return std::exchange(printSetupHook(), std::move(hook));
}

} // namespace cantrevo
