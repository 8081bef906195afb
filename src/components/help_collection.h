#pragma once
// Where the help window finds the compiled help, and the working copy it reads: the help engine
// writes into its collection file and keeps its search index beside it, which an installed,
// read-only collection does not allow. Main thread.

#include <QString>

namespace cantrevo {

// Names a collection file that overrides every other place.
inline constexpr char helpCollectionVariable[] = "CANTREVO_HELP_COLLECTION";

// The collection to open: the one set by setHelpCollectionPath(), else the one named by
// $CANTREVO_HELP_COLLECTION, else cantrevo.qhc in programFolder (the program's own by default),
// else the installed one in ../share/cantrevo from there. Without any, the one in programFolder.
QString helpCollectionPath();
QString helpCollectionPath(const QString& programFolder);
// Overrides the search above; an empty path restores it.
void setHelpCollectionPath(const QString& path);

// The per-user folder of the working copy (~/.cache/Cantrevo/help).
QString helpCacheFolder();

// Copies collection and the pages file beside it (the same name ending in .qch) into
// cacheFolder, unless the copies there are already the same, and returns the copied
// collection's path; empty, with *error saying why, when a file cannot be copied. New pages
// also drop the search index made for the old ones.
QString helpCollectionCopy(const QString& collection, const QString& cacheFolder, QString* error);

} // namespace cantrevo
