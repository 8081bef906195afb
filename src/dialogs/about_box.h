#pragma once
// The About box: the program's name and version, and the machine's processor, memory and
// operating system, read afresh each time the box is shown. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>

#include <QDialog>
#include <QString>

namespace Ui {
class AboutBox;
}

namespace cantrevo {

class MainWindowAccess;

// What the box tells of the machine; memory in bytes.
struct MachineFacts {
    QString cpu;
    QString vendor;
    std::int64_t totalPhysBytes = 0;
    std::int64_t availPhysBytes = 0;
    QString osVersion; // two lines
};

// The facts of this machine: the processor as CPUID names it, the memory as the kernel counts it,
// the distribution and the kernel.
MachineFacts readMachineFacts();

class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* parent = nullptr, std::function<MachineFacts()> readFacts = readMachineFacts);
    ~AboutBox() override;

    // Showing the box fills its labels first.
    void setVisible(bool visible) override;

private:
    void FormShow();

    std::unique_ptr<Ui::AboutBox> ui_;
    std::function<MachineFacts()> readFacts_;
};

// The About command.
void showAbout(MainWindowAccess& window);

} // namespace cantrevo
