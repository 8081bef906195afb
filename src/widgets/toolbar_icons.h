#pragma once
// The pictures of the auditioning window: its toolbar glyphs, the program's icon, the quick-copy
// drop target and the splash picture. Main thread only (they make pixmaps).

#include <QIcon>
#include <QPixmap>
#include <QSize>

class QPainter;
class QRect;

namespace cantrevo {

enum class ToolbarGlyph {
    Exit,
    Preferences,
    Search,
    Mixer,
    AudioProperties,
    Print,
    Loop,
    Stop,
    Skip,
    Pause,
    Play,
    OpenList,
    SaveList,
    DeleteEntry,
    ClearList,
    Bpm,
    SwapLists,
    CopyFiles,
};

// The desktop theme's icon for the glyph where the theme has one under its standard name, else
// our own drawing of it.
QIcon toolbarIcon(ToolbarGlyph glyph);
// The program's icon, for its windows and its desktop entry.
QIcon applicationIcon();
// A folder taking in a file, shown where files are dropped to be copied.
QIcon quickCopyIcon();
// The same picture over size logical pixels, on transparency, drawn for a device-pixel ratio of dpr.
QPixmap quickCopyPicture(QSize size, qreal dpr);
// Paints that picture over the rectangle, drawn for the pixels of the device the painter paints on.
void paintQuickCopyPicture(QPainter& painter, const QRect& rect);
// The splash picture stretched over size logical pixels, drawn for a device-pixel ratio of dpr.
QPixmap splashPicture(QSize size, qreal dpr);

} // namespace cantrevo
