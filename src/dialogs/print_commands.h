#pragma once
// The window's printing commands over its narrow interface. Main thread only; each runs its
// dialogs modally.

#include <functional>

class QPrinter;

namespace cantrevo {

class MainWindowAccess;

// The toolbar's Print: refused with a warning while auditioning; otherwise asks which list to
// print and, when the dialog closes with OK, prints it as the File menu's Print does.
void printChosenList(MainWindowAccess& window);

// The File menu's Print: runs the print dialog over the window's printer and prints the list that
// printAudition() names, with "Preparing Print..." in status panel 2 meanwhile. A printer that
// fails is reported. Status panel 2 is empty afterwards, however the command ends.
void printList(MainWindowAccess& window);

// Print Setup: the page setup dialog over the window's printer, nothing else.
void setUpPrinter(MainWindowAccess& window);

// While set, a hook runs in place of the print dialog or of the page setup dialog, given the
// printer the dialog sets up, and answers true where the dialog would be accepted. Returns the
// hook it replaces.
using PrinterDialogHook = std::function<bool(QPrinter& printer)>;
PrinterDialogHook setPrintDialogHook(PrinterDialogHook hook);
PrinterDialogHook setPrintSetupHook(PrinterDialogHook hook);

} // namespace cantrevo
