#pragma once
// What the tool dialogs may use of the main window: its two lists, its file players, its status
// bar, its help and the routines that keep its commands in line. The main window implements it; a
// dialog test stands in for it. Main thread only.

#include <QString>
#include <QStringList>

class QWidget;

namespace cantrevo {

class MMWaveFile;

// The numbers are the ones the window keeps for its lists.
enum class WindowList : unsigned char { Passed = 0, Audition = 1 };

class MainWindowAccess {
public:
    virtual ~MainWindowAccess() = default;

    // The parent of the dialogs.
    virtual QWidget* window() = 0;

    virtual QStringList entries(WindowList list) const = 0;
    // -1 when nothing is selected.
    virtual int selectedEntry(WindowList list) const = 0;
    // Adds one path unless exactly that text is listed, and rewrites the list's header.
    virtual void addToAuditionList(const QString& path) = 0;
    virtual void addToPassedList(const QString& path) = 0;
    // Recomputes every command's state and both headers.
    virtual void checkButtons() = 0;

    // Auditioning is in progress.
    virtual bool playing() const = 0;
    // The file player that loads a file for its details and for conversion; linked to nothing.
    virtual MMWaveFile& tempWave() = 0;
    // The file player at the head of the playing chain; Check BPM measures the file it loads there.
    virtual MMWaveFile& player() = 0;

    // Writes a status-bar panel (0 to 2) at once.
    virtual void showStatus(int panel, const QString& text) = 0;
    // Status texts clear 4 seconds after this; asking again while it runs does not restart it.
    virtual void startStatusClearTimer() = 0;

    // Opens the help page of a help context number.
    virtual void showHelp(int helpContext) = 0;
};

} // namespace cantrevo
