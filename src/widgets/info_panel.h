#pragma once
// The information panel MMPanel: a sunken display face showing one line of text, such as a file's
// format, rate or length. Main thread only, like every widget.

#include <QString>
#include <QWidget>

namespace cantrevo {

class MMPanel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
public:
    explicit MMPanel(QWidget* parent = nullptr);

    // The whole text; repaints only when it changes.
    QString text() const { return text_; }
    void setText(const QString& text);
    // The text as the face shows it: cut short with an ellipsis where the whole does not fit. A text
    // cut short shows whole in a tooltip while the mouse rests on the panel.
    QString shownText() const;
    // A text the panel keeps room for in the panel's font: its minimum size shows it whole.
    QString roomText() const { return roomText_; }
    void setRoomText(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRect textRect() const;

    QString text_;
    QString roomText_;
};

} // namespace cantrevo
