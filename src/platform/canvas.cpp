#include "platform/canvas.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <utility>

#include "platform/picture.h"

namespace vesk {

Canvas::Canvas(QWidget* parent) : QWidget(parent) {
  // Tab reaches it, a click does not: Enter after a click must not press it
  // again.
  setFocusPolicy(Qt::TabFocus);
  // Parts that a face's mask hides show the window's background.
  setAutoFillBackground(true);
}

void Canvas::SetBackdrop(Picture* picture) {
  backdrop_ = picture;
  update();
}

void Canvas::Refresh() { repaint(); }

void Canvas::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (backdrop_) painter.drawPixmap(0, 0, backdrop_->Pixmap());
  if (!hasFocus()) return;
  QStyleOptionFocusRect mark;
  mark.initFrom(this);
  mark.rect = rect();
  mark.backgroundColor = palette().color(QPalette::Window);
  style()->drawPrimitive(QStyle::PE_FrameFocusRect, &mark, &painter, this);
}

bool Canvas::press(QPoint at) {
  tracking_ = MouseDown && MouseDown(at.x(), at.y());
  return tracking_;
}

void Canvas::release(QPoint at) {
  if (!tracking_) return;
  tracking_ = false;
  if (MouseUp) MouseUp(at.x(), at.y());
}

void Canvas::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  press(event->position().toPoint());
}

void Canvas::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  release(event->position().toPoint());
}

// The keys press the button at its middle, as a click there would.
void Canvas::keyPressEvent(QKeyEvent* event) {
  const QPoint middle = rect().center();
  switch (event->key()) {
    case Qt::Key_Space:
      if (!event->isAutoRepeat() && !tracking_) spaceDown_ = press(middle);
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (!event->isAutoRepeat() && !tracking_ && press(middle)) release(middle);
      break;
    default:
      QWidget::keyPressEvent(event);
      return;
  }
  event->accept();
}

void Canvas::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Space || event->isAutoRepeat()) {
    QWidget::keyReleaseEvent(event);
    return;
  }
  if (std::exchange(spaceDown_, false)) release(rect().center());
  event->accept();
}

void Canvas::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  update();
}

// A press by Space whose release cannot come here any more ends as a mouse
// press released away from the button does.
void Canvas::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
  if (std::exchange(spaceDown_, false)) release(rect().center());
}

}  // namespace vesk
