#pragma once
// Shared set-up of the shell tests: the program's state as a new process has
// it, and a resource folder with known pictures.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QTemporaryDir>
#include <string>

#include "documents/preference_state.h"
#include "platform/resources.h"
#include "platform/serial.h"
#include "shell/menu_bar.h"
#include "shell/pictures.h"
#include "shell/window1.h"
#include "support/program_state.h"

namespace vesk::test {

// Faces are filled with one colour each; the up mask hides the left half,
// the down mask the top half.
struct PictureFolder {
  QTemporaryDir dir;

  PictureFolder() {
    Write("Button green up.tif", Solid(QColor(0, 200, 0)));
    Write("Button green down.tif", Solid(QColor(0, 100, 0)));
    Write("Button blue up.tif", Solid(QColor(0, 0, 200)));
    Write("Button blue down.tif", Solid(QColor(0, 0, 100)));
    Write("Button disabled.tif", Solid(QColor(128, 128, 128)));
    Write("Button mask up.tif", Halves(true));
    Write("Button mask down.tif", Halves(false));
    Write("Window background.tif", Solid(QColor(200, 200, 255), 475, 250));
  }

  std::string Path() const { return dir.path().toStdString(); }
  std::string File(const char* name) const { return Path() + "/" + name; }

  void Write(const char* name, const QImage& image) const {
    image.save(QString::fromStdString(File(name)), "TIFF");
  }

  static QImage Solid(QColor color, int width = 54, int height = 54) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return image;
  }

  static QImage Halves(bool leftHidden) {
    QImage image = Solid(Qt::black);
    for (int y = 0; y < 54; ++y)
      for (int x = 0; x < 54; ++x)
        if (leftHidden ? x < 27 : y < 27) image.setPixel(x, y, qRgb(255, 255, 255));
    return image;
  }
};

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    SetResourcesFolderForTesting(pictures.Path());
  }

  void TearDown() override {
    DestroyWindow1();
    ForgetPictures();
    SetResourcesFolderForTesting(std::nullopt);
    ClearTestSerialPorts();
  }

  PictureFolder pictures;
};

}  // namespace vesk::test
