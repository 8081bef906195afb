#pragma once
// The preferences dialog "fPrefs" and the Preferences command that shows it. The dialog fills its
// pages from the settings file and the window; OK writes the settings and applies them to the
// window, Cancel leaves both as they were (only a mixer program chosen meanwhile stays written).
// Main thread only.

#include <functional>
#include <memory>
#include <optional>

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QString>

class QFrame;
class QListWidget;
class QMimeData;

namespace Ui {
class Prefs;
}

namespace cantrevo {

class MainWindowAccess;

class Prefs : public QDialog {
    Q_OBJECT
public:
    explicit Prefs(MainWindowAccess& window, QWidget* parent = nullptr);
    ~Prefs() override;

    // What changed since the dialog was filled, and is applied by OK.
    bool meter1Changed() const { return meter1Changed_; }
    bool meter2Changed() const { return meter2Changed_; }
    bool meter3Changed() const { return meter3Changed_; }
    bool auditionSampleChanged() const { return auditionSampleChanged_; }
    bool passedSampleChanged() const { return passedSampleChanged_; }

    // The font dialog, given its parent and starting font: the chosen font, or nothing for Cancel.
    using FontChooser = std::function<std::optional<QFont>(QWidget* parent, const QFont& initial)>;
    // The mixer program's file dialog, given its parent, title and starting file: the chosen
    // program's path, or an empty text for Cancel.
    using ProgramChooser =
        std::function<QString(QWidget* parent, const QString& title, const QString& start)>;
    // Answer the dialogs in their place while set (tests); each returns the one it replaces.
    static FontChooser setFontChooser(FontChooser chooser);
    static ProgramChooser setProgramChooser(ProgramChooser chooser);

    // Runs a dialog in place of exec while set, so that a test can work the modal dialog and close
    // it; returns the runner it replaces.
    using ModalRunner = std::function<int(Prefs& dialog)>;
    static ModalRunner setModalRunner(ModalRunner runner);
    int run();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void formCreate();
    void deDefOPChange();
    void listBox2Click();
    void listBox3Click();
    // Drags over the samples and the meter panels are taken only from the colour grid.
    static bool sampleDragOver(const QMimeData* data);
    void listBox2DragDrop(const QColor& color);
    void listBox3DragDrop(const QColor& color);
    void pMeter1DragDrop(const QColor& color);
    void pmeter2DragDrop(const QColor& color);
    void pmeter3DragDrop(const QColor& color);
    void bbPrefFontClick();
    void bbMixSelectClick();
    void bbOKClick();

    void dropColor(QObject* target, const QColor& color);

    std::unique_ptr<Ui::Prefs> ui_;
    MainWindowAccess& window_;
    // The font dialog starts from its own font, which follows the last font chosen.
    QFont fontDialogFont_;

    bool meter1Changed_ = false;
    bool meter2Changed_ = false;
    bool meter3Changed_ = false;
    bool auditionSampleChanged_ = false;
    bool passedSampleChanged_ = false;
};

// The Preferences command: refused while auditioning, else shows the dialog modally and then, however
// it was closed, re-reads the window's copies of the settings.
void showPreferences(MainWindowAccess& window);

} // namespace cantrevo
