/*
 * Creates files and special conditions for tests: an unprivileged user, a small, full or read-only
 * file system, a file size limit. The conditions that would spoil the test process are set up in a
 * forked child by runInChild, which runs the check there and returns its text through a pipe. When
 * more than one test is to run, the current test is started again in a fresh process instead, and
 * an empty text then means that it passed. Where a mount is refused, the full-disk and read-only
 * helpers fall back to limits and permissions.
 */
#include "test_files.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <mutex>
#include <sched.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace cantrevo::test {

namespace {

constexpr uid_t nobodyId = 65534;

// write may take only part of the text, so it repeats from where it stopped. A signal only causes
// another try; on other errors it gives up silently and the reader gets a shorter text.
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

// Exit status for a failed prepare. A finished check exits with 0 whatever it found, since its
// findings travel through the pipe.
constexpr int cannotPrepare = 77;

} // namespace

// Counts the tests left after filtering. In the process started by runTestAlone the count is 1, so
// the answer is false and the check runs there instead of starting yet another process.
bool otherTestsRunHere() {
    return ::testing::UnitTest::GetInstance()->test_to_run_count() > 1;
}

std::string runTestAlone() {
    // There is a current test only while one is running, so this must be called from within a
    // test.
    const ::testing::TestInfo& test = *::testing::UnitTest::GetInstance()->current_test_info();
    std::string program = "/proc/self/exe";
    // For a test Name in Suite this gives --gtest_filter=Suite.Name, which selects exactly one
    // test.
    std::string filter = std::string("--gtest_filter=") + test.test_suite_name() + "." + test.name();
    char* argv[] = {program.data(), filter.data(), nullptr};
    pid_t child = 0;
    if (::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0)
        return "cannot start the test in a process of its own";
    int status = 0;
    // The exit status is meaningful only after a normal exit, so that is tested first. A skipped
    // test also exits with 0 and counts as passed.
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the test failed in a process of its own (its output is above)";
    return {};
}

namespace {

// Runs check in a forked child after prepare, and returns what check reported; nothing when
// prepare failed. A process that has run other tests may have painted, and a forked child of it
// would wait for ever on painting threads that it does not have: there the whole test runs in a
// fresh process instead, as it does under ctest.
std::optional<std::string> runInChild(const std::function<bool()>& prepare,
                                      const std::function<std::string()>& check) {
    if (otherTestsRunHere())
        return runTestAlone();
    int channel[2];
    if (::pipe(channel) != 0)
        return "cannot make a pipe";
    const pid_t child = ::fork();
    if (child < 0)
        return "cannot fork";
    if (child == 0) {
        ::close(channel[0]);
        // What prepare changes, such as user, mounts or signals, belongs to the child and ends
        // with it. The child leaves by _exit, so the exit handlers and buffered output copied from
        // the parent do not run twice.
        if (!prepare())
            ::_exit(cannotPrepare);
        writeAllTo(channel[1], check());
        ::_exit(0);
    }
    ::close(channel[1]);
    // The parent has closed its own copy of the write end; while that stayed open, the loop below
    // would never see the end of the data.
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
    // Waiting comes after reading: with a report larger than the pipe holds, the child would block
    // in write while the parent waited for it to end.
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status))
        return "the check in a child process ended abnormally";
    // No value means that the check never ran, which callers must keep apart from an empty report.
    if (WEXITSTATUS(status) == cannotPrepare)
        return std::nullopt;
    return result;
}

} // namespace

// Creates missing parent folders and replaces an existing file. A failure marks the running test
// as failed but does not stop it.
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

// Gives empty bytes on failure too; the recorded test failure tells this from a file that is
// empty.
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
    const auto becomeNobody = [] {
        // The order matters: after setuid the process no longer has the right to change its
        // groups.
        return ::setgroups(0, nullptr) == 0 && ::setgid(nobodyId) == 0 && ::setuid(nobodyId) == 0;
    };
    return runInChild(becomeNobody, check).value_or("cannot become an unprivileged user");
}

// Returns no value when the mount is refused. The new file system covers the folder, so files put
// there earlier are hidden from the check.
std::optional<std::string> runOnSmallFileSystem(const QString& folder, int sizeKiB,
                                                const std::function<std::string()>& check) {
    const QByteArray mountPoint = QFile::encodeName(folder);
    // 256 becomes "size=256k".
    const QByteArray options = "size=" + QByteArray::number(sizeKiB) + 'k';
    const auto mountSmall = [&] {
        // The private mount namespace keeps the mount from the rest of the system. Making "/"
        // private comes before the tmpfs, which could otherwise spread to the original namespace.
        return ::unshare(CLONE_NEWNS) == 0 &&
               ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
               ::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, options.constData()) == 0;
    };
    return runInChild(mountSmall, check);
}

// Paths that exist but are not regular files: opening the pipe for reading waits for a writer, and
// reading the link never reaches an end.
const NotAFile notAFiles[2] = {
    NotAFile{"Pipe",
             [](const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }},
    NotAFile{"LinkToDevZero", [](const QString& path) { return QFile::link("/dev/zero", path); }},
};

long long millisecondsTaken(const std::function<void()>& work, const QString& path) {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    // Frees work that hangs on opening the pipe at path: after two seconds a writer opens and
    // closes it, so the reader goes on and finds the end. Blocking work thus shows up as about
    // 2000 ms instead of hanging the test.
    std::thread releaser([&] {
        std::unique_lock lock(mutex);
        if (done.wait_for(lock, std::chrono::seconds(2), [&] { return finished; }))
            return;
        // Without O_NONBLOCK this open would itself wait if nobody is reading the pipe.
        const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0)
            ::close(writer);
    });
    const auto start = std::chrono::steady_clock::now();
    work();
    const auto taken = std::chrono::steady_clock::now() - start;
    {
        const std::lock_guard lock(mutex);
        // Set under the lock, so the change cannot fall between the releaser's look at the flag
        // and its going to sleep.
        finished = true;
    }
    done.notify_one();
    releaser.join();
    return std::chrono::duration_cast<std::chrono::milliseconds>(taken).count();
}

// check receives a function that makes the disk full and decides itself when to call it, so it can
// first write files that should succeed.
std::string runOnFullDisk(const QString& folder,
                          const std::function<std::string(const std::function<void()>& fill)>& check) {
    const auto fillFileSystem = [&folder] {
        const QByteArray filler = QFile::encodeName(folder + QStringLiteral("/filler"));
        const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const std::string block(4096, 'f');
        // Whole blocks first, then single bytes for what is left of the last one.
        while (fd >= 0 && ::write(fd, block.data(), block.size()) > 0) {
        }
        while (fd >= 0 && ::write(fd, "f", 1) > 0) {
        }
        if (fd >= 0)
            ::close(fd);
    };
    if (std::optional<std::string> result =
            runOnSmallFileSystem(folder, 256, [&] { return check(fillFileSystem); }))
        return *result;
    // By default this signal ends the process; ignored, it lets the write fail with an error that
    // the check can observe.
    const auto ignoreSizeSignal = [] { return std::signal(SIGXFSZ, SIG_IGN) != SIG_ERR; };
    const auto limitFileSizes = [] {
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        // With a limit of 0 regular files cannot grow at all. Pipes are not subject to it, so the
        // report still reaches the parent.
        limit.rlim_cur = 0;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    };
    return runInChild(ignoreSizeSignal, [&] { return check(limitFileSizes); })
        .value_or("cannot run a check in a child process");
}

std::string runWithReadOnlyFolder(const QString& folder, const std::function<std::string()>& check) {
    const QByteArray native = QFile::encodeName(folder);
    // Read-only takes a second mount call, because the flag is ignored when the bind mount is
    // first made.
    const auto bindReadOnly = [&] {
        return ::unshare(CLONE_NEWNS) == 0 &&
               ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
               ::mount(native.constData(), native.constData(), nullptr, MS_BIND, nullptr) == 0 &&
               ::mount(nullptr, native.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    };
    if (std::optional<std::string> result = runInChild(bindReadOnly, check))
        return *result;
    // Without the mount, the write permission is taken from the real folder. Its old mode is saved
    // here and put back after the check, with the file type bits masked off.
    struct stat status {};
    ::stat(native.constData(), &status);
    ::chmod(native.constData(), 0555);
    const std::optional<std::string> result = runInChild([] { return true; }, check);
    ::chmod(native.constData(), status.st_mode & 07777);
    return result.value_or("cannot run a check in a child process");
}

// Acts on the calling process until destruction. Only the soft limit changes, so the destructor
// may raise it again, and the signal is ignored before the limit drops.
FileSizeLimit::FileSizeLimit(unsigned long limitBytes) {
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    savedBytes_ = limit.rlim_cur;
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    limit.rlim_cur = limitBytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

// Undoes the steps in reverse: the limit is back before the old signal handler can matter again.
FileSizeLimit::~FileSizeLimit() {
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = savedBytes_;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previousHandler_);
}

// Mounts in the namespace the process is in at that moment and does not make a new one itself.
bool mountPrivately(const char* fileSystemType, const QString& folder) {
    return ::mount(fileSystemType, QFile::encodeName(folder).constData(), fileSystemType, 0, nullptr) == 0;
}

} // namespace cantrevo::test
