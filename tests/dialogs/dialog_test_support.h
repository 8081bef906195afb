#pragma once
// What the tool dialog tests share besides the window's stand-in: hooks that answer the messages and
// the WAVE file dialogs from a script, a way to act on a modal dialog once it shows, and small WAVE
// files made to order.

#include "../app/answered_messages.h"
#include "../audio/wave_fixtures.h"
#include "../qstring_printer.h"
#include "components/message_dialog.h"
#include "dialogs/wave_file_dialog.h"
#include "test_files.h"
#include "window_stand_in.h"

#include <deque>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <memory>
#include <ostream>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QRadioButton>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace cantrevo::test {

// One message as the tools asked it.
struct Asked {
    MessageKind kind;
    QString text;
    MessageButtons buttons;
    int helpContext;

    bool operator==(const Asked&) const = default;
};

inline const char* kindName(MessageKind kind) {
    switch (kind) {
    case MessageKind::Warning:
        return "Warning";
    case MessageKind::Error:
        return "Error";
    case MessageKind::Information:
        return "Information";
    case MessageKind::Confirmation:
        return "Confirmation";
    }
    return "?";
}

inline void PrintTo(const Asked& asked, std::ostream* out) {
    *out << kindName(asked.kind) << " \"" << asked.text.toStdString() << "\" buttons 0x" << std::hex
         << asked.buttons.toInt() << std::dec << " help " << asked.helpContext;
}

// Answers the messages from a list, in order (OK once it is used up), and notes each in log, when
// given, as "message " and its text.
class MessageScript : public AnsweredMessages {
public:
    explicit MessageScript(std::initializer_list<MessageButton> answers = {}, QStringList* log = nullptr) {
        for (const MessageButton next : answers)
            answer(next);
        if (log != nullptr)
            onAsked = [log](const MessageRequest& request) {
                log->append(QStringLiteral("message ") + request.text);
            };
    }

    // What was asked, in the form the tests compare.
    std::vector<Asked> questions() const {
        std::vector<Asked> all;
        for (const MessageRequest& request : asked)
            all.push_back({request.kind, request.text, request.buttons, request.helpContext});
        return all;
    }
};

// Answers every WAVE file dialog with the next scripted choice (a cancel once used up) and keeps
// the requests.
class FileDialogScript {
public:
    explicit FileDialogScript(std::deque<QStringList> choices = {}) : choices_(std::move(choices)) {
        previous_ = setWaveFileHook([this](const WaveFileRequest& request) {
            requests.push_back(request);
            if (choices_.empty())
                return QStringList();
            QStringList choice = choices_.front();
            choices_.pop_front();
            return choice;
        });
    }
    ~FileDialogScript() { setWaveFileHook(std::move(previous_)); }
    FileDialogScript(const FileDialogScript&) = delete;
    FileDialogScript& operator=(const FileDialogScript&) = delete;

    std::vector<WaveFileRequest> requests;

private:
    std::deque<QStringList> choices_;
    WaveFileHook previous_;
};

// Runs action on the first modal dialog of type Dialog that shows, once it is on the screen; the
// watch ends with the object. A dialog that never shows leaves the action unrun (seen by shown()).
template <class Dialog>
class WhenShown {
public:
    explicit WhenShown(std::function<void(Dialog&)> action) : action_(std::move(action)) {
        QObject::connect(&watch_, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || !dialog->isVisible())
                return;
            watch_.stop();
            shown_ = true;
            action_(*dialog);
        });
        watch_.start(1);
    }

    bool shown() const { return shown_; }

private:
    std::function<void(Dialog&)> action_;
    QTimer watch_;
    bool shown_ = false;
};

// Makes a folder that refuses new files even to root (immutable), or by its permissions otherwise;
// undone when it goes.
class UnwritableFolder {
public:
    explicit UnwritableFolder(const QString& path) : path_(path) {
        QDir().mkpath(path);
        if (::geteuid() == 0) {
            immutable_ = setImmutable(true);
        } else {
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            permissions_ = true;
        }
    }
    ~UnwritableFolder() {
        if (immutable_)
            setImmutable(false);
        if (permissions_)
            QFile::setPermissions(path_,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    UnwritableFolder(const UnwritableFolder&) = delete;
    UnwritableFolder& operator=(const UnwritableFolder&) = delete;

    bool made() const { return immutable_ || permissions_; }

private:
    bool setImmutable(bool on) const {
        const int fd = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_DIRECTORY);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return done;
    }

    QString path_;
    bool immutable_ = false;
    bool permissions_ = false;
};

// Clicks a check box, radio button or push button where a click always counts: on a check box's
// or radio button's indicator, which its caption may not reach.
inline void clickIndicator(QAbstractButton* button) {
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->height() / 2, button->height() / 2));
}

// The radio button of the dialog with that caption; nullptr when there is none.
inline QRadioButton* buttonCaptioned(const QDialog& dialog, const QString& caption) {
    for (QRadioButton* button : dialog.findChildren<QRadioButton*>()) {
        if (button->text() == caption)
            return button;
    }
    return nullptr;
}

// A PCM WAVE file of that format and length, its samples a ramp.
inline void writeWave(const QString& path, uint16_t channels, uint32_t rate, uint16_t bits, double seconds) {
    const auto frames = static_cast<std::size_t>(rate * seconds);
    fixtures::writeFile(path.toStdString(), fixtures::pcmWave(channels, rate, bits,
                                                              fixtures::ramp(frames * channels * bits / 8)));
}

} // namespace cantrevo::test
