#pragma once
// How the tool dialogs stand on the desktop and mark their buttons. Main thread only.

class QDialog;
class QPushButton;

namespace cantrevo {

// Places the dialog in the middle of the screen its parent (or the pointer) is on.
void centreOnScreen(QDialog& dialog);

// The button that closes with OK and the one that cancels, marked as such; OK answers Return and
// Cancel rejects the dialog.
void markOkAndCancel(QDialog& dialog, QPushButton* ok, QPushButton* cancel);

} // namespace cantrevo
