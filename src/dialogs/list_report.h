#pragma once
// The printed report of a list: a title, a dated heading, a ruled form with the columns
// "File Details" and "Notes", and for each file its path, date and size, sample rate, bits and
// channel mode, eleven files to a page. Main thread only.

#include "dialogs/main_window_access.h"

#include <QStringList>

class QPrinter;

namespace cantrevo {

class MMWaveFile;

// Prints entries as the report of list, loading each file into wave for its details; wave keeps
// the last file it could load, with its file closed. A file that is missing or cannot be loaded
// gets a row saying so. The document is ended however printing ends, also by an exception.
// False when the printer could not begin the document or a new page; nothing more is drawn then.
bool printListReport(QPrinter& printer, WindowList list, const QStringList& entries, MMWaveFile& wave);

} // namespace cantrevo
