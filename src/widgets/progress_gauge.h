#pragma once
// The progress gauge MMGauge: a thin maroon bar on silver that grows from the left with the share
// of a file played, 0 to 100 percent, without text. Main thread only, like every widget.

#include <QWidget>

namespace cantrevo {

class MMGauge : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int progress READ progress WRITE setProgress)
public:
    explicit MMGauge(QWidget* parent = nullptr);

    // Percent shown, 0..100; other values are clamped. Repaints only when the bar would be drawn
    // with another length, so the many small steps of a long file cost nothing.
    int progress() const { return progress_; }
    void setProgress(int percent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int progress_ = 0;
    // The track and bar lengths last painted, in device pixels; no track before the first paint.
    int paintedTrackPx_ = -1;
    int paintedBarPx_ = 0;
};

} // namespace cantrevo
