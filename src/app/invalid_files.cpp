/*
 * Shows a list of file paths and deletes files from disk on request, all of them or the selected
 * one. A row leaves the list when its file has been deleted, while the rows of files that could
 * not be deleted stay. Changes reach only the disk and this dialog's own list; a caller that keeps
 * the paths elsewhere must compare them with the disk afterwards.
 */
#include "app/invalid_files.h"

#include "app/file_checks.h"
#include "components/help_topics.h"
#include "components/message_dialog.h"
#include "components/message_texts.h"
#include "ui_invalid_files.h"

#include <utility>

namespace cantrevo {

namespace {

InvalidFiles::ShowHook& showHook() {
    // One hook shared by all dialogs, created empty at first use; while it is empty, showModal
    // runs the real dialog.
    static InvalidFiles::ShowHook hook;
    return hook;
}

} // namespace

InvalidFiles::InvalidFiles(const QStringList& paths, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::InvalidFiles>()) {
    ui_->setupUi(this);
    ui_->lbKfiles->addItems(paths);
    connect(ui_->bbDeleteAll, &QPushButton::clicked, this, &InvalidFiles::bbDeleteAllClick);
    connect(ui_->bbSelected, &QPushButton::clicked, this, &InvalidFiles::bbSelectedClick);
}

// Defined here, where Ui::InvalidFiles is a complete type, as the unique_ptr needs to delete it.
InvalidFiles::~InvalidFiles() = default;

QStringList InvalidFiles::paths() const {
    QStringList result;
    for (int row = 0; row < ui_->lbKfiles->count(); ++row)
        result.append(ui_->lbKfiles->item(row)->text());
    return result;
}

QListWidget* InvalidFiles::lbKfiles() const {
    return ui_->lbKfiles;
}

QPushButton* InvalidFiles::bbDeleteAll() const {
    return ui_->bbDeleteAll;
}

QPushButton* InvalidFiles::bbSelected() const {
    return ui_->bbSelected;
}

QPushButton* InvalidFiles::bbOK() const {
    return ui_->bbOK;
}

QPushButton* InvalidFiles::bbCancel() const {
    return ui_->bbCancel;
}

void InvalidFiles::showModal() {
    if (const ShowHook& hook = showHook())
        hook(*this);
    else
        exec();
}

InvalidFiles::ShowHook InvalidFiles::setShowHook(ShowHook hook) {
    // Hands back the hook that was set before, so that a caller can restore it.
    return std::exchange(showHook(), std::move(hook));
}

void InvalidFiles::bbDeleteAllClick() {
    int failed = 0;
    // Runs from the last row up, so that taking a row out does not shift the rows still to visit.
    for (int row = ui_->lbKfiles->count() - 1; row >= 0; --row) {
        const QString path = ui_->lbKfiles->item(row)->text();
        if (fileIsMissing(path) || deleteFile(path))
            delete ui_->lbKfiles->takeItem(row);
        else
            ++failed;
    }
    if (failed > 0)
        showMessage(this, MessageKind::Error,
                    failed == 1 ? texts::couldNotDeleteFile : texts::couldNotDeleteFiles.arg(failed),
                    MessageButton::OK, HelpContext::DeleteFailed);
}

void InvalidFiles::bbSelectedClick() {
    QListWidgetItem* item = ui_->lbKfiles->currentItem();
    // The current item can be one that is not selected, so both are checked.
    if (item == nullptr || !item->isSelected()) {
        showMessage(this, MessageKind::Information, texts::selectFileToDelete, MessageButton::OK,
                    HelpContext::SelectFileFirst);
        return;
    }
    const QString path = item->text();
    if (fileIsMissing(path))
        return;
    // Deleting the item also takes its row out of the list widget.
    if (deleteFile(path))
        delete item;
    else
        showMessage(this, MessageKind::Error, texts::couldNotDeleteFile, MessageButton::OK,
                    HelpContext::DeleteFailed);
}

} // namespace cantrevo
