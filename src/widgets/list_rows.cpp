#include "widgets/list_rows.h"

#include <algorithm>

namespace cantrevo {

ListRows::ListRows(int leastWidthPx, int leastHeightPx, QObject* parent)
    : QStyledItemDelegate(parent), leastWidthPx_(leastWidthPx), leastHeightPx_(leastHeightPx) {}

QSize ListRows::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QSize whole = QStyledItemDelegate::sizeHint(option, index);
    return {std::max(whole.width(), leastWidthPx_), std::max(whole.height(), leastHeightPx_)};
}

} // namespace cantrevo
