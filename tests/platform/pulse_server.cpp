/*
 * Runs a private sound server as child processes of the test and observes it from outside through
 * command-line tools. The constructor only prepares an environment that points into a temporary
 * folder; starting then creates the folders, writes the configuration, launches the daemons and
 * polls their sockets until they accept a connection. The recorder and the counter borrow the
 * server's environment and address, so the server must be started before them and must outlive
 * them. Waits are bounded by the limits below, and a failed start returns false with a reason in
 * whyNot.
 */
#include "pulse_server.h"

#include "wait_until.h"

#include <alsa/asoundlib.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace cantrevo::test {

namespace {

// Limits that hold on a busy machine: a server starts in well under a second when idle.
constexpr int startLimitMs = 15000;
// Bounds the wait for a child to start as well as the wait for it to end.
constexpr int exitLimitMs = 5000;
constexpr int recordingLimitMs = 5000;
// What the recording must have grown by before it ends, so that everything played is in it.
constexpr int recordTailMs = 200;
// One 16-bit sample takes 2 bytes, so a stereo frame is 4 bytes.
constexpr int bytesPerFrame = PulseServer::sinkChannels * 2;

// A child that dies with the test process, however that ends, so that no server outlives it.
void dieWithParent(QProcess& process) {
    // The modifier runs in the child between fork and exec, and the setting survives the exec. The
    // kernel ties it to the thread that created the child, not to the whole process, so starting a
    // server from a short-lived thread would kill it when that thread ends.
    process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

// Tells whether something accepts connections at the path by connecting once and hanging up. The
// existence of the socket file would not be enough, as it can be there without a listener.
bool socketTakesClients(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must leave room for the closing zero, which comes from the zeroed struct since
    // copy() adds none. A path that is too long counts as a server that does not answer.
    if (path.size() >= sizeof address.sun_path)
        return false;
    path.copy(address.sun_path, path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

// Also ends a process that was stopped with SIGSTOP, because SIGKILL needs no cooperation from it.
// A process that never started, or has already ended, is left alone, so callers need not track
// which ones ran.
void endProcess(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.kill();
    process.waitForFinished(exitLimitMs);
}

// Where ALSA's PipeWire plugin is: installed with ALSA's plugins, or taken out of its package by
// scripts/setup where that package cannot be installed beside PulseAudio.
QString pipeWirePlugin(const QString& alsaPluginDir) {
    // ALSA's own folder is tried first, so an installed plugin wins over the one taken out of the
    // package. An empty result means neither place has it.
    const QString name = QStringLiteral("libasound_module_pcm_pipewire.so");
    for (const QString& dir : {alsaPluginDir, QStringLiteral("/var/cache/cantrevo/pipewire-alsa")}) {
        if (QFileInfo::exists(dir + u'/' + name))
            return dir + u'/' + name;
    }
    return {};
}

// ALSA looks for its plugins in a folder beside its own library.
QString alsaPluginDir() {
    // Asks the dynamic linker which file holds snd_pcm_open, so the folder belongs to the library
    // this process really uses. A library at /usr/lib/libasound.so.2 gives /usr/lib/alsa-lib.
    Dl_info library{};
    if (dladdr(reinterpret_cast<void*>(&snd_pcm_open), &library) == 0 || !library.dli_fname)
        return {};
    return QFileInfo(QString::fromLocal8Bit(library.dli_fname)).path() + "/alsa-lib";
}

} // namespace

PulseServer::PulseServer(Sink sink, Daemon daemon) : sink_(sink), daemon_(daemon) {
    // Everything the server and its tools keep goes into the test's folder; nothing reaches the
    // desktop's own session, bus or display.
    environment_ = QProcessEnvironment::systemEnvironment();
    // These would lead the children to the desktop's session. PULSE_SERVER is set again below to
    // this server's address, and the bus address only for PipeWire, which gets a bus of its own.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "PULSE_SERVER",
                             "PULSE_SINK", "PULSE_SOURCE", "PULSE_COOKIE"})
        environment_.remove(name);
    environment_.insert("HOME", dir_.path());
    environment_.insert("XDG_RUNTIME_DIR", dir_.filePath("run"));
    environment_.insert("XDG_CONFIG_HOME", dir_.filePath("config"));
    environment_.insert("PULSE_RUNTIME_PATH", dir_.filePath("run/pulse"));
    environment_.insert("PULSE_STATE_PATH", dir_.filePath("state"));
    environment_.insert("PULSE_CLIENTCONFIG", dir_.filePath("client.conf"));
    // address() reads daemon_ and dir_, which are both initialised before this body runs.
    environment_.insert("PULSE_SERVER", QString::fromStdString(address()));
    if (daemon_ == Daemon::PipeWire) {
        environment_.insert("XDG_STATE_HOME", dir_.filePath("state"));
        environment_.insert("PIPEWIRE_RUNTIME_DIR", dir_.filePath("run"));
        // Must name the same socket that startPipeWire() tells dbus-daemon to listen on.
        environment_.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + dir_.filePath("bus"));
    }
}

// Dependents go before what they connect to: the PulseAudio service and session manager, then the
// core, then the bus. With PulseAudio just process_ was started and the other calls return at
// once. The temporary folder is removed after this body, when no server writes into it any more.
PulseServer::~PulseServer() {
    endProcess(pulseService_);
    endProcess(sessionManager_);
    endProcess(process_);
    endProcess(bus_);
}

// Stops at the first thing that is missing and names it in whyNot, which stays untouched on
// success. parec and pactl are needed with either daemon, since the recorder and the counter run
// them.
bool PulseServer::installed(std::string& whyNot, Daemon daemon) {
    for (const char* tool : {"parec", "pactl"}) {
        if (QStandardPaths::findExecutable(tool).isEmpty()) {
            whyNot = std::string(tool) + " is not installed (Debian package pulseaudio-utils)";
            return false;
        }
    }
    const QString pluginDir = alsaPluginDir();
    if (pluginDir.isEmpty()) {
        whyNot = "ALSA's library was not found";
        return false;
    }
    // This branch returns by itself, so the checks for PulseAudio's daemon and plugin further down
    // do not apply to PipeWire.
    if (daemon == Daemon::PipeWire) {
        for (const char* tool : {"pipewire", "wireplumber", "pipewire-pulse", "dbus-daemon"}) {
            if (QStandardPaths::findExecutable(tool).isEmpty()) {
                whyNot = std::string(tool) +
                         " is not installed (Debian packages pipewire, pipewire-bin, wireplumber, "
                         "pipewire-pulse, dbus-daemon)";
                return false;
            }
        }
        if (pipeWirePlugin(pluginDir).isEmpty()) {
            whyNot = "ALSA's plugin for PipeWire is not there (scripts/setup takes it out of the Debian "
                     "package pipewire-alsa into /var/cache/cantrevo/pipewire-alsa)";
            return false;
        }
        return true;
    }
    if (QStandardPaths::findExecutable("pulseaudio").isEmpty()) {
        whyNot = "pulseaudio is not installed (Debian package pulseaudio)";
        return false;
    }
    if (!QFileInfo::exists(pluginDir + "/libasound_module_pcm_pulse.so")) {
        whyNot = "ALSA's plugin for PulseAudio is not installed (Debian package libasound2-plugins)";
        return false;
    }
    return true;
}

// The caller must keep the returned vector for as long as the client is in use; dropping it at
// once would undo the settings before the client reads them. The server's address is not among
// them: for PulseAudio it is part of alsaConfig(), and PipeWire's client finds the core through
// PIPEWIRE_RUNTIME_DIR.
std::vector<std::unique_ptr<ScopedEnvironment>> PulseServer::useAsClient() const {
    std::vector<std::unique_ptr<ScopedEnvironment>> settings;
    for (const char* name : {"PULSE_RUNTIME_PATH", "PULSE_STATE_PATH", "PULSE_CLIENTCONFIG"})
        settings.push_back(std::make_unique<ScopedEnvironment>(name, environment_.value(name).toStdString()));
    settings.push_back(
        std::make_unique<ScopedEnvironment>("PULSE_COOKIE", dir_.filePath("cookie").toStdString()));
    if (daemon_ == Daemon::PipeWire)
        settings.push_back(
            std::make_unique<ScopedEnvironment>("PIPEWIRE_RUNTIME_DIR", dir_.filePath("run").toStdString()));
    return settings;
}

std::string PulseServer::address() const {
    // PipeWire's PulseAudio service listens where PulseAudio would in the runtime folder.
    if (daemon_ == Daemon::PipeWire)
        return "unix:" + dir_.filePath("run/pulse/native").toStdString();
    // The same path is written into server.pa and polled in startPulseAudio(), so the three must
    // change together.
    return "unix:" + dir_.filePath("native").toStdString();
}

std::string PulseServer::alsaConfig() const {
    // The library is named by its full path because the plugin may lie outside the folder that
    // ALSA searches.
    if (daemon_ == Daemon::PipeWire)
        return "pcm_type.pipewire { lib \"" + pipeWirePlugin(alsaPluginDir()).toStdString() +
               "\" }\npcm.!default { type pipewire playback_node \"-1\" capture_node \"-1\" }\n";
    return "pcm.!default { type pulse server \"" + address() + "\" }\n";
}

// The processes started by launch() append to this one file, as do the errors of pactl(), so their
// messages can be interleaved. Before anything has been launched there is no file and the result
// is empty.
std::string PulseServer::log() const {
    QFile file(dir_.filePath("server.log"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

bool PulseServer::start(std::string& whyNot) {
    if (!dir_.isValid()) {
        whyNot = "no temporary folder";
        return false;
    }
    // The folders must be there before a daemon starts, as its sockets and configuration go into
    // them.
    for (const char* sub : {"run", "run/pulse", "config", "state"})
        QDir(dir_.path()).mkpath(sub);
    return daemon_ == Daemon::PipeWire ? startPipeWire(whyNot) : startPulseAudio(whyNot);
}

bool PulseServer::launch(QProcess& process, const QString& program, const QStringList& arguments,
                         std::string& whyNot) {
    process.setProcessEnvironment(environment_);
    // Append, because several processes share the log and truncating would lose what the earlier
    // ones wrote.
    process.setStandardOutputFile(dir_.filePath("server.log"), QIODevice::Append);
    process.setStandardErrorFile(dir_.filePath("server.log"), QIODevice::Append);
    dieWithParent(process);
    process.start(program, arguments);
    // This shows only that the program was executed. Whether it takes clients is for the caller to
    // find out by polling its socket.
    if (!process.waitForStarted(exitLimitMs)) {
        whyNot = program.toStdString() + " did not start: " + process.errorString().toStdString();
        return false;
    }
    return true;
}

// Runs one command to its end and returns true only if it exited normally with code 0. It blocks
// for up to startLimitMs, so a caller that polls with it can overrun its own limit by that much.
bool PulseServer::pactl(const QStringList& arguments) {
    QProcess tool;
    tool.setProcessEnvironment(environment_);
    tool.setStandardOutputFile(QProcess::nullDevice());
    tool.setStandardErrorFile(dir_.filePath("server.log"), QIODevice::Append);
    tool.start("pactl", QStringList{"--server=" + QString::fromStdString(address())} + arguments);
    return tool.waitForFinished(startLimitMs) && tool.exitStatus() == QProcess::NormalExit &&
           tool.exitCode() == 0;
}

bool PulseServer::startPipeWire(std::string& whyNot) {
    // The graph runs at the sink's rate, so that a stream of that rate reaches the monitor as it
    // was written.
    QDir(dir_.path()).mkpath("config/pipewire/pipewire.conf.d");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before pipewire is launched and reads it through XDG_CONFIG_HOME.
    std::ofstream(dir_.filePath("config/pipewire/pipewire.conf.d/rate.conf").toStdString())
        << "context.properties = { default.clock.rate = " << sinkRate << " default.clock.allowed-rates = [ "
        << sinkRate << " ] }\n";
    const std::string bus = dir_.filePath("bus").toStdString();
    // With --nofork the bus stays the direct child that bus_ tracks; a bus that moved into the
    // background could not be ended through it.
    if (!launch(bus_, "dbus-daemon",
                {"--session", "--nofork", "--nopidfile", "--address=unix:path=" + dir_.filePath("bus")},
                whyNot))
        return false;
    if (!waitUntil([&] { return socketTakesClients(bus); }, startLimitMs)) {
        whyNot = "the session bus took no clients";
        return false;
    }
    const std::string core = dir_.filePath("run/pipewire-0").toStdString();
    if (!launch(process_, "pipewire", {}, whyNot))
        return false;
    // Polling also stops when the daemon exits, so a crash is reported at once instead of after
    // the full limit. The second look at the state tells that case from success.
    if (!waitUntil([&] { return socketTakesClients(core) || process_.state() == QProcess::NotRunning; },
                   startLimitMs) ||
        process_.state() == QProcess::NotRunning) {
        whyNot = "pipewire took no clients:\n" + log();
        return false;
    }
    // launch() has already filled whyNot. Nothing waits for wireplumber here; its readiness shows
    // later, when the sink can be made.
    if (!launch(sessionManager_, "wireplumber", {}, whyNot) ||
        !launch(pulseService_, "pipewire-pulse", {}, whyNot))
        return false;
    const std::string socket = dir_.filePath("run/pulse/native").toStdString();
    if (!waitUntil(
            [&] { return socketTakesClients(socket) || pulseService_.state() == QProcess::NotRunning; },
            startLimitMs) ||
        pulseService_.state() == QProcess::NotRunning) {
        whyNot = "pipewire-pulse took no clients:\n" + log();
        return false;
    }
    // The service answers before it can make sinks, until the session manager is in place, and a
    // sink just made may not yet be known by name.
    const QStringList sink{"load-module", "module-null-sink",
                           "sink_name=" + QString::fromStdString(sinkName()),
                           "rate=" + QString::number(sinkRate), "channels=" + QString::number(sinkChannels)};
    bool sinkMade = false;
    if (!waitUntil(
            [&] {
                // Once loading has succeeded it is not repeated, or each further round would add
                // another null sink. If the first load fails, the second succeeds and setting the
                // default then fails, the third round only sets the default again.
                sinkMade = sinkMade || pactl(sink);
                return sinkMade && pactl({"set-default-sink", QString::fromStdString(sinkName())});
            },
            startLimitMs)) {
        whyNot = "the null sink could not be made:\n" + log();
        return false;
    }
    return true;
}

bool PulseServer::startPulseAudio(std::string& whyNot) { // The socket is opened last, when the sink is there.
    // PulseAudio runs this script from top to bottom. With the socket module last, a successful
    // connection also proves that the sink exists and is the default, so no retry as in
    // startPipeWire() is needed.
    std::ofstream(dir_.filePath("server.pa").toStdString())
        << "load-module module-null-sink sink_name=" << sinkName() << " rate=" << sinkRate
        << " channels=" << sinkChannels << (sink_ == Sink::Exact ? " norewinds=1\n" : "\n")
        << "set-default-sink " << sinkName() << "\n"
        << "load-module module-native-protocol-unix auth-anonymous=1 socket="
        << dir_.filePath("native").toStdString() << "\n";
    // Clients find this file through PULSE_CLIENTCONFIG. Without autospawn = no, a client could
    // start a server of its own after the test has killed this one.
    std::ofstream(dir_.filePath("client.conf").toStdString()) << "autospawn = no\ndisable-shm = yes\n";

    // Without shared memory: with it, PulseAudio 16 aborts now and then when streams and
    // recorders come and go (an assertion on the imported memory in memblock.c).
    if (!launch(process_, "pulseaudio",
                {"-n", "-F", dir_.filePath("server.pa"), "--daemonize=no", "--system=no",
                 "--exit-idle-time=-1", "--use-pid-file=no", "--realtime=no", "--high-priority=no",
                 "--disable-shm=yes", "--log-target=stderr", "--log-level=warning"},
                whyNot))
        return false;
    const std::string socket = dir_.filePath("native").toStdString();
    if (!waitUntil([&] { return socketTakesClients(socket) || process_.state() == QProcess::NotRunning; },
                   startLimitMs) ||
        process_.state() == QProcess::NotRunning) {
        whyNot = "pulseaudio took no clients:\n" + log();
        return false;
    }
    return true;
}

// A process that is not running has the id 0, and kill(0, ...) would signal the test's whole
// process group, the test included. The :: is needed because the member kill() hides the system
// call.
void PulseServer::signal(int number) {
    if (process_.state() != QProcess::NotRunning)
        ::kill(static_cast<pid_t>(process_.processId()), number);
}

// Waits for the process to be gone, so the caller can rely on the server being dead on return.
// With PipeWire the session manager, the PulseAudio service and the bus are not signalled.
void PulseServer::kill() {
    signal(SIGKILL);
    process_.waitForFinished(exitLimitMs);
}

// The process stays alive with its sockets open, so clients meet a server that hangs rather than
// one that has gone.
void PulseServer::suspend() {
    signal(SIGSTOP);
}

void PulseServer::resume() {
    signal(SIGCONT);
}

// The file name is fixed, so two recorders on one server would write to the same file. The server
// is held by reference and must outlive the recorder.
MonitorRecorder::MonitorRecorder(const PulseServer& server, int latencyMs)
    : server_(server), path_(server.filePath("monitor.raw")), latencyMs_(latencyMs) {}

MonitorRecorder::~MonitorRecorder() {
    endProcess(process_);
}

bool MonitorRecorder::start(std::string& whyNot) {
    process_.setProcessEnvironment(server_.environment());
    process_.setStandardOutputFile(QProcess::nullDevice());
    process_.setStandardErrorFile(server_.filePath("recorder.log"));
    dieWithParent(process_);
    // The null sink's monitor is recorded in the sink's own rate and channel count, so nothing is
    // resampled. With --raw the file has no header, which lets stop() take its bytes as samples
    // directly.
    process_.start("parec", {"--server=" + QString::fromStdString(server_.address()),
                             "--device=" + QString::fromStdString(server_.sinkName()) + ".monitor",
                             "--format=s16le", "--rate=" + QString::number(PulseServer::sinkRate),
                             "--channels=" + QString::number(PulseServer::sinkChannels),
                             "--latency-msec=" + QString::number(latencyMs_), "--raw", path_});
    if (!process_.waitForStarted(exitLimitMs)) {
        whyNot = "parec did not start: " + process_.errorString().toStdString();
        return false;
    }
    // A fresh QFileInfo is made on each poll because it caches the size. A file that does not
    // exist yet has size 0. The monitor delivers silence while nothing plays, so no stream is
    // needed for this to succeed.
    if (!waitUntil([&] { return QFileInfo(path_).size() > 0 || process_.state() == QProcess::NotRunning; },
                   recordingLimitMs) ||
        process_.state() == QProcess::NotRunning) {
        whyNot = "the monitor gave no data";
        return false;
    }
    return true;
}

std::vector<int16_t> MonitorRecorder::stop() {
    // The last of the sound reaches the file a little after it was heard.
    const qint64 tail =
        QFileInfo(path_).size() + qint64{recordTailMs} * PulseServer::sinkRate / 1000 * bytesPerFrame;
    // The target is 200 * 44100 / 1000 = 8820 frames, or 35280 bytes, beyond the present size. The
    // result is ignored on purpose: if the file stops growing, what has been recorded is still
    // returned.
    waitUntil([&] { return QFileInfo(path_).size() >= tail || process_.state() == QProcess::NotRunning; },
              recordingLimitMs);
    // SIGTERM lets parec end by itself; SIGKILL follows only if it does not. waitForFinished()
    // also returns false for a process that had already ended, and endProcess() then does nothing.
    process_.terminate();
    if (!process_.waitForFinished(exitLimitMs))
        endProcess(process_);
    QFile file(path_);
    std::vector<int16_t> samples;
    if (!file.open(QIODevice::ReadOnly))
        return samples;
    const QByteArray bytes = file.readAll();
    // Dividing first drops an incomplete last frame: 10 bytes give 2 frames, so 4 samples, and the
    // copy below takes 8 bytes. The copy keeps the byte order of s16le, so it relies on a
    // little-endian machine.
    samples.resize(static_cast<std::size_t>(bytes.size()) / bytesPerFrame * PulseServer::sinkChannels);
    std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(int16_t));
    return samples;
}

StreamCounter::StreamCounter(const PulseServer& server) : server_(server) {}

StreamCounter::~StreamCounter() {
    endProcess(process_);
}

bool StreamCounter::start(std::string& whyNot) {
    process_.setProcessEnvironment(server_.environment());
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    dieWithParent(process_);
    process_.start("pactl", {"--server=" + QString::fromStdString(server_.address()), "subscribe"});
    if (!process_.waitForStarted(exitLimitMs)) {
        whyNot = "pactl did not start: " + process_.errorString().toStdString();
        return false;
    }
    // Another client's arrival shows that the subscription is in place.
    bool reported = false;
    const auto until = Clock::now() + std::chrono::milliseconds(startLimitMs);
    // Each round connects a short-lived client with "pactl info" and looks for the event it
    // causes. One round may not do, because a client that comes before the subscription is in
    // place goes unreported.
    while (!reported && Clock::now() < until && process_.state() != QProcess::NotRunning) {
        QProcess info;
        info.setProcessEnvironment(server_.environment());
        info.setStandardOutputFile(QProcess::nullDevice());
        info.setStandardErrorFile(QProcess::nullDevice());
        info.start("pactl", {"--server=" + QString::fromStdString(server_.address()), "info"});
        info.waitForFinished(exitLimitMs);
        process_.waitForReadyRead(200);
        // The text is collected rather than tested piece by piece, since a read can end in the
        // middle of a line. It is also kept after start(), so stream events that arrived meanwhile
        // are counted by the first update().
        pending_ += process_.readAllStandardOutput();
        reported = pending_.contains("on client");
    }
    if (!reported) {
        whyNot = "pactl subscribe reported nothing";
        return false;
    }
    return true;
}

// Does not wait for output, so a stream that was opened a moment ago may be counted only by a
// later call. Callers poll this together with opened() and closed().
void StreamCounter::update() {
    pending_ += process_.readAllStandardOutput();
    qsizetype end = 0;
    // Only whole lines are taken. From "Event 'new' on sink-input #5", a line break and "Event
    // 'rem", the first is counted and the rest stays in pending_ until its end arrives.
    while ((end = pending_.indexOf('\n')) >= 0) {
        const QByteArray line = pending_.left(end);
        pending_.remove(0, end + 1);
        if (!line.contains("on sink-input"))
            continue;
        // Each test adds 0 or 1. Other events on a stream, such as 'change', match neither and
        // leave both counts as they are.
        opened_ += line.contains("'new'");
        closed_ += line.contains("'remove'");
    }
}

} // namespace cantrevo::test
