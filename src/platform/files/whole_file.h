#pragma once
// Writing a whole file at once: the new bytes go to a file beside it, which takes the old file's
// place only when every byte has been written, so that a full disk, a file-size limit or a crash
// leaves the old file whole. Any thread.

#include <QByteArray>
#include <QString>

namespace cantrevo {

struct WholeFileWrite {
    enum Result { Written, NotCreated, NotWritten };
    Result result = Written;
    QString reason; // why it failed, in the system's words

    bool written() const { return result == Written; }
};

WholeFileWrite writeWholeFile(const QString& fileName, const QByteArray& bytes);

} // namespace cantrevo
