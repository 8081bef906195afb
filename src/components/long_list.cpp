#include "components/long_list.h"

#include <algorithm>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace cantrevo {

namespace {

// The rectangle moved, and shortened only where it is wider than the screen, to lie on the screen.
QRect keptOnScreen(QRect area, const QRect& screen) {
    area.setWidth(std::min(area.width(), screen.width()));
    area.moveLeft(std::clamp(area.left(), screen.left(), screen.right() - area.width() + 1));
    area.moveTop(std::clamp(area.top(), screen.top(), screen.bottom() - area.height() + 1));
    return area;
}

} // namespace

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

void LongEdit::paintEvent(QPaintEvent*) {
    // Drawn like the row it covers: a line edit's own margins would not fit the row's height.
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    painter.setPen(palette().color(QPalette::Shadow));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(rect().adjusted(textMargin, 0, -textMargin, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     text());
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
    // A window of its own, like a tool tip, so that a path longer than the form is shown whole;
    // it covers exactly its row and stays on the screen.
    auto* popup = new LongEdit(this, this);
    popup->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    popup->setAttribute(Qt::WA_ShowWithoutActivating);
    const QRect row = visualRect(index);
    QRect area(viewport()->mapToGlobal(row.topLeft()) + QPoint(1, 0),
               QSize(textWidth + 2 * LongEdit::textMargin, row.height()));
    if (const QScreen* screen = this->screen())
        area = keptOnScreen(area, screen->availableGeometry());
    QPalette colours = popup->palette();
    colours.setColor(QPalette::Base, backColor_);
    colours.setColor(QPalette::Text, textColor_);
    popup->setPalette(colours);
    popup->setFont(font());
    popup->setReadOnly(true);
    popup->setGeometry(area);
    popup->setText(text);
    popup->setCursorPosition(0);
    popup->raise();
    popup->show();
    popup_ = popup;
}

} // namespace cantrevo
