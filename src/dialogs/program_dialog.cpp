/*
 * Builds a file dialog whose listing passes through a proxy model that can hide files that cannot
 * be run. The name filter chosen in the dialog switches the proxy, and the caller runs the dialog
 * and reads its selection.
 */
#include "dialogs/program_dialog.h"

#include "components/message_texts.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QSortFilterProxyModel>

namespace cantrevo {

namespace {

// Passes the folders and, while asked to, only the files that can be run.
class ExecutablesFilter : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void setExecutablesOnly(bool only) {
        if (only == executablesOnly_)
            return;
        executablesOnly_ = only;
        invalidateFilter();
    }

protected:
    // Folders always pass, so that the user can still browse; with another kind of source model
    // every row passes.
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (!executablesOnly_ || files == nullptr)
            return true;
        const QFileInfo info = files->fileInfo(files->index(sourceRow, 0, sourceParent));
        return info.isDir() || info.isExecutable();
    }

private:
    // Starts true to match the first name filter, which the dialog begins with.
    bool executablesOnly_ = true;
};

} // namespace

std::unique_ptr<QFileDialog> programDialog(QWidget* parent, const QString& title, const QString& start) {
    auto dialog = std::make_unique<QFileDialog>(parent, title);
    // A proxy model has no effect on a native dialog.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilters({texts::executablesFilter, texts::allFilesFilter});
    // The dialog owns the proxy, so the pointer captured below lives as long as its sender's
    // filter is needed.
    auto* filter = new ExecutablesFilter(dialog.get());
    dialog->setProxyModel(filter);
    QObject::connect(dialog.get(), &QFileDialog::filterSelected, filter, [filter](const QString& nameFilter) {
        filter->setExecutablesOnly(nameFilter == texts::executablesFilter);
    });
    dialog->selectFile(start);
    return dialog;
}

} // namespace cantrevo
