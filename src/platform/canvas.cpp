#include "platform/canvas.h"

#include <QMouseEvent>
#include <QPainter>

namespace vesk {

Canvas::Canvas(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::NoFocus); }

void Canvas::SetBackdrop(const QPixmap& picture) {
  backdrop_ = picture;
  update();
}

void Canvas::paintEvent(QPaintEvent*) {
  if (backdrop_.isNull()) return;
  QPainter painter(this);
  painter.drawPixmap(0, 0, backdrop_);
}

void Canvas::mousePressEvent(QMouseEvent* event) {
  QPoint p = event->position().toPoint();
  tracking_ = MouseDown && MouseDown(p.x(), p.y());
}

void Canvas::mouseReleaseEvent(QMouseEvent* event) {
  if (!tracking_) return;
  tracking_ = false;
  QPoint p = event->position().toPoint();
  if (MouseUp) MouseUp(p.x(), p.y());
}

}  // namespace vesk
