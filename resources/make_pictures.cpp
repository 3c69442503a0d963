// Draws the application's pictures: the faces of the Send and Receive
// buttons, their masks, and the about window's backdrop. Usage:
// vesk_make_pictures FOLDER
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>

namespace {

constexpr int kSize = 54;
// The round face and, for the pressed faces, the same face one pixel lower
// and a little smaller, as a pressed button sinks in.
const QRectF kUpCircle(2.0, 1.0, 50.0, 50.0);
const QRectF kDownCircle(3.0, 3.0, 48.0, 48.0);

bool save(const QImage& image, const QString& folder, const char* name) {
  QString path = folder + QLatin1Char('/') + QString::fromUtf8(name);
  if (image.save(path, "TIFF")) return true;
  std::fprintf(stderr, "vesk_make_pictures: cannot write %s\n", path.toLocal8Bit().constData());
  return false;
}

// A square face: outside the circle it is white, which the mask hides.
QImage face(QColor base, bool pressed) {
  QImage image(kSize, kSize, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QRectF circle = pressed ? kDownCircle : kUpCircle;

  // The rim, darker below, then the body lit from above left.
  QLinearGradient rim(circle.topLeft(), circle.bottomLeft());
  rim.setColorAt(0.0, base.lighter(pressed ? 110 : 150));
  rim.setColorAt(1.0, base.darker(pressed ? 260 : 220));
  painter.setPen(Qt::NoPen);
  painter.setBrush(rim);
  painter.drawEllipse(circle);

  QRectF body = circle.adjusted(3.0, 3.0, -3.0, -3.0);
  QRadialGradient light(body.center() + QPointF(-7.0, pressed ? -4.0 : -9.0), body.width() * 0.75);
  light.setColorAt(0.0, base.lighter(pressed ? 115 : 170));
  light.setColorAt(0.6, base);
  light.setColorAt(1.0, base.darker(pressed ? 170 : 140));
  painter.setBrush(light);
  painter.drawEllipse(body);

  // A gloss on the upper half of the normal faces only.
  if (!pressed) {
    QRectF gloss(body.left() + 8.0, body.top() + 2.0, body.width() - 16.0, body.height() * 0.42);
    QLinearGradient shine(gloss.topLeft(), gloss.bottomLeft());
    shine.setColorAt(0.0, QColor(255, 255, 255, 170));
    shine.setColorAt(1.0, QColor(255, 255, 255, 0));
    painter.setBrush(shine);
    painter.drawEllipse(gloss);
  }
  return image;
}

// Black where the face shows, white where the window shows through.
QImage mask(const QRectF& circle) {
  QImage image(kSize, kSize, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::black);
  painter.drawEllipse(circle);
  return image;
}

// The about window's backdrop, 475 x 250: a sky over hills with a route of
// waypoints on the left; the right part stays quiet for the version line.
QImage backdrop() {
  QImage image(475, 250, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, 250);
  sky.setColorAt(0.0, QColor(208, 228, 247));
  sky.setColorAt(1.0, QColor(245, 249, 253));
  painter.fillRect(image.rect(), sky);

  QPainterPath hills(QPointF(0, 250));
  hills.lineTo(0, 190);
  hills.cubicTo(60, 160, 120, 215, 190, 185);
  hills.cubicTo(260, 155, 330, 205, 475, 180);
  hills.lineTo(475, 250);
  hills.closeSubpath();
  QLinearGradient grass(0, 160, 0, 250);
  grass.setColorAt(0.0, QColor(150, 196, 120));
  grass.setColorAt(1.0, QColor(96, 150, 80));
  painter.fillPath(hills, grass);

  const QPointF route[] = {{40, 150}, {78, 96}, {128, 122}, {160, 60}};
  painter.setPen(QPen(QColor(40, 90, 160), 3, Qt::DashLine, Qt::RoundCap));
  for (int i = 0; i + 1 < 4; ++i) painter.drawLine(route[i], route[i + 1]);
  painter.setPen(QPen(Qt::white, 2));
  painter.setBrush(QColor(210, 60, 50));
  for (const QPointF& point : route) painter.drawEllipse(point, 7, 7);
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  if (argc != 2) {
    std::fputs("usage: vesk_make_pictures FOLDER\n", stderr);
    return 2;
  }
  QString folder = QString::fromLocal8Bit(argv[1]);
  const QColor green(46, 160, 67);
  const QColor blue(45, 110, 200);
  const QColor grey(160, 160, 160);
  bool ok = save(face(green, false), folder, "Button green up.tif") &&
            save(face(green, true), folder, "Button green down.tif") &&
            save(face(blue, false), folder, "Button blue up.tif") &&
            save(face(blue, true), folder, "Button blue down.tif") &&
            save(face(grey, false), folder, "Button disabled.tif") &&
            save(mask(kUpCircle), folder, "Button mask up.tif") &&
            save(mask(kDownCircle), folder, "Button mask down.tif") &&
            save(backdrop(), folder, "Window background.tif");
  return ok ? 0 : 1;
}
