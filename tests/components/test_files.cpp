#include "test_files.h"

#include <cerrno>
#include <fcntl.h>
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

const char* const unavailable = "\x01no private mount table";

bool writeText(const char* path, const std::string& text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return written;
}

// Runs body in a child process and returns what it returned.
std::string runInChild(const std::function<std::string()>& body) {
    int channel[2];
    if (::pipe(channel) != 0)
        return "cannot make a pipe";
    const pid_t child = ::fork();
    if (child < 0)
        return "cannot fork";
    if (child == 0) {
        ::close(channel[0]);
        writeAllTo(channel[1], body());
        ::_exit(0);
    }
    ::close(channel[1]);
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
    if (!WIFEXITED(status))
        return "the child process ended abnormally";
    return result;
}

// Gives this process a mount table of its own; without root, inside a user namespace of its own.
bool leaveSharedMounts() {
    if (::geteuid() == 0)
        return ::unshare(CLONE_NEWNS) == 0 &&
               ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    const uid_t user = ::geteuid();
    const gid_t group = ::getegid();
    return ::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 && writeText("/proc/self/setgroups", "deny") &&
           writeText("/proc/self/uid_map", "0 " + std::to_string(user) + " 1") &&
           writeText("/proc/self/gid_map", "0 " + std::to_string(group) + " 1");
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
    return runInChild([&]() -> std::string {
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobodyId) != 0 || ::setuid(nobodyId) != 0)
            return "cannot become an unprivileged user";
        return check();
    });
}

std::optional<std::string> runWithPrivateMounts(const std::function<std::string()>& check) {
    const std::string result =
        runInChild([&]() -> std::string { return leaveSharedMounts() ? check() : unavailable; });
    if (result == unavailable)
        return std::nullopt;
    return result;
}

bool mountPrivately(const char* fileSystemType, const QString& folder) {
    return ::mount(fileSystemType, QFile::encodeName(folder).constData(), fileSystemType, 0, nullptr) == 0;
}

} // namespace cantrevo::test
