#pragma once
// A picture with an optional mask. In the mask, black lets the picture's pixel
// show, white hides it and grey lets it show in part.
#include <QImage>
#include <QPixmap>
#include <memory>
#include <string>

namespace vesk {

class Picture {
 public:
  explicit Picture(QImage image);

  // The picture in the file, or nothing when the file is missing or is not a
  // picture.
  static std::unique_ptr<Picture> Open(const std::string& path);

  int Width() const { return image_.width(); }
  int Height() const { return image_.height(); }
  const QImage& Image() const { return image_; }

  bool HasMask() const { return !mask_.isNull(); }
  // The mask, created black (everything shows) at the picture's size on the
  // first request.
  const QImage& Mask();
  // Draws another picture into the mask at 0, 0 at its own size; a missing
  // picture draws nothing.
  void DrawIntoMask(const Picture* picture);

  // The picture as shown: the mask applied as transparency.
  const QPixmap& Pixmap() const;

 private:
  QImage image_;
  QImage mask_;
  mutable QPixmap shown_;
};

}  // namespace vesk
