#pragma once
// The preferences dialog under test: a stand-in for the main window that records what the dialog
// asks of it (with the keys the settings file held at that moment), a message hook that answers
// every message with OK, and the moves of a person: showing a page, clicking, choosing a folder
// and carrying a colour from the grid to a drop target.

#include "../app/answered_messages.h"
#include "../qstring_printer.h"
#include "components/message_dialog.h"
#include "components/settings_file.h"
#include "dialogs/main_window_access.h"
#include "dialogs/prefs.h"
#include "playback/wave_file.h"
#include "widgets/color_grid.h"
#include "widgets/folder_edit.h"

#include <array>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <vector>

#include <QCheckBox>
#include <QDrag>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

// Readable failure messages for colours and fonts (found by argument-dependent lookup).
QT_BEGIN_NAMESPACE
inline void PrintTo(const QColor& color, std::ostream* out) {
    *out << color.name().toStdString();
}
inline void PrintTo(const QFont& font, std::ostream* out) {
    *out << font.toString().toStdString();
}
QT_END_NAMESPACE

namespace cantrevo::test {

// The keys of the file in the order they stand there; none for a missing file.
inline QStringList keysIn(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList keys;
    const QRegularExpression keyLine(QStringLiteral("^([^=\\[]+)="), QRegularExpression::MultilineOption);
    for (auto match = keyLine.globalMatch(QString::fromUtf8(file.readAll())); match.hasNext();)
        keys << match.next().captured(1);
    return keys;
}

inline QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
}

class StandInWindow : public MainWindowAccess {
public:
    explicit StandInWindow(const QString& settingsPath) : settings_(settingsPath) {}

    QWidget* window() override { return &parent_; }
    QStringList entries(WindowList /*list*/) const override { return {}; }
    int selectedEntry(WindowList /*list*/) const override { return -1; }
    void addToAuditionList(const QString& /*path*/) override {}
    void addToPassedList(const QString& /*path*/) override {}
    void checkButtons() override {}
    bool playing() const override { return playing_; }
    MMWaveFile& tempWave() override { return tempWave_; }
    MMWaveFile& player() const override { return player_; }
    void clearSelections() override {}
    void clearPassedList() override {}
    void showStatus(int /*panel*/, const QString& /*text*/) override {}
    void startStatusClearTimer() override {}
    void setToolRunning(bool /*running*/) override {}
    bool closeRequested() const override { return false; }

    SettingsFile& settings() override { return settings_; }
    void getPrefs() override { record(QStringLiteral("getPrefs")); }
    void setDelaySecs(int seconds) override { record(QStringLiteral("setDelaySecs %1").arg(seconds)); }
    void setNotifyInvalid(bool notify) override {
        record(QStringLiteral("setNotifyInvalid %1").arg(notify ? "on" : "off"));
    }
    void showButtonHints() override { record(QStringLiteral("showButtonHints")); }
    void hideButtonHints() override { record(QStringLiteral("hideButtonHints")); }
    void setTreeDirectory(const QString& folder) override {
        record(QStringLiteral("setTreeDirectory ") + folder);
    }
    QColor listColor(WindowList list) const override { return listColors_[index(list)]; }
    void setListColor(WindowList list, const QColor& color) override {
        listColors_[index(list)] = color;
        record(QStringLiteral("setListColor %1 %2").arg(name(list), color.name()));
    }
    QFont listFont(WindowList list) const override { return listFonts_[index(list)]; }
    void setListFont(WindowList list, const QFont& font) override {
        listFonts_[index(list)] = font;
        record(QStringLiteral("setListFont %1 %2").arg(name(list), font.family()));
    }
    QColor meterBarColor(WindowMeter meter, int bar) const override { return bars_[index(meter)][bar - 1]; }
    void setMeterBarColor(WindowMeter meter, int bar, const QColor& color) override {
        bars_[index(meter)][bar - 1] = color;
        record(QStringLiteral("setMeterBarColor %1 %2 %3")
                   .arg(meter == WindowMeter::Left ? "left" : "right")
                   .arg(bar)
                   .arg(color.name()));
    }
    QString defaultMixer() const override { return QStringLiteral("/usr/bin/pavucontrol"); }
    WindowList printAudition() const override { return WindowList::Passed; }
    void setPrintAudition(WindowList /*list*/) override {}
    QPrinter& printer() override { return printer_; }

    void setPlaying(bool playing) { playing_ = playing; }
    void setListColorQuietly(WindowList list, const QColor& color) { listColors_[index(list)] = color; }
    void setListFontQuietly(WindowList list, const QFont& font) { listFonts_[index(list)] = font; }
    void setMeterBarColorQuietly(WindowMeter meter, int bar, const QColor& color) {
        bars_[index(meter)][bar - 1] = color;
    }

    // Each call as "name arguments".
    const QStringList& calls() const { return calls_; }
    // Calls made with what the file held then, as "name arguments [key, key]".
    QStringList callsWithKeys() const {
        QStringList shown;
        for (size_t i = 0; i < keysAtCalls_.size(); ++i)
            shown << calls_[static_cast<qsizetype>(i)] + QStringLiteral(" [") +
                         keysAtCalls_[i].join(QStringLiteral(", ")) + u']';
        return shown;
    }
    void forgetCalls() {
        calls_.clear();
        keysAtCalls_.clear();
    }

private:
    static size_t index(WindowList list) { return list == WindowList::Audition ? 0 : 1; }
    static size_t index(WindowMeter meter) { return meter == WindowMeter::Left ? 0 : 1; }
    static QString name(WindowList list) {
        return list == WindowList::Audition ? QStringLiteral("audition") : QStringLiteral("passed");
    }
    void record(const QString& call) {
        calls_ << call;
        keysAtCalls_.push_back(keysIn(settings_.path()));
    }

    QWidget parent_;
    SettingsFile settings_;
    MMWaveFile tempWave_;
    mutable MMWaveFile player_;
    QPrinter printer_;
    bool playing_ = false;
    std::array<QColor, 2> listColors_{QColor(Qt::white), QColor(Qt::white)};
    std::array<QFont, 2> listFonts_{QFont(QStringLiteral("Serif")), QFont(QStringLiteral("Serif"))};
    std::array<std::array<QColor, 3>, 2> bars_{{{QColor(Qt::green), QColor(Qt::yellow), QColor(Qt::red)},
                                                {QColor(Qt::green), QColor(Qt::yellow), QColor(Qt::red)}}};
    QStringList calls_;
    std::vector<QStringList> keysAtCalls_;
};

// A fresh settings file path, a stand-in window, and every message answered with OK and kept.
class PrefsTest : public ::testing::Test {
protected:
    PrefsTest() : window_(settingsPath()) {}
    ~PrefsTest() override {
        FolderEdit::setChooser({});
        Prefs::setFontChooser({});
        Prefs::setProgramChooser({});
        Prefs::setModalRunner({});
        ColorGrid::setDragRunner({});
    }

    QString settingsPath() const { return dir_.filePath(QStringLiteral("Cantrevo.INI")); }
    void writeSettings(const QByteArray& text) {
        QFile file(settingsPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(text), text.size());
    }
    QByteArray settingsText() const { return fileBytes(settingsPath()); }

    // Makes the dialog as the Preferences command does, and shows it.
    Prefs& openDialog() {
        dialog_ = std::make_unique<Prefs>(window_, window_.window());
        dialog_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog_.get()));
        return *dialog_;
    }

    template <class Widget>
    Widget& child(const char* objectName) {
        auto* found = dialog_->findChild<Widget*>(QString::fromLatin1(objectName));
        if (found == nullptr)
            throw std::runtime_error(std::string("no control ") + objectName);
        return *found;
    }

    // Clicks the page's tab.
    void showPage(const QString& title) {
        auto& pages = child<QTabWidget>("PageControl1");
        for (int i = 0; i < pages.count(); ++i) {
            if (pages.tabText(i) == title) {
                QTest::mouseClick(pages.tabBar(), Qt::LeftButton, {}, pages.tabBar()->tabRect(i).center());
                ASSERT_EQ(pages.currentIndex(), i);
                return;
            }
        }
        FAIL() << "no page " << title.toStdString();
    }

    // Clicks the middle of the control; a check box on its box and text.
    void click(const char* objectName) {
        auto& control = child<QWidget>(objectName);
        QPoint at = control.rect().center();
        if (auto* box = qobject_cast<QCheckBox*>(&control)) {
            QStyleOptionButton option;
            option.initFrom(box);
            option.text = box->text();
            at = box->style()->subElementRect(QStyle::SE_CheckBoxClickRect, &option, box).center();
        }
        QTest::mouseClick(&control, Qt::LeftButton, {}, at);
    }

    // Clicks the browse button of a folder edit, the folder dialog answering with folder.
    void chooseFolder(const char* objectName, const QString& folder) {
        FolderEdit::setChooser([folder](QWidget*, const QString&, const QString&) { return folder; });
        auto& edit = child<FolderEdit>(objectName);
        QToolButton* browse = nullptr;
        for (QToolButton* button : edit.findChildren<QToolButton*>()) {
            if (button->defaultAction() == edit.browseAction())
                browse = button;
        }
        ASSERT_NE(browse, nullptr);
        QTest::mouseClick(browse, Qt::LeftButton, {}, browse->rect().center());
    }

    // The centre of the grid's cell.
    QPoint cellCentre(int cell) { return child<ColorGrid>("ColorGrid1").cellRect(cell).center(); }

    void rightClickCell(int cell) {
        QTest::mouseClick(&child<ColorGrid>("ColorGrid1"), Qt::RightButton, {}, cellCentre(cell));
    }

    // Where a drop on the control lands: the list's viewport, or the control itself.
    static QWidget& dropSurface(QWidget& control) {
        if (auto* list = qobject_cast<QListWidget*>(&control))
            return *list->viewport();
        return control;
    }

    struct DropResult {
        bool enterAccepted = false;
        bool dropAccepted = false;
    };

    // Carries data onto the control as a drag does: enter, move, and a drop when it was taken.
    static DropResult carry(const QMimeData& data, QWidget& control) {
        QWidget& surface = dropSurface(control);
        const QPoint at = surface.rect().center();
        DropResult result;
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(&surface, &enter);
        result.enterAccepted = enter.isAccepted();
        if (!result.enterAccepted)
            return result;
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(&surface, &move);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(&surface, &drop);
        result.dropAccepted = drop.isAccepted();
        return result;
    }

    // Presses the left button on a cell of the grid and moves away: the drag that starts is carried
    // onto the control named.
    DropResult dragFromGrid(int cell, const char* target) {
        QWidget& control = child<QWidget>(target);
        DropResult result;
        bool dragged = false;
        ColorGrid::setDragRunner([&](QDrag& drag) {
            dragged = true;
            result = carry(*drag.mimeData(), control);
        });
        auto& grid = child<ColorGrid>("ColorGrid1");
        QTest::mousePress(&grid, Qt::LeftButton, {}, cellCentre(cell));
        QTest::mouseMove(&grid, cellCentre(cell) + QPoint(0, QApplication::startDragDistance() + 2));
        QTest::mouseRelease(&grid, Qt::LeftButton, {}, cellCentre(cell));
        EXPECT_TRUE(dragged);
        return result;
    }

    QColor sampleColor(const char* list) { return child<QListWidget>(list).palette().color(QPalette::Base); }
    QColor panelColor(const char* panel) { return child<QFrame>(panel).palette().color(QPalette::Window); }

    QTemporaryDir dir_;
    StandInWindow window_;
    std::unique_ptr<Prefs> dialog_;
    // Answers every message with OK (and keeps it); its hook goes before the dialog does.
    AnsweredMessages messages_;
};

} // namespace cantrevo::test
