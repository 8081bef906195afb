/*
 * Finds icons by name in the desktop's icon theme and keeps each result, so a later request is one
 * hash lookup. shellIcon() maps a kind to a theme name and to a substitute from the widget style
 * or Qt's file icon provider. fileTypeIcon() takes the theme name directly and ends at
 * shellIcon()'s plain file icon. The caches are unguarded statics, and a QApplication must exist
 * before the first call.
 */
#include "components/shell_icons.h"

#include <QApplication>
#include <QFileIconProvider>
#include <QHash>
#include <QStyle>

namespace cantrevo {

namespace {

struct ThemeIcon {
    const char* themeName;
    QAbstractFileIconProvider::IconType providerType;
    QStyle::StandardPixmap stylePixmap; // used instead of the provider's icon when not SP_CustomBase
};

// open matters for Folder alone; the other kinds give the same icon either way. The return below
// the switch serves File and any value not listed.
ThemeIcon themeIconOf(ShellIconKind kind, bool open) {
    using Type = QAbstractFileIconProvider::IconType;
    switch (kind) {
    case ShellIconKind::Desktop:
        return {"user-desktop", Type::Desktop, QStyle::SP_CustomBase};
    case ShellIconKind::Home:
        return {"user-home", Type::Folder, QStyle::SP_DirHomeIcon};
    case ShellIconKind::Computer:
        return {"computer", Type::Computer, QStyle::SP_CustomBase};
    case ShellIconKind::Folder:
        if (open)
            return {"folder-open", Type::Folder, QStyle::SP_DirOpenIcon};
        return {"folder", Type::Folder, QStyle::SP_CustomBase};
    case ShellIconKind::FixedDrive:
    case ShellIconKind::RamDisk:
        return {"drive-harddisk", Type::Drive, QStyle::SP_CustomBase};
    case ShellIconKind::RemovableDrive:
        return {"drive-removable-media", Type::Drive, QStyle::SP_CustomBase};
    case ShellIconKind::OpticalDrive:
        return {"media-optical", Type::Drive, QStyle::SP_DriveCDIcon};
    case ShellIconKind::NetworkDrive:
        return {"folder-remote", Type::Network, QStyle::SP_DriveNetIcon};
    case ShellIconKind::File:
        break;
    }
    return {"text-x-generic", Type::File, QStyle::SP_CustomBase};
}

QIcon fallbackIcon(const ThemeIcon& icon) {
    if (icon.stylePixmap != QStyle::SP_CustomBase)
        return QApplication::style()->standardIcon(icon.stylePixmap);
    // Made at the first use rather than at program start, when no application object exists yet.
    static const QFileIconProvider provider;
    return provider.icon(icon.providerType);
}

} // namespace

QIcon shellIcon(ShellIconKind kind, bool open) {
    static QHash<int, QIcon> cache;
    // Doubling leaves the lowest bit for open, so no two requests share a key: a kind of value 3
    // gives 6 closed and 7 open.
    const int key = static_cast<int>(kind) * 2 + (open ? 1 : 0);
    auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return *found;
    const ThemeIcon icon = themeIconOf(kind, open);
    // The fallback is worked out even when the theme has the icon, but only once for each key.
    return cache.insert(key, QIcon::fromTheme(QLatin1String(icon.themeName), fallbackIcon(icon))).value();
}

QIcon fileTypeIcon(const QString& themeName) {
    static QHash<QString, QIcon> cache;
    auto found = cache.constFind(themeName);
    if (found != cache.constEnd())
        return *found;
    QIcon icon = themeName.isEmpty() ? QIcon() : QIcon::fromTheme(themeName);
    if (icon.isNull())
        icon = shellIcon(ShellIconKind::File);
    // The substitute is stored under the requested name too, so a name the theme lacks is not
    // searched for again.
    return cache.insert(themeName, icon).value();
}

} // namespace cantrevo
