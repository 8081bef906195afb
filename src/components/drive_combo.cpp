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

class DriveItemDelegate : public QStyledItemDelegate {
public:
    explicit DriveItemDelegate(DriveCombo* combo) : QStyledItemDelegate(combo), combo_(combo) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        combo_->drawEntry(*painter, option.rect, index.row(), option.state.testFlag(QStyle::State_Selected));
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const int textWidth = option.fontMetrics.horizontalAdvance(index.data(Qt::DisplayRole).toString());
        return {combo_->iconSize().width() + 2 * combo_->Offset() + textWidth, combo_->ItemHeight()};
    }

private:
    DriveCombo* combo_;
};

} // namespace

DriveCombo::DriveCombo(QWidget* parent) : DriveCombo(localMounts, parent) {}

DriveCombo::DriveCombo(MountLister listMounts, QWidget* parent)
    : QComboBox(parent), listMounts_(std::move(listMounts)) {
    FSmallIconSize = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    FLargeIconSize = style()->pixelMetric(QStyle::PM_LargeIconSize, nullptr, this);
    FImageWidth = FSmallIconSize;
    setIconSize({FImageWidth, FImageWidth});
    setColor(QColor(0, 128, 128));
    setItemDelegate(new DriveItemDelegate(this));
    ResetItemHeight();
    BuildDriveList();
    connect(this, &QComboBox::activated, this, [this] {
        if (OnClick)
            OnClick(*this);
        Change();
    });
}

void DriveCombo::setOffset(int value) {
    if (value == FOffset)
        return;
    FOffset = value;
    update();
}

void DriveCombo::setColor(const QColor& value) {
    FColor = value;
    QPalette colours = palette();
    colours.setColor(QPalette::Base, value);
    setPalette(colours);
    view()->setPalette(colours);
    update();
}

void DriveCombo::setImageSize(cantrevo::ImageSize value) {
    if (value == FImageSize)
        return;
    FImageSize = value;
    clear();
    FDriveList.clear();
    FImageWidth = value == cantrevo::ImageSize::isLarge ? FLargeIconSize : FSmallIconSize;
    setIconSize({FImageWidth, FImageWidth});
    ResetItemHeight();
    BuildDriveList();
    Change();
}

void DriveCombo::BuildDriveList() {
    if (count() > 0) {
        if (currentIndex() >= 0)
            FLastIndex = currentIndex();
        clear();
        FDriveList.clear();
    }
    for (const MountInfo& mount : listMounts_()) {
        addItem(shellIcon(iconKindOf(mount.kind)), mount.displayName());
        FDriveList.append(mount.mountPoint);
    }
    // After a rebuild that found fewer mounts the last entry stands in for the one chosen before.
    if (!FDriveList.isEmpty()) {
        FLastIndex = std::clamp(FLastIndex, 0, static_cast<int>(FDriveList.size()) - 1);
        SetDrive(FDriveList.at(FLastIndex));
    }
    update();
}

void DriveCombo::SetDrive(const QString& mountPoint) {
    const QString wanted = QDir::cleanPath(mountPoint);
    if (wanted == FDrive) {
        setCurrentIndex(std::max(FLastIndex, 0));
        return;
    }
    const qsizetype index = FDriveList.indexOf(wanted);
    if (index < 0)
        return;
    FDrive = wanted;
    FLastIndex = static_cast<int>(index);
    setCurrentIndex(FLastIndex);
}

void DriveCombo::Change() {
    if (currentIndex() >= 0)
        FLastIndex = currentIndex();
    if (FLastIndex >= 0 && FLastIndex < FDriveList.size())
        SetDrive(FDriveList.at(FLastIndex));
    if (OnChange)
        OnChange(*this);
}

void DriveCombo::ResetItemHeight() {
    FItemHeight = std::max(fontMetrics().height(), FImageWidth + 2);
}

void DriveCombo::drawEntry(QPainter& painter, const QRect& rect, int index, bool selected) const {
    painter.fillRect(rect, selected ? palette().color(QPalette::Highlight) : FColor);
    QRect textRect = rect;
    const QIcon icon = itemIcon(index);
    if (!icon.isNull()) {
        const int top = rect.top() + (rect.height() - FImageWidth) / 2;
        icon.paint(&painter, QRect(rect.left() + FOffset, top, FImageWidth, FImageWidth));
        textRect.setLeft(rect.left() + FImageWidth + 2 * FOffset);
    }
    painter.setPen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, itemText(index));
}

void DriveCombo::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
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
        ResetItemHeight();
        BuildDriveList();
    }
}

} // namespace cantrevo
