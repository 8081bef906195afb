#pragma once
// A small animation that shows a search going on: a magnifying glass circling over a computer,
// eight frames in turn while it plays. Main thread only; it ticks on a timer of the event loop, so
// it moves while the search that shows it keeps the loop running.

#include <QTimer>
#include <QWidget>

namespace cantrevo {

class SearchAnimation : public QWidget {
    Q_OBJECT
public:
    static constexpr int frameCount = 8;
    static constexpr int frameMs = 125;

    explicit SearchAnimation(QWidget* parent = nullptr);

    bool active() const { return timer_.isActive(); }
    // Plays from the frame shown; playing already changes nothing.
    void play();
    // Stays on the frame shown.
    void stop();
    int frame() const { return frame_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void advance();

    QTimer timer_;
    int frame_ = 0;
};

} // namespace cantrevo
