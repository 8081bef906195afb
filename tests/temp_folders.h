#pragma once
// Builds small folder trees inside a test's temporary folder.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>

namespace cantrevo {

// Makes each relative path as a folder below base, with its parents.
inline void makeFolders(const QString& base, const QStringList& relativePaths) {
    for (const QString& relative : relativePaths)
        ASSERT_TRUE(QDir(base).mkpath(relative)) << relative.toStdString();
}

// Makes each relative path as a small file below base; its folder must exist.
inline void makeFiles(const QString& base, const QStringList& relativePaths) {
    for (const QString& relative : relativePaths) {
        QFile file(base + u'/' + relative);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << relative.toStdString();
        ASSERT_EQ(file.write("x"), 1);
    }
}

} // namespace cantrevo
