#pragma once
// What the tool dialogs may use of the main window: its two lists, its file players, its status
// bar and the routines that keep its commands in line. The main window implements it; a dialog test
// stands in for it. Main thread only.

#include "dialogs/window_list.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

class QPrinter;
class QWidget;

namespace cantrevo {

class MMWaveFile;
class SettingsFile;

enum class WindowMeter : unsigned char { Left, Right };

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
    virtual MMWaveFile& player() const = 0;

    // Unselects every entry of both lists.
    virtual void clearSelections() = 0;
    virtual void clearPassedList() = 0;

    // Writes a status-bar panel (0 to 2) at once.
    virtual void showStatus(int panel, const QString& text) = 0;
    // Status texts clear 4 seconds after this; asking again while it runs does not restart it.
    virtual void startStatusClearTimer() = 0;

    // A conversion or a copy runs while the event loop runs (true), or has ended (false): meanwhile
    // the window offers no command that would start another, and a close waits until it has ended.
    virtual void setToolRunning(bool running) = 0;
    // A close was asked for while a tool ran; the tool stops at its next file.
    virtual bool closeRequested() const = 0;

    // The settings file the window reads.
    virtual SettingsFile& settings() = 0;
    // Re-reads "Ignore Root", "Delay" and "Check Files Exist" into the window's copies.
    virtual void getPrefs() = 0;
    virtual void setDelaySecs(int seconds) = 0;
    virtual void setNotifyInvalid(bool notify) = 0;
    // Switch the toolbar buttons' tooltips on, or back to following their toolbars.
    virtual void showButtonHints() = 0;
    virtual void hideButtonHints() = 0;
    // Selects the folder in the folder tree and repaints the tree; when the selection moves, the
    // folder's WAVE files are added to the Audition list as for any folder chosen there.
    virtual void setTreeDirectory(const QString& folder) = 0;
    // The lists' background colour and font.
    virtual QColor listColor(WindowList list) const = 0;
    virtual void setListColor(WindowList list, const QColor& color) = 0;
    virtual QFont listFont(WindowList list) const = 0;
    virtual void setListFont(WindowList list, const QFont& font) = 0;
    // Bar colours 1 to 3 of a level meter (the zones from low to high).
    virtual QColor meterBarColor(WindowMeter meter, int bar) const = 0;
    virtual void setMeterBarColor(WindowMeter meter, int bar, const QColor& color) = 0;
    // The mixer program when the settings name none: the desktop's volume control.
    virtual QString defaultMixer() const = 0;

    // The list the File menu's Print prints (Passed until the toolbar's Print chose another).
    virtual WindowList printAudition() const = 0;
    virtual void setPrintAudition(WindowList list) = 0;
    // The printer that Print and Print Setup share for the whole run.
    virtual QPrinter& printer() = 0;
};

} // namespace cantrevo
