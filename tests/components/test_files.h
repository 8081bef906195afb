#pragma once
// Small file-system fixtures for the component tests, and a way to run permission checks that
// the kernel skips for root.

#include "../qstring_printer.h"

#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include <QByteArray>
#include <QString>

// Readable failure messages for byte arrays (found by argument-dependent lookup).
QT_BEGIN_NAMESPACE
inline void PrintTo(const QByteArray& bytes, std::ostream* out) {
    *out << bytes.size() << " bytes \"" << bytes.left(80).toStdString()
         << (bytes.size() > 80 ? "...\"" : "\"");
}
QT_END_NAMESPACE

namespace cantrevo::test {

// Creates the file with its folders and content; fails the test (ADD_FAILURE) when it cannot.
void writeFile(const QString& path, const QByteArray& content = {});
void makeFolder(const QString& path);
QByteArray readFile(const QString& path);
void setPermissions(const QString& path, unsigned mode);

// Runs check as an unprivileged user (in a child process when this one runs as root, since root
// passes every permission check) and returns its result: empty when it held, else what failed.
// Files the check uses must be reachable for user "nobody" (see setPermissions).
std::string runWithoutPrivileges(const std::function<std::string()>& check);

// Runs check in a child process that sees a fresh file system of sizeKiB mounted on folder, in a
// mount namespace of its own, so that nobody else sees it and it goes with the child. Returns
// what check returned (empty when it held), or nothing when this machine allows no such mount.
std::optional<std::string> runOnSmallFileSystem(const QString& folder, int sizeKiB,
                                                const std::function<std::string()>& check);
// Inside such a check: mounts a new file system of that type (such as "proc") on the folder,
// seen only by the check.
bool mountPrivately(const char* fileSystemType, const QString& folder);

} // namespace cantrevo::test
