#pragma once
// A canvas used as a picture button: erases its background, shows a backdrop
// picture from its top-left corner and reports mouse presses and releases.
#include <QWidget>
#include <functional>

namespace vesk {

class Picture;

class Canvas : public QWidget {
  Q_OBJECT

 public:
  explicit Canvas(QWidget* parent = nullptr);

  // The picture shown; several canvases may share one. Nothing shows no
  // picture. The canvas does not own it.
  void SetBackdrop(Picture* picture);
  Picture* Backdrop() const { return backdrop_; }

  // Redraws at once, background first.
  void Refresh();

  // MouseDown returns true to receive the matching MouseUp, wherever the
  // button is released.
  std::function<bool(int x, int y)> MouseDown;
  std::function<void(int x, int y)> MouseUp;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  Picture* backdrop_ = nullptr;
  bool tracking_ = false;
};

}  // namespace vesk
