#pragma once
// Small file, launch, wait and page-scaling helpers. Main thread: WaitWithMessages runs the event
// loop inside the call; the others may be called from any thread but the printer's own.

#include <cstdint>
#include <stdexcept>
#include <string>

#include <QDateTime>
#include <QString>

class QPrinter;

namespace cantrevo {

// Failures of the file helpers; what() is the user-facing text (UTF-8).
class EFileError : public std::runtime_error {
public:
    explicit EFileError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

class EFOpenError : public EFileError {
    using EFileError::EFileError;
};

class EFCreateError : public EFileError {
    using EFileError::EFileError;
};

class EFReadError : public EFileError {
    using EFileError::EFileError;
};

class EFWriteError : public EFileError {
    using EFileError::EFileError;
};

// A file date that cannot be had (the file is missing).
class EConvertError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Copies source to exactly destination: inside the kernel where it can, else in 8192-byte chunks.
// The copy is written beside the destination and renamed onto it once complete, so an existing file
// is replaced only by a finished copy and a failure leaves it as it was (a link keeps its place and
// the file it names is replaced; a device is written as it is). The copy gets the current date and
// default permissions. Copying a file onto itself (also through a link) is refused with
// EFCreateError, as is a destination that may not be written. A source that is no regular file (a
// folder, a pipe, a device) is refused with EFOpenError at once.
// Throws EFOpenError "Cannot open file %s" (source as given), EFCreateError "Cannot create file %s"
// (destination as an absolute path), EFReadError or EFWriteError.
void CopyFileAs(const QString& source, const QString& destination);

// As CopyFileAs; when destination is a folder (or does not exist at all), the copy goes into it
// under the source's file name.
void CopyFileTo(const QString& source, const QString& destination);

// Size in bytes, 0 for a folder, -1 when there is no such file.
std::int64_t GetFileSizeOf(const QString& fileName);

// Time of the last write, local time; throws EConvertError for a missing file.
QDateTime GetFileDateTime(const QString& fileName);

// True when every bit of mask (FileAttribute bits) is set; a path that cannot be queried has
// every bit set.
bool FileHasAttributes(const QString& fileName, std::uint16_t mask);

// Starts a program (a file that can be executed, or a name found on the PATH) with parameters in
// folder, or opens a document with the desktop's default application. showMode has no meaning
// here. False when nothing could be started.
bool LaunchFile(const QString& fileName, const QString& parameters, const QString& folder, int showMode);

// Waits ms milliseconds while the event loop handles what arrives; returns early when the
// application quits.
void WaitWithMessages(int ms);

// Thousandths of the printable page width or height as printer pixels (truncated).
int ScaleToPageWidth(const QPrinter& printer, int thousandths);
int ScaleToPageHeight(const QPrinter& printer, int thousandths);

} // namespace cantrevo
