/*
 * Fills a dialog with the machine's processor, memory and operating system details. The facts come
 * from a replaceable function, readMachineFacts unless the caller passes another, and FormShow
 * fetches them whenever setVisible turns a hidden box visible.
 */
#include "dialogs/about_box.h"

#include "components/cpu_info.h"
#include "components/message_texts.h"
#include "components/system_info.h"
#include "dialogs/dialog_frame_p.h"
#include "dialogs/main_window_access.h"
#include "ui_about_box.h"
#include "widgets/toolbar_icons.h"

#include <QStyle>

namespace cantrevo {

namespace {

// Decimal megabytes: 8589934592 bytes divide to 8589, with the remainder dropped.
constexpr std::int64_t bytesPerMb = 1000000;

} // namespace

MachineFacts readMachineFacts() {
    const cxCPU processor;
    const tvAPIThing system;
    // The order must follow the fields of MachineFacts; swapping the two memory figures would
    // still compile.
    return {processor.CPU(), processor.Vendor(), system.dwTotalPhys(), system.dwAvailPhys(),
            system.OSVersion()};
}

AboutBox::AboutBox(QWidget* parent, std::function<MachineFacts()> readFacts)
    : QDialog(parent), ui_(std::make_unique<Ui::AboutBox>()), readFacts_(std::move(readFacts)) {
    ui_->setupUi(this);
    ui_->ProgramIcon->setPixmap(applicationIcon().pixmap(ui_->ProgramIcon->minimumSize()));
    ui_->BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    connect(ui_->BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
}

// Defaulted here, where Ui::AboutBox is a complete type that the unique_ptr can delete.
AboutBox::~AboutBox() = default;

void AboutBox::setVisible(bool visible) {
    // Showing a box that is already visible keeps its labels and does not read the facts again.
    if (visible && !isVisible())
        FormShow();
    QDialog::setVisible(visible);
}

void AboutBox::FormShow() {
    ui_->Version->setText(texts::aboutVersion);
    const MachineFacts facts = readFacts_();
    ui_->lCpu->setText(facts.cpu);
    ui_->lVendor->setText(facts.vendor);
    // Whole megabytes of a 64-bit count, so that machines of 4 GB and more show what they hold.
    ui_->lPhysMem->setText(texts::megabytes.arg(facts.totalPhysBytes / bytesPerMb));
    ui_->lAvailMem->setText(texts::megabytes.arg(facts.availPhysBytes / bytesPerMb));
    ui_->lOperatingSystem->setText(facts.osVersion);
    // Centred on the screen at the size the facts give it.
    centreOnScreen(*this);
}

void showAbout(MainWindowAccess& window) {
    AboutBox box(window.window());
    box.exec();
}

} // namespace cantrevo
