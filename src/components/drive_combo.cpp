/*
 * Shows the mounted file systems in a combo box that paints its own entries. BuildDriveList asks
 * the lister for mounts and fills the combo's items and driveList_ in step, so one index serves
 * both. lastIndex_ and drive_ remember the selection across rebuilds, which empty the combo. A
 * choice by the user runs through Change to SetDrive, while the popup's delegate and paintEvent
 * both draw through drawEntry, so the list and the closed field look alike.
 */
#include "components/drive_combo.h"

#include "components/shell_icons.h"
#include "platform/shell/shell_namespace.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QDir>
#include <QEvent>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>

namespace cantrevo {

namespace {

// Hands the popup's painting back to the combo, which is also its parent and so outlives it.
class DriveItemDelegate : public QStyledItemDelegate {
public:
    explicit DriveItemDelegate(DriveCombo* combo) : QStyledItemDelegate(combo), combo_(combo) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        combo_->drawEntry(*painter, option.rect, index.row(), option.state.testFlag(QStyle::State_Selected));
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const int textWidth = option.fontMetrics.horizontalAdvance(index.data(Qt::DisplayRole).toString());
        // Mirrors the layout of drawEntry: with a 16 pixel icon, offset 4 and text 100 wide, the
        // entry needs 16 + 8 + 100 = 124 pixels.
        return {combo_->iconSize().width() + 2 * combo_->Offset() + textWidth, combo_->ItemHeight()};
    }

private:
    DriveCombo* combo_;
};

} // namespace

DriveCombo::DriveCombo(QWidget* parent) : DriveCombo(localMounts, parent) {}

// listMounts must be callable, as the list is built before the constructor returns. The icon sizes
// come first because the item height depends on them.
DriveCombo::DriveCombo(MountLister listMounts, QWidget* parent)
    : QComboBox(parent), listMounts_(std::move(listMounts)) {
    smallIconSize_ = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    largeIconSize_ = style()->pixelMetric(QStyle::PM_LargeIconSize, nullptr, this);
    imageWidth_ = smallIconSize_;
    setIconSize({imageWidth_, imageWidth_});
    setColor(QColor(0, 128, 128));
    setItemDelegate(new DriveItemDelegate(this));
    ResetItemHeight();
    BuildDriveList();
    // activated comes only from the user, not from setCurrentIndex, so SetDrive cannot set off
    // this handler again. During OnClick, Drive() still names the previous mount point.
    connect(this, &QComboBox::activated, this, [this] {
        if (OnClick)
            OnClick(*this);
        Change();
    });
}

void DriveCombo::setOffset(int value) {
    if (value == offset_)
        return;
    offset_ = value;
    update();
}

void DriveCombo::setColor(const QColor& value) {
    color_ = value;
    QPalette colours = palette();
    colours.setColor(QPalette::Base, value);
    setPalette(colours);
    view()->setPalette(colours);
    update();
}

void DriveCombo::setImageSize(cantrevo::ImageSize value) {
    if (value == imageSize_)
        return;
    imageSize_ = value;
    // Emptying the combo here makes BuildDriveList skip its saving step, so lastIndex_ keeps the
    // earlier selection. The closing Change also fires OnChange, though no user chose an entry.
    clear();
    driveList_.clear();
    imageWidth_ = value == cantrevo::ImageSize::isLarge ? largeIconSize_ : smallIconSize_;
    setIconSize({imageWidth_, imageWidth_});
    ResetItemHeight();
    BuildDriveList();
    Change();
}

void DriveCombo::BuildDriveList() {
    // The index has to be saved before clear(), which resets it to -1.
    if (count() > 0) {
        if (currentIndex() >= 0)
            lastIndex_ = currentIndex();
        clear();
        driveList_.clear();
    }
    for (const MountInfo& mount : listMounts_()) {
        addItem(shellIcon(iconKindOf(mount.kind)), mount.displayName());
        driveList_.append(mount.mountPoint);
    }
    // After a rebuild that found fewer mounts the last entry stands in for the one chosen before.
    if (!driveList_.isEmpty()) {
        // Index 4 with three mounts left becomes 2. The list must not be empty here, or the upper
        // bound would fall below the lower one.
        lastIndex_ = std::clamp(lastIndex_, 0, static_cast<int>(driveList_.size()) - 1);
        SetDrive(driveList_.at(lastIndex_));
    }
    update();
}

void DriveCombo::setMountLister(MountLister listMounts) {
    listMounts_ = std::move(listMounts);
    BuildDriveList();
}

void DriveCombo::SetDrive(const QString& mountPoint) {
    const QString wanted = QDir::cleanPath(mountPoint);
    // The index is set even for an unchanged mount point, because a refilled combo has moved to
    // its first entry by itself.
    if (wanted == drive_) {
        setCurrentIndex(std::max(lastIndex_, 0));
        return;
    }
    // Looked up before any field changes, so an unknown mount point leaves drive_ and lastIndex_
    // agreeing.
    const qsizetype index = driveList_.indexOf(wanted);
    if (index < 0)
        return;
    drive_ = wanted;
    lastIndex_ = static_cast<int>(index);
    setCurrentIndex(lastIndex_);
}

void DriveCombo::Change() {
    if (currentIndex() >= 0)
        lastIndex_ = currentIndex();
    if (lastIndex_ >= 0 && lastIndex_ < driveList_.size())
        SetDrive(driveList_.at(lastIndex_));
    if (OnChange)
        OnChange(*this);
}

void DriveCombo::ResetItemHeight() {
    // Leaves a pixel above and below the icon: a 32 pixel icon gives at least 34, more if the font
    // is taller.
    itemHeight_ = std::max(fontMetrics().height(), imageWidth_ + 2);
}

void DriveCombo::drawEntry(QPainter& painter, const QRect& rect, int index, bool selected) const {
    painter.fillRect(rect, selected ? palette().color(QPalette::Highlight) : color_);
    QRect textRect = rect;
    const QIcon icon = itemIcon(index);
    if (!icon.isNull()) {
        const int top = rect.top() + (rect.height() - imageWidth_) / 2;
        icon.paint(&painter, QRect(rect.left() + offset_, top, imageWidth_, imageWidth_));
        // Without an icon the text keeps the full rectangle and starts at its left edge.
        textRect.setLeft(rect.left() + imageWidth_ + 2 * offset_);
    }
    painter.setPen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, itemText(index));
}

void DriveCombo::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // Text and icon are removed from the option so that the style cannot draw them beneath what
    // drawEntry paints.
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    if (currentIndex() < 0)
        return;
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    drawEntry(painter, field, currentIndex(), hasFocus());
}

void DriveCombo::changeEvent(QEvent* event) {
    QComboBox::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // The new height must be in place before the rebuild, since the delegate's sizeHint reads
        // it.
        ResetItemHeight();
        BuildDriveList();
    }
}

} // namespace cantrevo
