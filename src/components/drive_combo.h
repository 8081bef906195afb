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
    QString Drive() const { return FDrive; }
    int Offset() const { return FOffset; }
    void setOffset(int value);
    cantrevo::ImageSize ImageSize() const { return FImageSize; }
    void setImageSize(cantrevo::ImageSize value);
    QColor Color() const { return FColor; }
    void setColor(const QColor& value);
    int ItemHeight() const { return FItemHeight; }

    // Selects the entry of the mount point; one that no entry has changes nothing.
    void SetDrive(const QString& mountPoint);
    // Reads the mounts again and reselects the entry chosen last.
    void BuildDriveList();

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
    QStringList FDriveList; // mount point of each entry, in entry order
    int FImageWidth = 0;
    cantrevo::ImageSize FImageSize = cantrevo::ImageSize::isSmall;
    int FLastIndex = 0;
    int FOffset = 4;
    QString FDrive;
    int FSmallIconSize = 0;
    int FLargeIconSize = 0;
    int FItemHeight = 0;
    QColor FColor;
};

} // namespace cantrevo
