#include "app/window_storage.h"

#include "components/settings_file.h"
#include "components/settings_keys.h"
#include "widgets/background_colors.h"
#include "widgets/level.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include <QFont>
#include <QGuiApplication>
#include <QListWidget>
#include <QMainWindow>
#include <QScreen>
#include <QToolBar>

namespace cantrevo {

namespace {

using namespace SettingsKeys;

// A colour as a whole number of 32 bits, as the settings file holds it.
QString colourText(const QColor& colour) {
    // The cast makes opaque colours negative: opaque white, 0xFFFFFFFF, is written as -1 and
    // opaque black, 0xFF000000, as -16777216.
    return QString::number(static_cast<int>(colour.rgba()));
}

std::optional<QColor> readColour(const SettingsFile& settings, const QString& key) {
    // No stored colour is fully transparent, so that value stands for a missing key.
    const int value = settings.readInteger(key, 0);
    if (value == 0)
        return std::nullopt;
    // The cast back restores the bit pattern, so -1 is opaque white again. fromRgba keeps the
    // alpha byte, which the QColor constructor for a QRgb would ignore.
    return QColor::fromRgba(static_cast<QRgb>(value));
}

void restoreFont(const SettingsFile& settings, const QString& key, QListWidget& list) {
    QFont font;
    // fromString returns false for text it cannot parse, and the list then keeps its font.
    if (const QString text = settings.readString(key); !text.isEmpty() && font.fromString(text))
        list.setFont(font);
}

// The meters' bar colours: key, meter, getter and setter of one colour.
struct BarColour {
    QLatin1String key;
    // Names a member of StoredWindow rather than a meter, so the table can be built before any
    // window exists.
    MMLevel* StoredWindow::*meter;
    QColor (MMLevel::*get)() const;
    void (MMLevel::*set)(const QColor&);
};

// In the order the settings file keeps them.
const std::array barColours{
    BarColour{LeftMeterBar1Color, &StoredWindow::levelL, &MMLevel::bar1Color, &MMLevel::setBar1Color},
    BarColour{LeftMeterBar3Color, &StoredWindow::levelL, &MMLevel::bar3Color, &MMLevel::setBar3Color},
    BarColour{LeftMeterBar2Color, &StoredWindow::levelL, &MMLevel::bar2Color, &MMLevel::setBar2Color},
    BarColour{RightMeterBar1Color, &StoredWindow::levelR, &MMLevel::bar1Color, &MMLevel::setBar1Color},
    BarColour{RightMeterBar2Color, &StoredWindow::levelR, &MMLevel::bar2Color, &MMLevel::setBar2Color},
    BarColour{RightMeterBar3Color, &StoredWindow::levelR, &MMLevel::bar3Color, &MMLevel::setBar3Color},
};

// The dock the toolbar sits in; empty while it floats.
QString dockedTo(const ToolbarHome& home) {
    // An empty name equals no dock name that has text, so on the next start dockTo leaves such a
    // toolbar where the window put it.
    if (home.toolbar->isFloating())
        return {};
    // Areas other than the left one are stored as the top dock. A toolbar without a left dock is
    // stored as top wherever it is docked.
    if (home.leftDock != nullptr && home.docks->toolBarArea(home.toolbar) == Qt::LeftToolBarArea)
        return QLatin1String(home.leftDock);
    return QLatin1String(home.topDock);
}

void dockTo(const ToolbarHome& home, const QString& dock) {
    // addToolBar moves a toolbar the window already holds and puts it at the end of the area's
    // current line, so toolbars restored to the same area follow each other in the order of
    // StoredWindow::toolbars. A name that fits neither dock moves nothing.
    if (dock == QLatin1String(home.topDock))
        home.docks->addToolBar(Qt::TopToolBarArea, home.toolbar);
    else if (home.leftDock != nullptr && dock == QLatin1String(home.leftDock))
        home.docks->addToolBar(Qt::LeftToolBarArea, home.toolbar);
}

// A placement from the settings file may be of any size and anywhere, and a small screen may hold
// less than the window's first size: the window is made to fit the available area of the screen it
// lands on (the primary one when it lands on none) and moved into it, so that it opens whole and is
// saved back so.
void keepOnScreen(QWidget& window) {
    if (window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    const QRect inner = window.geometry();
    const QRect frame = window.frameGeometry();
    const QMargins border(inner.left() - frame.left(), inner.top() - frame.top(),
                          frame.right() - inner.right(), frame.bottom() - inner.bottom());
    const QScreen* screen = QGuiApplication::screenAt(frame.center());
    if (screen == nullptr)
        screen = window.screen();
    if (screen == nullptr)
        return;
    const QRect available = screen->availableGeometry();
    QRect placed = frame;
    placed.setSize(
        placed.size().boundedTo(available.size()).expandedTo(window.minimumSize().grownBy(border)));
    placed.moveLeft(std::clamp(placed.left(), available.left(),
                               std::max(available.left(), available.right() - placed.width() + 1)));
    placed.moveTop(std::clamp(placed.top(), available.top(),
                              std::max(available.top(), available.bottom() - placed.height() + 1)));
    if (placed != frame)
        window.setGeometry(placed.marginsRemoved(border));
}

} // namespace

void restoreWindow(const SettingsFile& settings, const StoredWindow& stored) {
    if (const QByteArray placement = settings.readBytes(WindowPlacement); !placement.isEmpty())
        stored.window->restoreGeometry(placement);
    // The first size too, on a screen smaller than it.
    keepOnScreen(*stored.window);
    restoreFont(settings, AudlistFont, *stored.audList);
    restoreFont(settings, PassedListFont, *stored.passedList);
    if (const std::optional<QColor> colour = readColour(settings, PassedListColor))
        setListBackground(*stored.passedList, *colour);
    if (const std::optional<QColor> colour = readColour(settings, AudlistColor))
        setListBackground(*stored.audList, *colour);
    for (const ToolbarHome& home : stored.toolbars)
        dockTo(home, settings.readString(QLatin1String(home.key)));
    for (const BarColour& bar : barColours) {
        if (const std::optional<QColor> colour = readColour(settings, bar.key))
            ((stored.*bar.meter)->*bar.set)(*colour);
    }
}

bool saveWindow(SettingsFile& settings, const StoredWindow& stored) {
    // saveGeometry returns binary data, which Base64 turns into plain characters that fit a text
    // value. The toolbar and meter entries are appended below, so the file is touched only once
    // the whole list is ready.
    QList<std::pair<QString, QString>> values{
        {WindowPlacement, QString::fromLatin1(stored.window->saveGeometry().toBase64())},
        {AudlistFont, stored.audList->font().toString()},
        {PassedListFont, stored.passedList->font().toString()},
        {PassedListColor, colourText(listBackground(*stored.passedList))},
        {AudlistColor, colourText(listBackground(*stored.audList))},
    };
    for (const ToolbarHome& home : stored.toolbars)
        values.append({QLatin1String(home.key), dockedTo(home)});
    for (const BarColour& bar : barColours)
        values.append({bar.key, colourText(((stored.*bar.meter)->*bar.get)())});
    return settings.writeStrings(values);
}

} // namespace cantrevo
