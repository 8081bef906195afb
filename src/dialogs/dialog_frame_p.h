#pragma once
// How the tool dialogs stand on the desktop, mark their buttons and open their help. Main thread
// only.

class QDialog;
class QPushButton;

namespace cantrevo {

// Places the dialog in the middle of the screen its parent (or the pointer) is on.
void centreOnScreen(QDialog& dialog);

// The button that closes with OK and the one that cancels, marked as such; OK answers Return and
// Cancel rejects the dialog.
void markOkAndCancel(QDialog& dialog, QPushButton* ok, QPushButton* cancel);

// The help button and F1 open the help page of the dialog's "helpContext" property.
void connectHelp(QDialog& dialog, QPushButton* help);

} // namespace cantrevo
