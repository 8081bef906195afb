#pragma once
// A stand-in for the main window as the tool dialogs see it: two lists that refuse a path they
// hold, real file players, and a record of what the dialogs asked of it. While a test lives, it
// answers every message dialog through the test hook and records what was asked.

#include "components/message_dialog.h"
#include "dialogs/main_window_access.h"
#include "playback/wave_file.h"

#include <array>
#include <vector>

#include <QWidget>

namespace cantrevo::test {

class WindowStandIn : public MainWindowAccess {
public:
    WindowStandIn() {
        previousHook_ = setMessageHook([this](const MessageRequest& request) {
            messages.push_back(request);
            return messageAnswer;
        });
    }
    ~WindowStandIn() override { setMessageHook(previousHook_); }
    WindowStandIn(const WindowStandIn&) = delete;
    WindowStandIn& operator=(const WindowStandIn&) = delete;

    QWidget* window() override { return &host; }
    QStringList entries(WindowList list) const override { return lists[index(list)]; }
    int selectedEntry(WindowList list) const override { return selected[index(list)]; }
    void addToAuditionList(const QString& path) override { add(WindowList::Audition, path); }
    void addToPassedList(const QString& path) override { add(WindowList::Passed, path); }
    void checkButtons() override { ++checkButtonsCalls; }
    bool playing() const override { return false; }
    MMWaveFile& tempWave() override { return tempWave_; }
    MMWaveFile& player() override { return player_; }
    void showStatus(int panel, const QString& text) override { statusPanels.at(panel) = text; }
    void startStatusClearTimer() override {}
    void showHelp(int helpContext) override { helpShown.push_back(helpContext); }

    QStringList& list(WindowList which) { return lists[index(which)]; }
    void select(WindowList which, int row) { selected[index(which)] = row; }

    QWidget host;
    std::vector<MessageRequest> messages;
    MessageButton messageAnswer = MessageButton::None;
    std::vector<int> helpShown;
    int checkButtonsCalls = 0;
    std::array<QString, 3> statusPanels;

private:
    static std::size_t index(WindowList list) { return list == WindowList::Audition ? 0 : 1; }
    void add(WindowList which, const QString& path) {
        if (!lists[index(which)].contains(path))
            lists[index(which)].append(path);
    }

    std::array<QStringList, 2> lists;
    std::array<int, 2> selected{-1, -1};
    MMWaveFile player_;
    MMWaveFile tempWave_;
    MessageHook previousHook_;
};

} // namespace cantrevo::test
