/*
 * Picture holds the loaded image, an optional mask and a cached pixmap, shown_. Each change to the
 * mask empties shown_. Pixmap rebuilds the cache on its next call, turning the mask's greyness
 * into alpha.
 */
#include "platform/picture.h"

#include <QImageReader>
#include <QPainter>

namespace vesk {

Picture::Picture(QImage image) : image_(std::move(image)) {}

std::unique_ptr<Picture> Picture::Open(const std::string& path) {
  QImageReader reader(QString::fromStdString(path));
  QImage image = reader.read();
  if (image.isNull()) return nullptr;
  return std::make_unique<Picture>(std::move(image));
}

const QImage& Picture::Mask() {
  if (mask_.isNull()) {
    mask_ = QImage(image_.size(), QImage::Format_RGB32);
    // An all-black mask lets every pixel show, so a new mask changes nothing until something is
    // drawn into it.
    mask_.fill(Qt::black);
    shown_ = QPixmap();
  }
  return mask_;
}

void Picture::DrawIntoMask(const Picture* picture) {
  // The mask is created first, so even a null picture leaves this picture with a mask.
  Mask();
  if (!picture) return;
  QPainter painter(&mask_);
  painter.drawImage(0, 0, picture->Image());
  painter.end();
  shown_ = QPixmap();
}

const QPixmap& Picture::Pixmap() const {
  if (!shown_.isNull()) return shown_;
  if (mask_.isNull()) {
    shown_ = QPixmap::fromImage(image_);
    return shown_;
  }
  // ARGB32 gives every pixel an alpha to scale. The mask was made at the image's size, so its rows
  // line up with these.
  QImage composed = image_.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < composed.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(composed.scanLine(y));
    const auto* maskRow = reinterpret_cast<const QRgb*>(mask_.constScanLine(y));
    for (int x = 0; x < composed.width(); ++x) {
      // Black gives 255 and white gives 0. Grey 128 gives 127, which turns a pixel's alpha of 255
      // into 127.
      int alpha = 255 - qGray(maskRow[x]);
      row[x] = qRgba(qRed(row[x]), qGreen(row[x]), qBlue(row[x]), qAlpha(row[x]) * alpha / 255);
    }
  }
  shown_ = QPixmap::fromImage(composed);
  return shown_;
}

}  // namespace vesk
