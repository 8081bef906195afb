#include "components/file_helpers.h"

#include "components/message_texts.h"
#include "platform/events/message_loop.h"
#include "platform/files/file_attributes.h"
#include "platform/files/file_descriptor.h"
#include "platform/files/regular_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <limits>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QProcess>
#include <QRandomGenerator>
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

// Lets the kernel copy a regular file (sharing its blocks where the file system can, else inside
// the kernel) as far as it will; what it leaves, from where it stopped, is for copyChunks. A source
// that reports no size (a file of /proc) is left to copyChunks whole.
void copyInKernel(int in, int out, const struct stat& sourceStatus) {
    if (!S_ISREG(sourceStatus.st_mode) || sourceStatus.st_size == 0)
        return;
    if (::ioctl(out, FICLONE, in) == 0) {
        ::lseek(in, 0, SEEK_END);
        ::lseek(out, 0, SEEK_END);
        return;
    }
    constexpr std::size_t mostAtOnce = std::size_t{1} << 30;
    for (;;) {
        const ssize_t copied = ::copy_file_range(in, nullptr, out, nullptr, mostAtOnce, 0);
        if (copied < 0 && errno == EINTR)
            continue;
        if (copied <= 0)
            return;
    }
}

enum class CopyFailure { None, Read, Write };

// The rest of the data in 8192-byte chunks, until the source reports its end.
CopyFailure copyChunks(int in, int out, int& error) {
    std::vector<char> buffer(copyChunkBytes);
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error = errno;
            return CopyFailure::Read;
        }
        if (got == 0)
            return CopyFailure::None;
        if (!writeAll(out, buffer.data(), static_cast<std::size_t>(got))) {
            error = errno;
            return CopyFailure::Write;
        }
    }
}

// Makes a new, empty file beside target under a name of its own (default permissions, like any
// new file); an invalid descriptor when the folder takes none.
FileDescriptor createBeside(const QString& target, QByteArray& nativeName) {
    const QString folder = QFileInfo(target).absolutePath();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString leaf = QStringLiteral(".cantrevo-%1.part")
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        nativeName = QFile::encodeName(folder + u'/' + leaf);
        FileDescriptor file(::open(nativeName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (file.valid() || errno != EEXIST)
            return file;
    }
    return FileDescriptor(-1);
}

// Where the copy's bytes go. A target that is no regular file (a device) is written as it is; any
// other target gets a new file beside it, which one rename puts in its place once it is complete,
// so that a failed copy leaves an existing target as it was.
struct CopyTarget {
    FileDescriptor out{-1};
    QByteArray writtenName;
    QByteArray finalName;
    struct stat writtenStatus {};
};

CopyTarget openTarget(const QString& target, const struct stat& sourceStatus, const QString& createError) {
    CopyTarget place;
    const QByteArray nativeTarget = QFile::encodeName(target);
    struct stat targetStatus {};
    const bool exists = ::stat(nativeTarget.constData(), &targetStatus) == 0;
    if (!exists && errno != ENOENT)
        throw EFCreateError(createError);
    // The source itself (the same path, a link to it, or its own folder) is never written.
    if (exists && sameFile(sourceStatus, targetStatus))
        throw EFCreateError(createError);
    if (exists) {
        // Only a target that may be written is replaced, as writing into it would require.
        FileDescriptor probe(::open(nativeTarget.constData(), O_WRONLY | O_CLOEXEC));
        if (!probe.valid())
            throw EFCreateError(createError);
        if (!S_ISREG(targetStatus.st_mode)) {
            place.out = std::move(probe);
            place.writtenName = nativeTarget;
            place.writtenStatus = targetStatus;
            return place;
        }
    }
    // A link keeps pointing where it did: the file it names is the one replaced.
    place.finalName = nativeTarget;
    if (exists) {
        char resolved[PATH_MAX];
        if (::realpath(nativeTarget.constData(), resolved) != nullptr)
            place.finalName = resolved;
    }
    place.out = createBeside(QFile::decodeName(place.finalName), place.writtenName);
    if (!place.out.valid() || ::fstat(place.out.get(), &place.writtenStatus) != 0) {
        if (place.out.valid())
            ::unlink(place.writtenName.constData());
        throw EFCreateError(createError);
    }
    return place;
}

void copyFile(const QString& source, const QString& target) {
    const QString openError = texts::cannotOpenFile.arg(source);
    // Only a regular file is a source: a pipe would hold the copy until a writer came and a
    // device such as /dev/zero would fill the target's disk.
    FileDescriptor in = openRegularFile(QFile::encodeName(source).constData());
    struct stat sourceStatus {};
    if (!in.valid() || ::fstat(in.get(), &sourceStatus) != 0)
        throw EFOpenError(openError);

    const QString createError = texts::cannotCreateFile.arg(target);
    CopyTarget place = openTarget(target, sourceStatus, createError);
    const QString writeError = texts::cannotWriteFile.arg(target);

    copyInKernel(in.get(), place.out.get(), sourceStatus);
    int error = 0;
    const CopyFailure failure = copyChunks(in.get(), place.out.get(), error);
    if (failure == CopyFailure::None && place.out.close() != 0 && errno != EINTR) {
        error = errno;
        removePartialTarget(place.writtenName, place.writtenStatus);
        throw EFWriteError(withReason(writeError, error));
    }
    if (failure != CopyFailure::None) {
        removePartialTarget(place.writtenName, place.writtenStatus);
        if (failure == CopyFailure::Read)
            throw EFReadError(withReason(texts::cannotReadFile.arg(source), error));
        throw EFWriteError(withReason(writeError, error));
    }
    if (!place.finalName.isEmpty() &&
        ::rename(place.writtenName.constData(), place.finalName.constData()) != 0) {
        removePartialTarget(place.writtenName, place.writtenStatus);
        throw EFCreateError(createError);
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
