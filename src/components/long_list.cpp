#include "components/long_list.h"

#include <QCoreApplication>
#include <QMouseEvent>

namespace cantrevo {

LongEdit::LongEdit(QAbstractItemView* source, QWidget* parent) : QLineEdit(parent), source_(source) {
    // The popup never takes the focus from the list.
    setFocusPolicy(Qt::NoFocus);
}

bool LongEdit::passToSource(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return false;
    QWidget* target = source_->viewport();
    const QPointF global = event->globalPosition();
    const QPointF local = target->mapFromGlobal(global);
    QMouseEvent passed(event->type(), local, global, event->button(), event->buttons(), event->modifiers());
    QCoreApplication::sendEvent(target, &passed);
    return true;
}

void LongEdit::mousePressEvent(QMouseEvent* event) {
    if (!passToSource(event))
        QLineEdit::mousePressEvent(event);
}

void LongEdit::mouseReleaseEvent(QMouseEvent* event) {
    if (!passToSource(event))
        QLineEdit::mouseReleaseEvent(event);
}

void LongEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!passToSource(event))
        QLineEdit::mouseDoubleClickEvent(event);
}

LongListbox::LongListbox(QWidget* parent) : QListWidget(parent) {
    viewport()->setMouseTracking(true);
}

LongListbox::~LongListbox() {
    freePopup();
}

void LongListbox::Loaded() {
    QWidget* form = window();
    if (form == this)
        return;
    form_ = form;
    form->setMouseTracking(true);
    form->installEventFilter(this);
}

bool LongListbox::eventFilter(QObject* watched, QEvent* event) {
    // The form still gets its own mouse moves.
    if (watched == form_ && event->type() == QEvent::MouseMove)
        FormMouseMove();
    return QListWidget::eventFilter(watched, event);
}

void LongListbox::FormMouseMove() {
    if (popup_ == nullptr)
        return;
    freePopup();
    hoverIndex_ = -1;
}

void LongListbox::freePopup() {
    delete popup_.data();
    popup_ = nullptr;
}

void LongListbox::mouseMoveEvent(QMouseEvent* event) {
    QListWidget::mouseMoveEvent(event);
    if (onlyWhenFocused_ && !hasFocus())
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    const int hoverIndex = index.isValid() ? index.row() : -1;
    if (hoverIndex == hoverIndex_)
        return;
    hoverIndex_ = hoverIndex;
    if (hoverIndex < 0)
        return;
    freePopup();

    const QString text = item(hoverIndex)->text();
    const QFontMetrics metrics(font());
    const int textWidth = metrics.horizontalAdvance(text);
    if (textWidth <= width())
        return;
    QWidget* form = window();
    auto* popup = new LongEdit(this, form);
    // Placed through the form's coordinates, so that a list inside a panel gets it over its item too.
    const QPoint topLeft = viewport()->mapTo(form, visualRect(index).topLeft()) + QPoint(1, 0);
    QPalette colours = popup->palette();
    colours.setColor(QPalette::Base, backColor_);
    colours.setColor(QPalette::Text, textColor_);
    popup->setPalette(colours);
    popup->setFont(font());
    popup->setReadOnly(true);
    popup->setGeometry(topLeft.x(), topLeft.y(), textWidth + 8, metrics.height() + 4);
    popup->setText(text);
    popup->setCursorPosition(0);
    popup->raise();
    popup->show();
    popup_ = popup;
}

} // namespace cantrevo
