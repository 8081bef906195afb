#pragma once
// A list box that shows the full text of an item wider than the list in a popup laid over the item,
// a tool-tip window of the row's height kept on the screen; clicks on the popup reach the list.
// Main thread only.

#include <QColor>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>

namespace cantrevo {

class LongEdit : public QLineEdit {
    Q_OBJECT
public:
    LongEdit(QAbstractItemView* source, QWidget* parent);

    // Room on either side of the text, its border included: the popup is the text's width + 8.
    static constexpr int textMargin = 4;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // Left-button events go to the list as if they had happened on it.
    bool passToSource(QMouseEvent* event);

    QAbstractItemView* source_;
};

class LongListbox : public QListWidget {
    Q_OBJECT
public:
    explicit LongListbox(QWidget* parent = nullptr);
    ~LongListbox() override;

    // Watches the mouse over the list's window, which removes the popup; call once the list is placed.
    void Loaded();

    bool OnlyWhenFocused() const { return onlyWhenFocused_; }
    void setOnlyWhenFocused(bool value) { onlyWhenFocused_ = value; }
    QColor BackColor() const { return backColor_; }
    void setBackColor(const QColor& value) { backColor_ = value; }
    QColor TextColor() const { return textColor_; }
    void setTextColor(const QColor& value) { textColor_ = value; }

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormMouseMove();
    void freePopup();

    QPointer<LongEdit> popup_;
    int hoverIndex_ = -1;
    QColor backColor_{0xFF, 0xFF, 0xEA};
    QColor textColor_{Qt::black};
    bool onlyWhenFocused_ = false;
    QPointer<QWidget> form_;
};

} // namespace cantrevo
