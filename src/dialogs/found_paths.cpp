/*
 * A flat list model over paths_, with each change wrapped in the begin and end calls that keep
 * attached views in step.
 */
#include "dialogs/found_paths_p.h"

#include <utility>

namespace cantrevo {

int FoundPaths::rowCount(const QModelIndex& parent) const {
    // A valid parent is a row, and rows here have no children.
    return parent.isValid() ? 0 : static_cast<int>(paths_.size());
}

QVariant FoundPaths::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= paths_.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return paths_.at(index.row());
    return {};
}

void FoundPaths::append(QStringList&& more) {
    if (more.isEmpty())
        return;
    const int first = static_cast<int>(paths_.size());
    // The last row is inclusive: 3 paths added to 5 become rows 5 to 7. An empty batch would give
    // a reversed range, hence the early return.
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(more.size()) - 1);
    if (paths_.isEmpty())
        paths_ = std::move(more);
    else
        paths_.append(std::move(more));
    endInsertRows();
}

void FoundPaths::clear() {
    beginResetModel();
    paths_.clear();
    endResetModel();
}

} // namespace cantrevo
