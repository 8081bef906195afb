#pragma once
// Icons of namespace items from the desktop's icon theme, with the style's icons where the theme has none.
// Main thread only.

#include "platform/shell/shell_namespace.h"

#include <QIcon>

namespace cantrevo {

QIcon shellIcon(ShellIconKind kind, bool open = false);
// The icon of a file type by its icon-theme name, or a plain file icon.
QIcon fileTypeIcon(const QString& themeName);

} // namespace cantrevo
