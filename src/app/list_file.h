#pragma once
// List files: plain UTF-8 text, one entry per line exactly as the list holds it, every line ended by
// CR LF, no header. Reading takes CR LF, CR and LF alike, a last line without an end, and stops at
// the first NUL; a line longer than any path (over 4096 bytes) is skipped. Any thread; the files
// are read and written on the calling one.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace cantrevo {

class RefusedNames;

// The entries of a list file's bytes; an empty line gives an empty entry. A line that is not UTF-8
// text names no file the list could reach again: it is left out and, given refused, told there.
QStringList parseListText(const QByteArray& bytes, RefusedNames* refused = nullptr);
// The bytes of a list file holding entries.
QByteArray listFileBytes(const QStringList& entries);

// Only a regular file is read: a pipe, a device or a folder is refused at once.
// Throws EFOpenError "Cannot open file %1" or EFReadError.
QStringList readListFile(const QString& fileName, RefusedNames* refused = nullptr);
// Replaces the file at once when everything is written, so that a crash or a full disk leaves the old
// file whole. Throws EFCreateError "Cannot create file %1" or EFWriteError.
void writeListFile(const QString& fileName, const QStringList& entries);

// The list a recent list file belongs to, by the extension of its name, case counting.
enum class ListFileKind { Audition, Passed, Unknown };
ListFileKind listFileKindOf(const QString& fileName);

} // namespace cantrevo
