#pragma once
// A canvas used as a picture button: shows a backdrop picture from its
// top-left corner and reports mouse presses and releases.
#include <QPixmap>
#include <QWidget>
#include <functional>

namespace vesk {

class Canvas : public QWidget {
  Q_OBJECT

 public:
  explicit Canvas(QWidget* parent = nullptr);

  // The picture drawn from the top-left corner; a null pixmap draws nothing.
  void SetBackdrop(const QPixmap& picture);
  const QPixmap& Backdrop() const { return backdrop_; }

  // MouseDown returns true to receive the matching MouseUp.
  std::function<bool(int x, int y)> MouseDown;
  std::function<void(int x, int y)> MouseUp;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QPixmap backdrop_;
  bool tracking_ = false;
};

}  // namespace vesk
