#pragma once
// Auditioning: plays the entries of one of the two lists one after another from the chosen entry
// through the file player and the wave output, with pause, skip, stop, loop and a delay between
// files, and tells the window what to show through AuditionView. It owns no widget.
// Main thread only. The output's handlers are the engine's; the move to the next file runs from a
// timer after the output has closed, so commands that arrive during the delay never meet a handler
// that is still waiting.

#include "dialogs/window_list.h"

#include <optional>

#include <QObject>
#include <QString>
#include <QTimer>

namespace cantrevo {

class MMWaveFile;
class MMWaveOut;
struct WaveDetails;

// What the engine needs of the window: its two lists and the places that show the run.
class AuditionView {
public:
    virtual ~AuditionView() = default;

    virtual int entryCount(WindowList list) const = 0;
    virtual QString entry(WindowList list, int index) const = 0;
    // -1 when nothing is selected.
    virtual int selectedEntry(WindowList list) const = 0;
    // Selects the entry (-1: none); the window fires no click for it.
    virtual void selectEntry(WindowList list, int index) = 0;

    // Marks the list being played (its header green, the other's plain) and gives it the focus;
    // nullopt marks neither.
    virtual void showPlayingList(std::optional<WindowList> list) = 0;
    virtual void showDetails(const WaveDetails& details) = 0;
    virtual void showElapsed(const QString& text) = 0;
    virtual void showProgress(int percent) = 0;
    virtual void putOutClipLights() = 0;
    // Paused: Play, Skip and Stop disabled and "Paused" in the status bar; not paused: the text gone.
    virtual void showPaused(bool paused) = 0;
    // Brings every command's state in line with the run and the lists.
    virtual void checkButtons() = 0;

    // " Error Reading File: " with the path, with its Help button.
    virtual void reportUnreadable(const QString& path) = 0;
    // "File Not Found".
    virtual void reportFileNotFound() = 0;
    // Any other failure, as the application shows errors nobody handled.
    virtual void reportError(const QString& text) = 0;
};

class AuditionEngine : public QObject {
    Q_OBJECT
public:
    // player plays the lists through output; details only loads a clicked entry for its details.
    AuditionEngine(MMWaveFile& player, MMWaveOut& output, MMWaveFile& details, AuditionView& view);
    ~AuditionEngine() override;

    bool Playing() const { return playing_; }
    std::optional<WindowList> ActiveList() const { return activeList_; }
    int PlayIndex() const { return playIndex_; }
    bool StopRequested() const { return stopRequested_; }
    bool LoopMode() const { return loopMode_; }
    // Takes effect at the next file start.
    void setLoopMode(bool loop) { loopMode_ = loop; }
    int DelaySecs() const { return delaySecs_; }
    void setDelaySecs(int seconds);
    bool NotifyInvalid() const { return notifyInvalid_; }
    void setNotifyInvalid(bool notify) { notifyInvalid_ = notify; }
    // The move to the next file is waiting for its delay.
    bool Between() const { return moveOnTimer_.isActive(); }

    // Plays the list from its selected entry (its first when none); an empty list does nothing.
    void play(WindowList list);
    // Pause down pauses the output, up restarts it.
    void setPaused(bool paused);
    // Ends the file now playing; the run moves on after the delay.
    void skip();
    // Ends the run.
    void stop();
    // Closes the output, ending the run, and changes nothing else.
    void resetAllDevices();
    // The file now playing plays to its end, then the run ends (another folder was chosen).
    void requestStop() { stopRequested_ = true; }

    // Shows the details of a list entry that was clicked, without touching the file playing.
    void showEntryDetails(const QString& path);

    // The window tells the engine how the list being played changed, so that the run goes on with
    // the entry after the one playing: one entry went, or every entry was replaced.
    void entryRemoved(WindowList list, int index);
    void entriesReplaced(WindowList list);

private:
    void startAuditioning();
    void setActive(WindowList list);
    void endRun();
    // False when the file failed silently (to be skipped); true when it loaded, or failed and was
    // reported, which the stop request then tells apart.
    bool loadPlayerFile(const QString& path);
    void showPlayerInfo();
    void adjustBufferSize();
    void startOutput();

    void outputStarted();
    void outputStopped();
    void outputClosed();
    void outputFailed();
    void bufferReady();
    void moveOn();
    void showElapsedTime();

    MMWaveFile& player_;
    MMWaveOut& output_;
    MMWaveFile& details_;
    AuditionView& view_;
    QTimer elapsedTimer_;
    QTimer moveOnTimer_;

    std::optional<WindowList> activeList_;
    int playIndex_ = 0;
    bool playing_ = false;
    bool stopRequested_ = false;
    bool loopMode_ = false;
    bool notifyInvalid_ = false;
    int delaySecs_ = 0;
};

} // namespace cantrevo
