#include "widgets/toolbar_icons.h"

#include "widgets/device_pixels_p.h"

#include <cmath>

#include <QPainter>
#include <QString>
#include <QSvgRenderer>

// The pictures are compiled into this static library; registering them here, before any is used,
// keeps the linker from dropping them and spares callers a registration of their own. The
// registration must be made outside any namespace.
static void registerPictures() {
    // The local static runs the lambda on the first call only; later calls find it initialised.
    static const bool registered = [] {
        Q_INIT_RESOURCE(widget_icons);
        return true;
    }();
    (void)registered;
}

namespace cantrevo {
namespace {

struct GlyphNames {
    const char* theme; // the freedesktop name; empty where no standard icon fits
    const char* ours;  // our drawing, in the library's resources
};

GlyphNames namesOf(ToolbarGlyph glyph) {
    switch (glyph) {
    case ToolbarGlyph::Exit:
        return {"application-exit", "exit"};
    case ToolbarGlyph::Preferences:
        return {"preferences-system", "preferences"};
    case ToolbarGlyph::Search:
        return {"edit-find", "search"};
    case ToolbarGlyph::Mixer:
        return {"multimedia-volume-control", "mixer"};
    case ToolbarGlyph::AudioProperties:
        return {"audio-card", "audio-properties"};
    case ToolbarGlyph::Print:
        return {"document-print", "print"};
    case ToolbarGlyph::Loop:
        return {"media-playlist-repeat", "loop"};
    case ToolbarGlyph::Stop:
        return {"media-playback-stop", "stop"};
    case ToolbarGlyph::Skip:
        return {"media-skip-forward", "skip"};
    case ToolbarGlyph::Pause:
        return {"media-playback-pause", "pause"};
    case ToolbarGlyph::Play:
        return {"media-playback-start", "play"};
    case ToolbarGlyph::OpenList:
        return {"document-open", "open-list"};
    case ToolbarGlyph::SaveList:
        return {"document-save", "save-list"};
    case ToolbarGlyph::DeleteEntry:
        return {"edit-delete", "delete-entry"};
    case ToolbarGlyph::ClearList:
        return {"edit-clear", "clear-list"};
    case ToolbarGlyph::Bpm:
        return {"", "bpm"};
    case ToolbarGlyph::SwapLists:
        return {"", "swap-lists"};
    case ToolbarGlyph::CopyFiles:
        return {"edit-copy", "copy-files"};
    }
    // The cases cover the enumerators, so only a value outside them gets here, and it receives the
    // application picture.
    return {"", "application"};
}

QString picturePath(const char* name) {
    registerPictures();
    return QStringLiteral(":/cantrevo/icons/%1.svg").arg(QLatin1String(name));
}

// A picture drawn for a screen of that pixel ratio on the background given.
QPixmap renderedPicture(const char* name, QSize size, qreal dpr, const QColor& background) {
    QSvgRenderer renderer(picturePath(name));
    QPixmap picture(QSize(static_cast<int>(std::lround(size.width() * dpr)),
                          static_cast<int>(std::lround(size.height() * dpr))));
    picture.fill(background);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    picture.setDevicePixelRatio(dpr);
    return picture;
}

} // namespace

QIcon toolbarIcon(ToolbarGlyph glyph) {
    const GlyphNames names = namesOf(glyph);
    QIcon ours(picturePath(names.ours));
    // Bpm and SwapLists have an empty theme name and skip the theme lookup.
    if (*names.theme == '\0')
        return ours;
    return QIcon::fromTheme(QLatin1String(names.theme), ours);
}

QIcon applicationIcon() {
    return QIcon(picturePath("application"));
}

QIcon quickCopyIcon() {
    return QIcon(picturePath("quick-copy"));
}

QPixmap quickCopyPicture(QSize size, qreal dpr) {
    return renderedPicture("quick-copy", size, dpr, Qt::transparent);
}

void paintQuickCopyPicture(QPainter& painter, const QRect& rect) {
    painter.drawPixmap(rect.topLeft(),
                       quickCopyPicture(rect.size(), devicePixelRatioOf(painter.deviceTransform())));
}

QPixmap splashPicture(QSize size, qreal dpr) {
    return renderedPicture("splash", size, dpr, Qt::black);
}

} // namespace cantrevo
