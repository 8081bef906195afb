/*
 * Creates files and folders for tests and runs checks that need another user or a file system of
 * their own. Such a check runs in a forked child, because giving up root or changing mounts cannot
 * be undone in the test process. The child prepares itself, runs the check and sends its text
 * through a pipe; the parent reads to the end and then collects the exit status. Expectations that
 * fail inside the child do not reach the parent, so a check has to report by its returned text.
 */
#include "test_files.h"

#include <cerrno>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace cantrevo::test {

namespace {

constexpr uid_t nobodyId = 65534;

// A write to a pipe may take just part of the text or be interrupted by a signal, so it goes on
// from where the last one stopped. Other errors end it quietly and the reader gets a shorter text.
void writeAllTo(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        done += static_cast<std::size_t>(written);
    }
}

// Exit status by which the child says that prepare failed, which keeps this apart from a check
// that returned an empty text.
constexpr int cannotPrepare = 77;

// Runs check in a forked child after prepare, and returns what check reported; nothing when
// prepare failed.
std::optional<std::string> runInChild(const std::function<bool()>& prepare,
                                      const std::function<std::string()>& check) {
    int channel[2];
    if (::pipe(channel) != 0)
        return "cannot make a pipe";
    const pid_t child = ::fork();
    if (child < 0)
        return "cannot fork";
    if (child == 0) {
        ::close(channel[0]);
        // The child leaves by _exit so that it neither runs the exit handlers nor flushes the
        // stdio buffers it inherited from the test process.
        if (!prepare())
            ::_exit(cannotPrepare);
        writeAllTo(channel[1], check());
        ::_exit(0);
    }
    ::close(channel[1]);
    // The parent reads before it waits: a child with more text than the pipe holds would otherwise
    // block in write while the parent blocks in waitpid. Its own write end is closed first, or
    // read would never report the end.
    std::string result;
    char buffer[512];
    for (;;) {
        const ssize_t got = ::read(channel[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        result.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A crash or a signal must not pass for an empty result, which means success.
    if (!WIFEXITED(status))
        return "the check in a child process ended abnormally";
    if (WEXITSTATUS(status) == cannotPrepare)
        return std::nullopt;
    return result;
}

} // namespace

void writeFile(const QString& path, const QByteArray& content) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        ADD_FAILURE() << "cannot create the folder of " << path.toStdString();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
}

void makeFolder(const QString& path) {
    if (!QDir().mkpath(path))
        ADD_FAILURE() << "cannot create " << path.toStdString();
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return {};
    }
    return file.readAll();
}

void setPermissions(const QString& path, unsigned mode) {
    if (::chmod(QFile::encodeName(path).constData(), mode) != 0)
        ADD_FAILURE() << "cannot chmod " << path.toStdString();
}

std::string runWithoutPrivileges(const std::function<std::string()>& check) {
    if (::geteuid() != 0)
        return check();
    // The order matters: once setuid has dropped root, the process may no longer change its
    // groups.
    const auto becomeNobody = [] {
        return ::setgroups(0, nullptr) == 0 && ::setgid(nobodyId) == 0 && ::setuid(nobodyId) == 0;
    };
    return runInChild(becomeNobody, check).value_or("cannot become an unprivileged user");
}

std::optional<std::string> runOnSmallFileSystem(const QString& folder, int sizeKiB,
                                                const std::function<std::string()>& check) {
    const QByteArray mountPoint = QFile::encodeName(folder);
    const QByteArray options = "size=" + QByteArray::number(sizeKiB) + 'k';
    // The mount tree is made private before mounting, since a new namespace may still share mount
    // events with the old one and the tmpfs would show up outside. A sizeKiB of 64 gives the
    // option "size=64k".
    const auto mountSmall = [&] {
        return ::unshare(CLONE_NEWNS) == 0 &&
               ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
               ::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, options.constData()) == 0;
    };
    return runInChild(mountSmall, check);
}

bool mountPrivately(const char* fileSystemType, const QString& folder) {
    return ::mount(fileSystemType, QFile::encodeName(folder).constData(), fileSystemType, 0, nullptr) == 0;
}

} // namespace cantrevo::test
