/*
 * Routes the browse action to the installed chooser or else to Qt's folder dialog, and writes a
 * non-empty answer back into the edit.
 */
#include "widgets/folder_edit.h"

#include <utility>

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QStyle>

namespace cantrevo {

namespace {

FolderEdit::Chooser& chooser() {
    // Shared by all edits and built empty on first use; an empty function tests false, so browse()
    // then opens the real dialog.
    static FolderEdit::Chooser installed;
    return installed;
}

} // namespace

FolderEdit::FolderEdit(QWidget* parent)
    : QLineEdit(parent),
      browseAction_(addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition)) {
    browseAction_->setObjectName(QStringLiteral("browse"));
    browseAction_->setToolTip(tr("Browse"));
    connect(browseAction_, &QAction::triggered, this, &FolderEdit::browse);
}

void FolderEdit::browse() {
    const QString start = text();
    const QString chosen = chooser() ? chooser()(this, dialogTitle_, start)
                                     : QFileDialog::getExistingDirectory(this, dialogTitle_, start);
    // After a cancelled dialog the path shown stays.
    if (!chosen.isEmpty())
        setText(QDir::toNativeSeparators(chosen));
}

FolderEdit::Chooser FolderEdit::setChooser(Chooser replacement) {
    // Passing an empty function brings the real dialog back.
    return std::exchange(chooser(), std::move(replacement));
}

} // namespace cantrevo
