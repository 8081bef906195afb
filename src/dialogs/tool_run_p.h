#pragma once
// What the conversion and copy commands share: the bracket that tells the window a tool runs, the
// work done off the main thread while the window stays usable, and the question before a file is
// replaced. Main thread only.

#include <functional>

class QString;
class QWidget;

namespace cantrevo {

class MainWindowAccess;

class ToolRun {
public:
    explicit ToolRun(MainWindowAccess& window);
    ~ToolRun();
    ToolRun(const ToolRun&) = delete;
    ToolRun& operator=(const ToolRun&) = delete;

    // The window is to close or the application quits: the run ends before its next file.
    bool stopWanted() const;

private:
    MainWindowAccess& window_;
};

// Runs work on a thread of its own while the event loop runs here; returns when it has ended, and
// raises what it raised. work must touch no widget. When the application quits meanwhile, it waits
// for work without the event loop.
void runBesideEventLoop(const std::function<void()>& work);

// A target that exists (the source itself included) is replaced only when the user says so.
bool replaceConfirmed(QWidget* parent, const QString& target);

} // namespace cantrevo
