#pragma once
// The rows of a list of file paths: each as wide as its whole text and as high as its font needs,
// but never narrower or lower than the least sizes given, so that the view scrolls far enough to
// show every entry whole. Main thread only, like the view it draws for.

#include <QStyledItemDelegate>

namespace cantrevo {

class ListRows : public QStyledItemDelegate {
    Q_OBJECT
public:
    ListRows(int leastWidthPx, int leastHeightPx, QObject* parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int leastWidthPx_;
    int leastHeightPx_;
};

} // namespace cantrevo
