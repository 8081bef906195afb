#pragma once
// A sound server of a test's own, PulseAudio or PipeWire (with its session manager, its
// PulseAudio service and a D-Bus session bus of its own): started in user mode with one null
// sink, in a temporary folder that no other test shares, and killed when it goes out of scope,
// also when the test fails or its process dies. Beside it, a recorder of the sink's monitor and
// a count of the streams that clients open on the server, both through the PulseAudio service.
// Main thread only.

#include "scoped_environment.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QProcess>
#include <QTemporaryDir>

namespace cantrevo::test {

class PulseServer {
public:
    // The null sink plays 44100 Hz stereo 16-bit, so that such a stream reaches its monitor as
    // it was written.
    static constexpr uint32_t sinkRate = 44100;
    static constexpr uint16_t sinkChannels = 2;

    // How the null sink behaves: Exact never rewinds what it has played ahead, so that its
    // monitor records every frame once; Desktop is the sink as a desktop's server has it, which
    // rewinds and holds a long latency while idle.
    // PipeWire has no rewinds: its sink is always as a desktop has it.
    enum class Sink { Exact, Desktop };
    enum class Daemon { PulseAudio, PipeWire };

    explicit PulseServer(Sink sink = Sink::Exact, Daemon daemon = Daemon::PulseAudio);
    ~PulseServer();
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;

    // Whether the server, its tools and ALSA's plugin for it are installed; why not.
    static bool installed(std::string& whyNot, Daemon daemon = Daemon::PulseAudio);
    // Starts the server and waits until it takes clients; why not.
    bool start(std::string& whyNot);

    // "unix:" and the socket, for clients.
    std::string address() const;
    // An ALSA configuration whose default device plays on this server.
    std::string alsaConfig() const;
    std::string sinkName() const { return "cantrevo_test"; }
    QString filePath(const QString& name) const { return dir_.filePath(name); }
    // The server's own messages so far, for a failure report.
    std::string log() const;

    // Kill, stop or continue the server itself (PipeWire's core daemon).
    void kill();
    void suspend();
    void resume();
    // Tools of the server's package, run against this server.
    QProcessEnvironment environment() const { return environment_; }
    // Points this process's own client (ALSA's plugin) at files of the test's folder, so that it
    // leaves the user's home and runtime folder alone, until the result goes.
    std::vector<std::unique_ptr<ScopedEnvironment>> useAsClient() const;

private:
    void signal(int number);
    bool startPulseAudio(std::string& whyNot);
    bool startPipeWire(std::string& whyNot);
    // Starts one more process of the server, its output going into the server's log.
    bool launch(QProcess& process, const QString& program, const QStringList& arguments, std::string& whyNot);
    bool pactl(const QStringList& arguments);

    const Sink sink_;
    const Daemon daemon_;
    QTemporaryDir dir_;
    QProcessEnvironment environment_;
    // The server; with PipeWire also the bus, the session manager and the PulseAudio service,
    // ended in the reverse order.
    QProcess process_;
    QProcess bus_;
    QProcess sessionManager_;
    QProcess pulseService_;
};

// Records the null sink's monitor into a file while it runs: what the server played, with the
// silence before and after.
class MonitorRecorder {
public:
    // latencyMs is how far the recorder may lag behind the sink: a short one keeps the sink's
    // timing close, a longer one leaves it as a desktop's level meter would.
    explicit MonitorRecorder(const PulseServer& server, int latencyMs = 10);
    ~MonitorRecorder();
    MonitorRecorder(const MonitorRecorder&) = delete;
    MonitorRecorder& operator=(const MonitorRecorder&) = delete;

    // Starts recording and waits until the monitor's data flows; why not.
    bool start(std::string& whyNot);
    // Ends the recording and returns its frames, interleaved 16-bit samples.
    std::vector<int16_t> stop();

private:
    const PulseServer& server_;
    const QString path_;
    const int latencyMs_;
    QProcess process_;
};

// Counts the playback streams that clients open on the server and close again.
class StreamCounter {
public:
    explicit StreamCounter(const PulseServer& server);
    ~StreamCounter();
    StreamCounter(const StreamCounter&) = delete;
    StreamCounter& operator=(const StreamCounter&) = delete;

    // Starts listening and waits until the server reports to it; why not.
    bool start(std::string& whyNot);
    // Takes what the server has reported so far.
    void update();
    int opened() const { return opened_; }
    int closed() const { return closed_; }

private:
    QProcess process_;
    const PulseServer& server_;
    QByteArray pending_;
    int opened_ = 0;
    int closed_ = 0;
};

} // namespace cantrevo::test
