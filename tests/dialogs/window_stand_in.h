#pragma once
// A stand-in for the main window as the tool commands reach it: two plain lists that refuse a path
// they hold, the two file players, status panels that remember every text they were given, a
// printer, and a log of the calls that change something. What else the window offers the dialogs does
// nothing here, over a settings file of its own.

#include "components/settings_file.h"
#include "dialogs/main_window_access.h"
#include "playback/wave_file.h"

#include <array>
#include <functional>
#include <ostream>
#include <utility>
#include <vector>

#include <QColor>
#include <QFont>
#include <QPrinter>
#include <QTemporaryDir>
#include <QWidget>

namespace cantrevo {

inline void PrintTo(WindowList list, std::ostream* out) {
    *out << (list == WindowList::Audition ? "the Audition list" : "the Passed list");
}

} // namespace cantrevo

namespace cantrevo::test {

class WindowStandIn : public MainWindowAccess {
public:
    QWidget* window() override { return &widget_; }

    QStringList entries(WindowList list) const override { return lists_[index(list)]; }
    int selectedEntry(WindowList list) const override { return selected_[index(list)]; }
    void addToAuditionList(const QString& path) override {
        add(WindowList::Audition, path);
        log.append(QStringLiteral("add ") + path);
        if (onAdd)
            onAdd(path);
    }
    void addToPassedList(const QString& path) override { add(WindowList::Passed, path); }
    void checkButtons() override {
        ++checkButtonsCalls;
        log.append(QStringLiteral("checkButtons"));
    }

    bool playing() const override { return isPlaying; }
    MMWaveFile& tempWave() override { return tempWave_; }
    MMWaveFile& player() const override { return player_; }

    void clearSelections() override {
        selected_ = {-1, -1};
        log.append(QStringLiteral("clearSelections"));
    }
    void clearPassedList() override {
        lists_[index(WindowList::Passed)].clear();
        log.append(QStringLiteral("clearPassedList"));
    }

    void showStatus(int panel, const QString& text) override {
        status.at(static_cast<std::size_t>(panel)) = text;
        statusHistory.emplace_back(panel, text);
        log.append(QStringLiteral("status%1 %2").arg(panel).arg(text));
        if (onStatus)
            onStatus(panel, text);
    }
    void startStatusClearTimer() override { log.append(QStringLiteral("clearTimer")); }

    void setToolRunning(bool running) override {
        toolRunning = running;
        log.append(running ? QStringLiteral("tool started") : QStringLiteral("tool ended"));
    }
    bool closeRequested() const override { return closeAsked; }

    SettingsFile& settings() override { return settings_; }
    void getPrefs() override {}
    void setDelaySecs(int /*seconds*/) override {}
    void setNotifyInvalid(bool /*notify*/) override {}
    void showButtonHints() override {}
    void hideButtonHints() override {}
    void setTreeDirectory(const QString& /*folder*/) override {}
    QColor listColor(WindowList /*list*/) const override { return Qt::white; }
    void setListColor(WindowList /*list*/, const QColor& /*color*/) override {}
    QFont listFont(WindowList /*list*/) const override { return {}; }
    void setListFont(WindowList /*list*/, const QFont& /*font*/) override {}
    QColor meterBarColor(WindowMeter /*meter*/, int /*bar*/) const override { return Qt::green; }
    void setMeterBarColor(WindowMeter /*meter*/, int /*bar*/, const QColor& /*color*/) override {}
    QString defaultMixer() const override { return {}; }

    WindowList printAudition() const override { return printAudition_; }
    void setPrintAudition(WindowList list) override { printAudition_ = list; }
    QPrinter& printer() override { return printer_; }

    void setEntries(WindowList list, const QStringList& paths) { lists_[index(list)] = paths; }
    void select(WindowList list, int row) { selected_[index(list)] = row; }

    bool isPlaying = false;
    int checkButtonsCalls = 0;
    std::array<QString, 3> status;
    std::vector<std::pair<int, QString>> statusHistory;
    bool toolRunning = false;
    // What closeRequested() answers.
    bool closeAsked = false;
    // "add PATH", "checkButtons", "clearSelections", "clearPassedList", "statusN TEXT",
    // "clearTimer", "tool started", "tool ended", in the order they came.
    QStringList log;
    // Hear each path added to the Audition list and each status text, after it is noted.
    std::function<void(const QString& path)> onAdd;
    std::function<void(int panel, const QString& text)> onStatus;

private:
    static std::size_t index(WindowList list) { return static_cast<std::size_t>(list); }
    void add(WindowList list, const QString& path) {
        if (!lists_[index(list)].contains(path))
            lists_[index(list)].append(path);
    }

    QWidget widget_;
    QTemporaryDir settingsFolder_;
    SettingsFile settings_{settingsFolder_.filePath(QStringLiteral("Cantrevo.INI"))};
    std::array<QStringList, 2> lists_;
    std::array<int, 2> selected_{-1, -1};
    MMWaveFile tempWave_;
    mutable MMWaveFile player_;
    WindowList printAudition_ = WindowList::Passed;
    QPrinter printer_{QPrinter::HighResolution};
};

} // namespace cantrevo::test
