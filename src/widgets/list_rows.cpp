#include "widgets/list_rows.h"

#include <algorithm>
#include <array>

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QListView>

namespace cantrevo {

ListRows::ListRows(QListView& view, int leastWidthPx, int leastHeightPx)
    : QStyledItemDelegate(&view), view_(view), leastWidthPx_(leastWidthPx), leastHeightPx_(leastHeightPx) {
    view.setUniformItemSizes(true);
    QAbstractItemModel* model = view.model();
    connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
        if (widest_.isValid())
            measure(font_, first, last);
    });
    // A row that goes, or a text that changes, may have been the widest: look again when asked.
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this] {
        if (!widest_.isValid())
            widestPx_ = 0;
    });
    connect(model, &QAbstractItemModel::dataChanged, this, [this] { forgetWidest(); });
    connect(model, &QAbstractItemModel::modelReset, this, [this] { forgetWidest(); });
    connect(model, &QAbstractItemModel::layoutChanged, this, [this] { forgetWidest(); });
}

namespace {

// The sum of the characters' own advances: at least the text's laid-out width in all but odd
// scripts, and far quicker to find for a long list than laying every text out. The advances of the
// first 256 characters, the most of any path, are looked up once per measuring.
class CharacterWidths {
public:
    explicit CharacterWidths(const QFont& font) : metrics_(font) {
        for (int c = 0; c < 256; ++c)
            latin1Px_[c] = metrics_.horizontalAdvance(QChar(c));
    }

    int of(const QString& text) const {
        int widthPx = 0;
        for (const QChar c : text)
            widthPx += c.unicode() < 256 ? latin1Px_[c.unicode()] : metrics_.horizontalAdvance(c);
        return widthPx;
    }

private:
    QFontMetrics metrics_;
    std::array<int, 256> latin1Px_{};
};

} // namespace

void ListRows::measure(const QFont& font, int first, int last) const {
    const QAbstractItemModel& model = *view_.model();
    const CharacterWidths widths(font);
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = model.index(row, view_.modelColumn(), view_.rootIndex());
        const int widthPx = widths.of(index.data(Qt::DisplayRole).toString());
        if (!widest_.isValid() || widthPx > widestPx_) {
            widest_ = index;
            widestPx_ = widthPx;
        }
    }
}

QSize ListRows::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (!widest_.isValid() || option.font != font_) {
        font_ = option.font;
        widestPx_ = 0;
        forgetWidest();
        const int rows = view_.model()->rowCount(view_.rootIndex());
        if (rows > 0)
            measure(font_, 0, rows - 1);
    }
    QSize size = QStyledItemDelegate::sizeHint(option, widest_.isValid() ? QModelIndex(widest_) : index);
    if (widest_.isValid()) {
        // Room for the widest sum of advances, where it is more than the widest row's own text.
        const int laidOutPx = QFontMetrics(font_).horizontalAdvance(widest_.data(Qt::DisplayRole).toString());
        size.rwidth() += std::max(0, widestPx_ - laidOutPx);
    }
    return {std::max(size.width(), leastWidthPx_), std::max(size.height(), leastHeightPx_)};
}

} // namespace cantrevo
