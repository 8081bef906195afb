#include "components/help_collection.h"

#include "components/file_helpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace cantrevo {

namespace {

const QString collectionName = QStringLiteral("cantrevo.qhc");

QString& collectionOverride() {
    static QString path;
    return path;
}

bool isSameCopy(const QFileInfo& source, const QFileInfo& copy) {
    return copy.exists() && copy.size() == source.size() && copy.lastModified() == source.lastModified();
}

// Brings target up to source. The copy is written beside target and takes its place only once it is
// whole, so that a copy cut short is never taken for a whole one. Returns false with *error on failure;
// *copied tells whether it copied.
bool refreshCopy(const QString& source, const QString& target, bool* copied, QString* error) {
    const QFileInfo sourceInfo(source);
    *copied = false;
    if (isSameCopy(sourceInfo, QFileInfo(target)))
        return true;
    try {
        CopyFileAs(source, target);
    } catch (const EFileError& failure) {
        *error = QString::fromUtf8(failure.what());
        return false;
    }
    // The engine writes into its collection, also when the shipped one is read-only.
    QFile output(target);
    if (!output.setPermissions(output.permissions() | QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        !output.open(QIODevice::ReadWrite) ||
        !output.setFileTime(sourceInfo.lastModified(), QFileDevice::FileModificationTime)) {
        *error = QStringLiteral("Cannot date %1: %2").arg(target, output.errorString());
        return false;
    }
    *copied = true;
    return true;
}

} // namespace

QString helpCollectionPath() {
    return helpCollectionPath(QCoreApplication::applicationDirPath());
}

QString helpCollectionPath(const QString& programFolder) {
    if (!collectionOverride().isEmpty())
        return collectionOverride();
    QString named = qEnvironmentVariable(helpCollectionVariable);
    if (!named.isEmpty())
        return named;
    QString beside = programFolder + u'/' + collectionName;
    QString installed =
        QDir::cleanPath(programFolder + QStringLiteral("/../share/cantrevo/") + collectionName);
    if (!QFileInfo::exists(beside) && QFileInfo::exists(installed))
        return installed;
    return beside;
}

void setHelpCollectionPath(const QString& path) {
    collectionOverride() = path;
}

QString helpCacheFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/Cantrevo/help");
}

QString helpCollectionCopy(const QString& collection, const QString& cacheFolder, QString* error) {
    const QFileInfo collectionInfo(collection);
    const QString pages =
        collectionInfo.path() + u'/' + collectionInfo.completeBaseName() + QStringLiteral(".qch");
    for (const QString& file : {collection, pages}) {
        if (!QFileInfo(file).isFile()) {
            *error = QStringLiteral("The help file %1 is missing").arg(file);
            return {};
        }
    }
    if (!QDir().mkpath(cacheFolder)) {
        *error = QStringLiteral("Cannot create the folder %1").arg(cacheFolder);
        return {};
    }
    QString collectionCopy = cacheFolder + u'/' + collectionInfo.fileName();
    bool pagesCopied = false;
    bool collectionCopied = false;
    if (!refreshCopy(pages, cacheFolder + u'/' + QFileInfo(pages).fileName(), &pagesCopied, error) ||
        !refreshCopy(collection, collectionCopy, &collectionCopied, error))
        return {};
    // The search engine keeps its index in ".<collection name>" beside the collection.
    if (pagesCopied)
        QDir(cacheFolder + QStringLiteral("/.") + collectionInfo.completeBaseName()).removeRecursively();
    return collectionCopy;
}

} // namespace cantrevo
