#pragma once
// The clip light MMLED: a red LED with its caption beside it, lit by the window when a meter
// overflows and put out by a click on it. Main thread only, like every widget.

#include <QString>
#include <QWidget>

namespace cantrevo {

class MMLED : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool active READ active WRITE setActive)
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
public:
    explicit MMLED(QWidget* parent = nullptr);

    // Lit or out; out when made. Repaints only when the state changes.
    bool active() const { return active_; }
    void setActive(bool active);
    // The text beside the lens, "Clip" when made.
    QString caption() const { return caption_; }
    void setCaption(const QString& caption);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // A left click on the light, which has put it out first.
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool active_ = false;
    bool pressed_ = false;
    QString caption_;
};

} // namespace cantrevo
