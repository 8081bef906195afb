#pragma once
// The keys of the window: a preview that sees every key pressed in it before the focused control,
// the menu shortcuts looked up as the menus offer them, and the help context F1 opens.
// Main thread.

#include <functional>

#include <QKeySequence>
#include <QObject>

class QAction;
class QKeyEvent;
class QWidget;

namespace cantrevo {

// Calls handler with every key pressed in window (its menus and floating toolbars included)
// before the control it is for; a handler that returns true keeps the key from the control.
class KeyPreviewFilter : public QObject {
public:
    using Handler = std::function<bool(QObject* receiver, QKeyEvent& key)>;
    KeyPreviewFilter(QWidget* window, Handler handler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    Handler handler_;
};

// The key pressed as a shortcut: the same key on the keypad counts as the key.
QKeySequence shortcutOf(const QKeyEvent& key);

struct MenuShortcut {
    QAction* action = nullptr;
    // The item and every item it lies under are enabled.
    bool runnable = false;
};

// The item of menu (a menu bar or a menu, with its sub-menus) whose shortcut is keys.
MenuShortcut findShortcut(const QWidget& menu, const QKeySequence& keys);

// The help context of the item under the mouse of an open menu, else of the control with the focus;
// a control without one has the context of the control it lies in, the last being window.
int currentHelpContext(const QWidget& window);

} // namespace cantrevo
