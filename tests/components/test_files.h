#pragma once
// Small file-system fixtures for the component tests, and a way to run permission checks that
// the kernel skips for root.

#include "../named_cases.h"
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
using named_cases::PrintTo;

// Something under a file's name that is no file to read: made at path by make, false when it
// cannot be made here.
struct NotAFile {
    const char* name;
    bool (*make)(const QString& path);
};
// A pipe that no writer opens, and a link to /dev/zero, which never ends.
extern const NotAFile notAFiles[2];

// Runs work and returns how many milliseconds it took. A reader that work leaves waiting at path for
// a pipe's writer is let go after two seconds, so that a test of a pipe fails instead of hanging.
long long millisecondsTaken(const std::function<void()>& work, const QString& path);

// Whether this process runs other tests besides the current one. A test that forks or ends the
// application would leave them a broken process, so it runs itself alone through runTestAlone(),
// which runs the current test again in a fresh process and returns "" when it passed there.
bool otherTestsRunHere();
std::string runTestAlone();

// The message of the exception of type E that action throws, or a note that it threw nothing.
template <typename E, typename Action>
std::string messageOf(Action&& action) {
    try {
        action();
    } catch (const E& error) {
        return error.what();
    }
    return "<nothing thrown>";
}

// Runs check in a child process that has folder on a full file system once check calls fill(): a
// small file system mounted there, which fill() fills to the last byte, or, where this machine
// allows no such mount, a file-size limit of 0 bytes that fill() sets (SIGXFSZ ignored), so that
// every write from then on fails. Returns what check returned (empty when it held).
std::string runOnFullDisk(const QString& folder,
                          const std::function<std::string(const std::function<void()>& fill)>& check);

// Runs check in a child process that sees folder read-only: bound onto itself read-only in a mount
// namespace of its own where this process may do so (root), else through its permissions (0555)
// while check runs. Returns what check returned (empty when it held).
std::string runWithReadOnlyFolder(const QString& folder, const std::function<std::string()>& check);

// Lets files of this process grow to limitBytes only, as a full disk would, while it lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(unsigned long limitBytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    unsigned long savedBytes_ = 0;
    void (*previousHandler_)(int) = nullptr;
};

// Inside such a check: mounts a new file system of that type (such as "proc") on the folder,
// seen only by the check.
bool mountPrivately(const char* fileSystemType, const QString& folder);

} // namespace cantrevo::test
