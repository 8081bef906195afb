/*
 * Runs the folder dialog, whose field starts from the settings unless setFolder overwrites it, and
 * reads the answer from that field only in the OK handler.
 */
#include "dialogs/copy_dir.h"

#include "components/settings_file.h"
#include "components/settings_keys.h"
#include "dialogs/dialog_frame_p.h"
#include "ui_copy_dir.h"

#include <QShowEvent>

namespace cantrevo {

CopyDir::CopyDir(const SettingsFile& settings, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::CopyDir>()) {
    ui_->setupUi(this);
    markOkAndCancel(*this, ui_->bbOK, ui_->bbCancel);
    ui_->deCopyto->setText(settings.readString(SettingsKeys::DefaultOutputDir));
    connect(ui_->bbOK, &QPushButton::clicked, this, [this] {
        copyDestDir_ = ui_->deCopyto->text();
        accept();
    });
}

CopyDir::~CopyDir() = default;

void CopyDir::setFolder(const QString& folder) {
    ui_->deCopyto->setText(folder);
}

void CopyDir::showEvent(QShowEvent* event) {
    // A spontaneous show comes from the window system, such as a restore after minimizing, and
    // must not move the dialog.
    if (!event->spontaneous())
        centreOnScreen(*this);
    QDialog::showEvent(event);
}

} // namespace cantrevo
