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
constexpr int exitLimitMs = 5000;
constexpr int recordingLimitMs = 5000;
// What the recording must have grown by before it ends, so that everything played is in it.
constexpr int recordTailMs = 200;
constexpr int bytesPerFrame = PulseServer::sinkChannels * 2;

// A child that dies with the test process, however that ends, so that no server outlives it.
void dieWithParent(QProcess& process) {
    process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

bool socketTakesClients(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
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

void endProcess(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.kill();
    process.waitForFinished(exitLimitMs);
}

} // namespace

PulseServer::PulseServer(Sink sink) : sink_(sink) {
    // Everything the server and its tools keep goes into the test's folder; nothing reaches the
    // desktop's own session, bus or display.
    environment_ = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "PULSE_SERVER",
                             "PULSE_SINK", "PULSE_SOURCE", "PULSE_COOKIE"})
        environment_.remove(name);
    environment_.insert("HOME", dir_.path());
    environment_.insert("XDG_RUNTIME_DIR", dir_.filePath("run"));
    environment_.insert("XDG_CONFIG_HOME", dir_.filePath("config"));
    environment_.insert("PULSE_RUNTIME_PATH", dir_.filePath("run/pulse"));
    environment_.insert("PULSE_STATE_PATH", dir_.filePath("state"));
    environment_.insert("PULSE_CLIENTCONFIG", dir_.filePath("client.conf"));
    environment_.insert("PULSE_SERVER", QString::fromStdString(address()));
}

PulseServer::~PulseServer() {
    endProcess(process_);
}

bool PulseServer::installed(std::string& whyNot) {
    for (const char* tool : {"pulseaudio", "parec", "pactl"}) {
        if (QStandardPaths::findExecutable(tool).isEmpty()) {
            whyNot = std::string(tool) + " is not installed (Debian packages pulseaudio, pulseaudio-utils)";
            return false;
        }
    }
    // ALSA looks for its plugins in a folder beside its own library.
    Dl_info library{};
    if (dladdr(reinterpret_cast<void*>(&snd_pcm_open), &library) == 0 || !library.dli_fname) {
        whyNot = "ALSA's library was not found";
        return false;
    }
    const QString pluginDir = QFileInfo(QString::fromLocal8Bit(library.dli_fname)).path() + "/alsa-lib";
    if (!QFileInfo::exists(pluginDir + "/libasound_module_pcm_pulse.so")) {
        whyNot = "ALSA's plugin for PulseAudio is not installed (Debian package libasound2-plugins)";
        return false;
    }
    return true;
}

std::vector<std::unique_ptr<ScopedEnvironment>> PulseServer::useAsClient() const {
    std::vector<std::unique_ptr<ScopedEnvironment>> settings;
    for (const char* name : {"PULSE_RUNTIME_PATH", "PULSE_STATE_PATH", "PULSE_CLIENTCONFIG"})
        settings.push_back(std::make_unique<ScopedEnvironment>(name, environment_.value(name).toStdString()));
    settings.push_back(
        std::make_unique<ScopedEnvironment>("PULSE_COOKIE", dir_.filePath("cookie").toStdString()));
    return settings;
}

std::string PulseServer::address() const {
    return "unix:" + dir_.filePath("native").toStdString();
}

std::string PulseServer::alsaConfig() const {
    return "pcm.!default { type pulse server \"" + address() + "\" }\n";
}

std::string PulseServer::log() const {
    QFile file(dir_.filePath("server.log"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

bool PulseServer::start(std::string& whyNot) {
    if (!dir_.isValid()) {
        whyNot = "no temporary folder";
        return false;
    }
    for (const char* sub : {"run", "run/pulse", "config", "state"})
        QDir(dir_.path()).mkpath(sub);
    // The socket is opened last, when the sink is there.
    std::ofstream(dir_.filePath("server.pa").toStdString())
        << "load-module module-null-sink sink_name=" << sinkName() << " rate=" << sinkRate
        << " channels=" << sinkChannels << (sink_ == Sink::Exact ? " norewinds=1\n" : "\n")
        << (sink_ == Sink::Suspending ? "load-module module-suspend-on-idle timeout=1\n" : "")
        << "set-default-sink " << sinkName() << "\n"
        << "load-module module-native-protocol-unix auth-anonymous=1 socket="
        << dir_.filePath("native").toStdString() << "\n";
    std::ofstream(dir_.filePath("client.conf").toStdString()) << "autospawn = no\n";

    process_.setProcessEnvironment(environment_);
    process_.setStandardOutputFile(dir_.filePath("server.log"));
    process_.setStandardErrorFile(dir_.filePath("server.log"), QIODevice::Append);
    dieWithParent(process_);
    process_.start("pulseaudio", {"-n", "-F", dir_.filePath("server.pa"), "--daemonize=no", "--system=no",
                                  "--exit-idle-time=-1", "--use-pid-file=no", "--realtime=no",
                                  "--high-priority=no", "--log-target=stderr", "--log-level=warning"});
    if (!process_.waitForStarted(exitLimitMs)) {
        whyNot = "pulseaudio did not start: " + process_.errorString().toStdString();
        return false;
    }
    const std::string socket = dir_.filePath("native").toStdString();
    if (!waitUntil([&] { return socketTakesClients(socket) || process_.state() == QProcess::NotRunning; },
                   startLimitMs) ||
        process_.state() == QProcess::NotRunning) {
        whyNot = "pulseaudio took no clients:\n" + log();
        return false;
    }
    return true;
}

void PulseServer::signal(int number) {
    if (process_.state() != QProcess::NotRunning)
        ::kill(static_cast<pid_t>(process_.processId()), number);
}

void PulseServer::kill() {
    signal(SIGKILL);
    process_.waitForFinished(exitLimitMs);
}

void PulseServer::suspend() {
    signal(SIGSTOP);
}

void PulseServer::resume() {
    signal(SIGCONT);
}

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
    process_.start("parec", {"--server=" + QString::fromStdString(server_.address()),
                             "--device=" + QString::fromStdString(server_.sinkName()) + ".monitor",
                             "--format=s16le", "--rate=" + QString::number(PulseServer::sinkRate),
                             "--channels=" + QString::number(PulseServer::sinkChannels),
                             "--latency-msec=" + QString::number(latencyMs_), "--raw", path_});
    if (!process_.waitForStarted(exitLimitMs)) {
        whyNot = "parec did not start: " + process_.errorString().toStdString();
        return false;
    }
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
    waitUntil([&] { return QFileInfo(path_).size() >= tail || process_.state() == QProcess::NotRunning; },
              recordingLimitMs);
    process_.terminate();
    if (!process_.waitForFinished(exitLimitMs))
        endProcess(process_);
    QFile file(path_);
    std::vector<int16_t> samples;
    if (!file.open(QIODevice::ReadOnly))
        return samples;
    const QByteArray bytes = file.readAll();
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
    while (!reported && Clock::now() < until && process_.state() != QProcess::NotRunning) {
        QProcess info;
        info.setProcessEnvironment(server_.environment());
        info.setStandardOutputFile(QProcess::nullDevice());
        info.setStandardErrorFile(QProcess::nullDevice());
        info.start("pactl", {"--server=" + QString::fromStdString(server_.address()), "info"});
        info.waitForFinished(exitLimitMs);
        process_.waitForReadyRead(200);
        pending_ += process_.readAllStandardOutput();
        reported = pending_.contains("on client");
    }
    if (!reported) {
        whyNot = "pactl subscribe reported nothing";
        return false;
    }
    return true;
}

void StreamCounter::update() {
    pending_ += process_.readAllStandardOutput();
    qsizetype end = 0;
    while ((end = pending_.indexOf('\n')) >= 0) {
        const QByteArray line = pending_.left(end);
        pending_.remove(0, end + 1);
        if (!line.contains("on sink-input"))
            continue;
        opened_ += line.contains("'new'");
        closed_ += line.contains("'remove'");
    }
}

} // namespace cantrevo::test
