/*
 * Turns list files into entries and back, and tells from a file's name which list it belongs to.
 * Reading takes the whole file into memory and then splits the bytes into lines; writing joins the
 * entries first and hands over the finished bytes in one piece. Failures of the file leave as
 * exceptions, while lines that cannot be held are left out without stopping the read.
 */
#include "app/list_file.h"

#include "components/file_helpers.h"
#include "components/listable_names.h"
#include "components/message_texts.h"
#include "platform/files/regular_file.h"
#include "platform/files/whole_file.h"

#include <QFile>

namespace cantrevo {

namespace {

// No path is longer than this (the system's limit, its closing NUL included); a longer line is
// some other text, which would only cost memory and time wherever the list shows or checks it.
constexpr qsizetype longestPathBytes = 4096;

} // namespace

QStringList parseListText(const QByteArray& bytes, RefusedNames* refused) {
    const qsizetype nul = bytes.indexOf('\0');
    const QByteArrayView text = QByteArrayView(bytes).first(nul < 0 ? bytes.size() : nul);
    QStringList entries;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            ++end;
        const QByteArrayView line = text.sliced(start, end - start);
        if (line.size() <= longestPathBytes) {
            if (const NameFault fault = nameFaultOfBytes(line); fault == NameFault::None)
                entries.append(QString::fromUtf8(line));
            else if (refused != nullptr)
                refused->add(QString::fromUtf8(line), fault);
        }
        // A CR LF pair ends one line, not two: in "a\r\nb" the line ends at 1, the LF moves end to
        // 2 and the next line starts at 3. A line end at the very end adds no empty entry, because
        // start then reaches the size.
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    return entries;
}

QByteArray listFileBytes(const QStringList& entries) {
    QByteArray bytes;
    for (const QString& entry : entries) {
        bytes += entry.toUtf8();
        bytes += "\r\n";
    }
    return bytes;
}

QStringList readListFile(const QString& fileName, RefusedNames* refused) {
    FileDescriptor descriptor = openRegularFile(QFile::encodeName(fileName).constData());
    QFile file;
    if (!descriptor.valid() || !file.open(descriptor.get(), QIODevice::ReadOnly))
        throw EFOpenError(texts::cannotOpenFile.arg(fileName));
    const QByteArray bytes = file.readAll();
    // readAll returns what it got before a failure, so the error has to be asked for, or a cut-off
    // list would pass as a whole one.
    if (file.error() != QFileDevice::NoError)
        throw EFReadError(
            QStringLiteral("%1 (%2)").arg(texts::cannotReadFile.arg(fileName), file.errorString()));
    return parseListText(bytes, refused);
}

void writeListFile(const QString& fileName, const QStringList& entries) {
    const WholeFileWrite write = writeWholeFile(fileName, listFileBytes(entries));
    if (write.result == WholeFileWrite::NotCreated)
        throw EFCreateError(texts::cannotCreateFile.arg(fileName));
    if (write.result == WholeFileWrite::NotWritten)
        throw EFWriteError(QStringLiteral("%1 (%2)").arg(texts::cannotWriteFile.arg(fileName), write.reason));
}

ListFileKind listFileKindOf(const QString& fileName) {
    // Without a slash lastIndexOf gives -1 and the whole name is used. Cutting the folders off
    // first keeps their dots from counting: "/x.ALS/list" is Unknown.
    const QStringView name = QStringView(fileName).sliced(fileName.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    const QStringView extension = dot < 0 ? QStringView() : name.sliced(dot);
    if (extension == u".ALS")
        return ListFileKind::Audition;
    if (extension == u".PLS")
        return ListFileKind::Passed;
    return ListFileKind::Unknown;
}

} // namespace cantrevo
