#pragma once
// A drop-down list of the mounted file systems, each with its label, mount point and icon.
// Main thread only.

#include "platform/shell/mounts.h"

#include <functional>
#include <vector>

#include <QColor>
#include <QComboBox>
#include <QStringList>

namespace cantrevo {

enum class ImageSize { isSmall, isLarge };

class DriveCombo : public QComboBox {
    Q_OBJECT
public:
    using MountLister = std::function<std::vector<MountInfo>()>;

    explicit DriveCombo(QWidget* parent = nullptr);
    explicit DriveCombo(MountLister listMounts, QWidget* parent = nullptr);

    // Mount point of the selected entry; empty until one is selected.
    QString Drive() const { return drive_; }
    int Offset() const { return offset_; }
    void setOffset(int value);
    cantrevo::ImageSize ImageSize() const { return imageSize_; }
    void setImageSize(cantrevo::ImageSize value);
    QColor Color() const { return color_; }
    void setColor(const QColor& value);
    int ItemHeight() const { return itemHeight_; }

    // Selects the entry of the mount point; one that no entry has changes nothing.
    void SetDrive(const QString& mountPoint);
    // Reads the mounts again and reselects the entry chosen last.
    void BuildDriveList();
    // Takes the drives from another lister from now on, and builds the list again.
    void setMountLister(MountLister listMounts);

    // A selection by the user fires OnClick, then OnChange, once each.
    std::function<void(DriveCombo& sender)> OnClick;
    std::function<void(DriveCombo& sender)> OnChange;

    // Draws one entry: its icon Offset pixels from the left, then its text.
    void drawEntry(QPainter& painter, const QRect& rect, int index, bool selected) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Change();
    void ResetItemHeight();

    MountLister listMounts_;
    QStringList driveList_; // mount point of each entry, in entry order
    int imageWidth_ = 0;
    cantrevo::ImageSize imageSize_ = cantrevo::ImageSize::isSmall;
    int lastIndex_ = 0;
    int offset_ = 4;
    QString drive_;
    int smallIconSize_ = 0;
    int largeIconSize_ = 0;
    int itemHeight_ = 0;
    QColor color_;
};

} // namespace cantrevo
