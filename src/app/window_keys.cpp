/*
 * Sees key presses ahead of the control they are meant for, matches them with menu shortcuts and
 * works out the help context in force. KeyPreviewFilter hangs on the application object, so events
 * for other windows pass through it too, and liesIn sorts those out. shortcutOf turns a key press
 * into the sequence that findShortcut compares with the actions' shortcuts. Help contexts are read
 * from a property of widgets and actions, where 0 counts as none.
 */
#include "app/window_keys.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QVariant>

namespace cantrevo {

namespace {

const char* const helpContextProperty = "helpContext";

// The widget and each widget it lies in, across the windows of menus and floating toolbars.
bool liesIn(const QObject* object, const QWidget* window) {
    // Qt hands a key to a QWindow before the widget. That object is turned away here, which also
    // makes the cast below valid.
    if (!object->isWidgetType())
        return false;
    for (auto* widget = static_cast<const QWidget*>(object); widget != nullptr;
         widget = widget->parentWidget()) {
        // Tested before the dialog check, so a window that is itself a QDialog still matches.
        if (widget == window)
            return true;
        // A dialog the window owns is a window of its own: its keys are its own.
        if (qobject_cast<const QDialog*>(widget) != nullptr)
            return false;
    }
    return false;
}

MenuShortcut findShortcutBelow(const QWidget& menu, const QKeySequence& keys, bool ancestorsEnabled) {
    for (QAction* action : menu.actions()) {
        // Handed down the recursion: an enabled item under a disabled sub-menu is found, but with
        // runnable false. The first match in menu order ends the search, even a disabled one.
        const bool enabled = ancestorsEnabled && action->isEnabled();
        if (QMenu* submenu = action->menu()) {
            if (const MenuShortcut found = findShortcutBelow(*submenu, keys, enabled);
                found.action != nullptr)
                return found;
        } else if (!action->isSeparator() && action->shortcut() == keys) {
            return {action, enabled};
        }
    }
    return {};
}

int contextOf(const QObject* object) {
    return object->property(helpContextProperty).toInt();
}

} // namespace

KeyPreviewFilter::KeyPreviewFilter(QWidget* window, Handler handler)
    : QObject(window), window_(window), handler_(std::move(handler)) {
    qApp->installEventFilter(this);
}

bool KeyPreviewFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && liesIn(watched, window_))
        return handler_(watched, *static_cast<QKeyEvent*>(event));
    return false;
}

QKeySequence shortcutOf(const QKeyEvent& key) {
    // Without this, Ctrl and the keypad's plus would not equal a shortcut stored as Ctrl++.
    return QKeySequence(QKeyCombination(key.modifiers() & ~Qt::KeypadModifier, Qt::Key(key.key())));
}

MenuShortcut findShortcut(const QWidget& menu, const QKeySequence& keys) {
    return findShortcutBelow(menu, keys, true);
}

int currentHelpContext(const QWidget& window) {
    const QWidget* start = QApplication::focusWidget();
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        if (const QAction* item = menu->activeAction()) {
            // An item that opens a sub-menu has its context on that QMenu, not on the action.
            const QObject* described =
                item->menu() != nullptr ? static_cast<const QObject*>(item->menu()) : item;
            if (const int context = contextOf(described); context != 0)
                return context;
        }
        start = menu;
    }
    for (const QWidget* widget = start; widget != nullptr; widget = widget->parentWidget()) {
        if (const int context = contextOf(widget); context != 0)
            return context;
    }
    // Reached when the walk found no context, for instance when nothing has the focus.
    return contextOf(&window);
}

} // namespace cantrevo
