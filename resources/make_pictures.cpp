// Draws the application's pictures: the faces of the Send and Receive
// buttons, their masks, and the about window's backdrop; and the desktop's
// icons of the program and of its documents in the sizes of an icon theme.
// Usage: vesk_make_pictures FOLDER ICON_THEME_FOLDER
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>
#include <tuple>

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

// A route of three waypoints in a square of 256 units, as on the about
// window's backdrop: the icons' picture.
void drawRoute(QPainter& painter) {
  const QPointF route[] = {{64, 176}, {112, 96}, {196, 132}};
  painter.setPen(QPen(QColor(40, 90, 160), 14, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  painter.drawPolyline(route, 3);
  painter.setPen(QPen(Qt::white, 8));
  painter.setBrush(QColor(210, 60, 50));
  for (const QPointF& point : route) painter.drawEllipse(point, 22, 22);
}

// An icon of size pixels, drawn by draw in a square of 256 units.
QImage icon(int size, void (*draw)(QPainter&)) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(size / 256.0, size / 256.0);
  draw(painter);
  return image;
}

// The program: a rounded tile of sky over hills with the route.
void drawProgram(QPainter& painter) {
  QPainterPath tile;
  tile.addRoundedRect(QRectF(8, 8, 240, 240), 44, 44);
  painter.setClipPath(tile);
  QLinearGradient sky(0, 8, 0, 248);
  sky.setColorAt(0.0, QColor(150, 196, 240));
  sky.setColorAt(1.0, QColor(230, 241, 251));
  painter.fillRect(QRectF(0, 0, 256, 256), sky);
  QPainterPath hills(QPointF(0, 256));
  hills.lineTo(0, 200);
  hills.cubicTo(60, 170, 120, 225, 256, 180);
  hills.lineTo(256, 256);
  hills.closeSubpath();
  painter.fillPath(hills, QColor(110, 168, 92));
  drawRoute(painter);
  painter.setClipping(false);
  painter.setPen(QPen(QColor(40, 70, 110), 6));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(tile);
}

// Its documents: a sheet with a folded corner carrying the route.
void drawDocument(QPainter& painter) {
  QPainterPath sheet(QPointF(36, 8));
  sheet.lineTo(172, 8);
  sheet.lineTo(220, 56);
  sheet.lineTo(220, 248);
  sheet.lineTo(36, 248);
  sheet.closeSubpath();
  painter.setPen(QPen(QColor(110, 110, 110), 6, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  painter.setBrush(QColor(250, 250, 250));
  painter.drawPath(sheet);
  QPainterPath corner(QPointF(172, 8));
  corner.lineTo(172, 56);
  corner.lineTo(220, 56);
  painter.setBrush(QColor(215, 215, 215));
  painter.drawPath(corner);
  painter.translate(38, 40);
  painter.scale(0.70, 0.70);
  drawRoute(painter);
}

// Into FOLDER/<n>x<n>/<context>/<name>.png, as an icon theme holds them; the
// build lists the same sizes.
bool saveIcons(const QString& folder) {
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const QString sized = QStringLiteral("%1/%2x%2/").arg(folder).arg(size);
    for (const auto& [context, name, image] :
         {std::tuple{"apps", "vesk.png", icon(size, drawProgram)},
          std::tuple{"mimetypes", "application-x-vesk.png", icon(size, drawDocument)}}) {
      const QString place = sized + QString::fromLatin1(context);
      if (!QDir().mkpath(place) || !image.save(place + QLatin1Char('/') + QString::fromLatin1(name), "PNG")) {
        std::fprintf(stderr, "vesk_make_pictures: cannot write into %s\n", place.toLocal8Bit().constData());
        return false;
      }
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  if (argc != 3) {
    std::fputs("usage: vesk_make_pictures FOLDER ICON_THEME_FOLDER\n", stderr);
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
            save(backdrop(), folder, "Window background.tif") && saveIcons(QString::fromLocal8Bit(argv[2]));
  return ok ? 0 : 1;
}
