#pragma once
// A canvas used as a picture button: erases its background, shows a backdrop
// picture from its top-left corner and reports mouse presses and releases.
// It takes the keyboard focus by Tab only, shows a focus mark, and
// Space (down, then up on release) or Enter presses it as a click would.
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
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  Picture* backdrop_ = nullptr;
  bool press(QPoint at);
  void release(QPoint at);

  bool tracking_ = false;
  bool spaceDown_ = false;
};

}  // namespace vesk
