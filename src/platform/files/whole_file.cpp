#include "platform/files/whole_file.h"

#include <QSaveFile>

namespace cantrevo {

WholeFileWrite writeWholeFile(const QString& fileName, const QByteArray& bytes) {
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return {WholeFileWrite::NotCreated, file.errorString()};
    // commit() alone is not enough: it may report success although a buffered write failed and
    // so put a cut or empty file in the old one's place. Every step is checked before it.
    const bool complete =
        file.write(bytes) == bytes.size() && file.flush() && file.error() == QFileDevice::NoError;
    if (!complete) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return {WholeFileWrite::NotWritten, reason};
    }
    if (!file.commit())
        return {WholeFileWrite::NotWritten, file.errorString()};
    return {};
}

} // namespace cantrevo
