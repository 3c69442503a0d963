#include "platform/canvas.h"

#include <QMouseEvent>
#include <QPainter>

#include "platform/picture.h"

namespace vesk {

Canvas::Canvas(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
  // Parts that a face's mask hides show the window's background.
  setAutoFillBackground(true);
}

void Canvas::SetBackdrop(Picture* picture) {
  backdrop_ = picture;
  update();
}

void Canvas::Refresh() { repaint(); }

void Canvas::paintEvent(QPaintEvent*) {
  if (!backdrop_) return;
  QPainter painter(this);
  painter.drawPixmap(0, 0, backdrop_->Pixmap());
}

void Canvas::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  QPoint p = event->position().toPoint();
  tracking_ = MouseDown && MouseDown(p.x(), p.y());
}

void Canvas::mouseReleaseEvent(QMouseEvent* event) {
  if (!tracking_ || event->button() != Qt::LeftButton) return;
  tracking_ = false;
  QPoint p = event->position().toPoint();
  if (MouseUp) MouseUp(p.x(), p.y());
}

}  // namespace vesk
