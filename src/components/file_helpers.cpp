#include "components/file_helpers.h"

#include "components/message_texts.h"
#include "platform/events/message_loop.h"
#include "platform/files/file_attributes.h"
#include "platform/files/file_descriptor.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace cantrevo {

namespace {

constexpr std::size_t copyChunkBytes = 8192;

QString expandFileName(const QString& fileName) {
    return QDir::cleanPath(QDir::current().absoluteFilePath(fileName));
}

QString withReason(const QString& message, int error) {
    return QStringLiteral("%1 (%2)").arg(message, qt_error_string(error));
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes what a failed copy left, but only a regular file that is still the one it wrote: a
// device such as /dev/full or a file put in its place meanwhile stays.
void removePartialTarget(const QByteArray& nativeTarget, const struct stat& written) {
    struct stat now {};
    if (S_ISREG(written.st_mode) && ::stat(nativeTarget.constData(), &now) == 0 && sameFile(now, written))
        ::unlink(nativeTarget.constData());
}

bool writeAll(int fd, const char* data, std::size_t bytes) {
    while (bytes > 0) {
        const ssize_t written = ::write(fd, data, bytes);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = ENOSPC;
            return false;
        }
        data += written;
        bytes -= static_cast<std::size_t>(written);
    }
    return true;
}

void copyFile(const QString& source, const QString& target) {
    std::vector<char> buffer(copyChunkBytes);

    const QString openError = texts::cannotOpenFile.arg(source);
    FileDescriptor in(::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC));
    struct stat sourceStatus {};
    if (!in.valid() || ::fstat(in.get(), &sourceStatus) != 0 || S_ISDIR(sourceStatus.st_mode))
        throw EFOpenError(openError);

    // Opened without truncating, so that a target that is the source itself (the same path, or a
    // link to it) is recognised before a byte of it is lost.
    const QString createError = texts::cannotCreateFile.arg(target);
    const QByteArray nativeTarget = QFile::encodeName(target);
    FileDescriptor out(::open(nativeTarget.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
    struct stat targetStatus {};
    if (!out.valid() || ::fstat(out.get(), &targetStatus) != 0 || sameFile(sourceStatus, targetStatus))
        throw EFCreateError(createError);
    if (S_ISREG(targetStatus.st_mode) && ::ftruncate(out.get(), 0) != 0) {
        removePartialTarget(nativeTarget, targetStatus);
        throw EFCreateError(createError);
    }

    for (;;) {
        const ssize_t got = ::read(in.get(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int error = errno;
            removePartialTarget(nativeTarget, targetStatus);
            throw EFReadError(withReason(texts::cannotReadFile.arg(source), error));
        }
        if (got == 0)
            break;
        if (!writeAll(out.get(), buffer.data(), static_cast<std::size_t>(got))) {
            const int error = errno;
            removePartialTarget(nativeTarget, targetStatus);
            throw EFWriteError(withReason(texts::cannotWriteFile.arg(target), error));
        }
    }
    if (out.close() != 0 && errno != EINTR) {
        const int error = errno;
        removePartialTarget(nativeTarget, targetStatus);
        throw EFWriteError(withReason(texts::cannotWriteFile.arg(target), error));
    }
}

// The file as a program to start, or empty when it is none: an executable file that the kernel
// would run (a binary or a script), or a bare name found on the PATH.
QString programToRun(const QString& fileName) {
    const QFileInfo file(fileName);
    if (file.isFile()) {
        if (!file.isExecutable())
            return {};
        QFile content(fileName);
        if (!content.open(QIODevice::ReadOnly))
            return {};
        const QByteArray start = content.read(4);
        const bool runnable = start == QByteArray("\x7f"
                                                  "ELF",
                                                  4) ||
                              start.startsWith("#!");
        return runnable ? file.absoluteFilePath() : QString();
    }
    if (fileName.contains(QLatin1Char('/')))
        return {};
    return QStandardPaths::findExecutable(fileName);
}

int scaleThousandths(int thousandths, int pixels) {
    const std::int64_t scaled = std::int64_t{thousandths} * pixels / 1000;
    return static_cast<int>(
        std::clamp<std::int64_t>(scaled, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

void CopyFileAs(const QString& source, const QString& destination) {
    copyFile(source, expandFileName(destination));
}

void CopyFileTo(const QString& source, const QString& destination) {
    QString target = expandFileName(destination);
    if (FileHasAttributes(target, faDirectory))
        target = QDir(target).filePath(QFileInfo(source).fileName());
    copyFile(source, target);
}

std::int64_t GetFileSizeOf(const QString& fileName) {
    struct stat status {};
    if (::stat(QFile::encodeName(expandFileName(fileName)).constData(), &status) != 0)
        return -1;
    return S_ISDIR(status.st_mode) ? 0 : static_cast<std::int64_t>(status.st_size);
}

QDateTime GetFileDateTime(const QString& fileName) {
    struct stat status {};
    if (::stat(QFile::encodeName(expandFileName(fileName)).constData(), &status) != 0)
        throw EConvertError("Invalid argument to date encode");
    const qint64 ms = qint64{status.st_mtim.tv_sec} * 1000 + status.st_mtim.tv_nsec / 1000000;
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
}

bool FileHasAttributes(const QString& fileName, std::uint16_t mask) {
    const int attributes = fileAttributes(fileName);
    return (attributes & mask) == mask;
}

bool LaunchFile(const QString& fileName, const QString& parameters, const QString& folder,
                [[maybe_unused]] int showMode) {
    const QString program = programToRun(fileName);
    if (!program.isEmpty())
        return QProcess::startDetached(program, QProcess::splitCommand(parameters), folder);
    const QFileInfo file(fileName);
    if (!file.exists())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
}

void WaitWithMessages(int ms) {
    waitProcessingEvents(ms);
}

int ScaleToPageWidth(const QPrinter& printer, int thousandths) {
    return scaleThousandths(thousandths, qRound(printer.pageRect(QPrinter::DevicePixel).width()));
}

int ScaleToPageHeight(const QPrinter& printer, int thousandths) {
    return scaleThousandths(thousandths, qRound(printer.pageRect(QPrinter::DevicePixel).height()));
}

} // namespace cantrevo
