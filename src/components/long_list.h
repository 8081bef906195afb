#pragma once
// A list box that shows the full text of an item wider than the list in a popup laid over the item;
// clicks on the popup reach the list. Main thread only.

#include <QColor>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>

namespace cantrevo {

class LongEdit : public QLineEdit {
    Q_OBJECT
public:
    LongEdit(QAbstractItemView* source, QWidget* parent);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // Left-button events go to the list as if they had happened on it.
    bool passToSource(QMouseEvent* event);

    QAbstractItemView* FSource;
};

class LongListbox : public QListWidget {
    Q_OBJECT
public:
    explicit LongListbox(QWidget* parent = nullptr);
    ~LongListbox() override;

    // Watches the mouse over the list's window, which removes the popup; call once the list is placed.
    void Loaded();

    bool OnlyWhenFocused() const { return FOnlyWhenFocused; }
    void setOnlyWhenFocused(bool value) { FOnlyWhenFocused = value; }
    QColor BackColor() const { return FBackColor; }
    void setBackColor(const QColor& value) { FBackColor = value; }
    QColor TextColor() const { return FTextColor; }
    void setTextColor(const QColor& value) { FTextColor = value; }

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormMouseMove();
    void freePopup();

    QPointer<LongEdit> FPopup;
    int FHoverIndex = -1;
    QColor FBackColor{0xFF, 0xFF, 0xEA};
    QColor FTextColor{Qt::black};
    bool FOnlyWhenFocused = false;
    QPointer<QWidget> form_;
};

} // namespace cantrevo
