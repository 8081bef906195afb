#pragma once
// The rows of a list of file paths: all of one size, as wide as the widest entry's whole text and as
// high as the font needs, but never narrower or lower than the least sizes given, so that the view
// scrolls far enough to show every entry whole. The widest entry is followed as rows come and go,
// so a long list is not measured again at every change. Main thread only, like its view.

#include <QFont>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

class QListView;

namespace cantrevo {

class ListRows : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Draws the rows of view, which shows them all of one size; view owns it.
    ListRows(QListView& view, int leastWidthPx, int leastHeightPx);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void measure(const QFont& font, int first, int last) const;
    void forgetWidest() const { widest_ = QPersistentModelIndex(); }

    QListView& view_;
    int leastWidthPx_;
    int leastHeightPx_;
    // The row whose text is widest in font_, and that width; invalid when it must be looked for.
    mutable QPersistentModelIndex widest_;
    mutable int widestPx_ = 0;
    mutable QFont font_;
};

} // namespace cantrevo
