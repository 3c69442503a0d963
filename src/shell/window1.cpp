#include "shell/window1.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>

#include "platform/canvas.h"

namespace vesk {

namespace {
Window1Class* instance = nullptr;
}

Window1Class::Window1Class() {
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedHeight(312);
  setMinimumWidth(380);
  setMaximumWidth(475);
  resize(380, 312);
  CreateControls();
}

Window1Class::~Window1Class() {
  if (instance == this) instance = nullptr;
}

void Window1Class::CreateControls() {
  auto* content = new QWidget(this);
  setCentralWidget(content);
  GroupBox1 = new QGroupBox(content);
  GroupBox1->setGeometry(20, 256, 340, 36);
  Label5 = new QLabel(content);
  Label5->setGeometry(28, 264, 324, 20);
  Label5->setAlignment(Qt::AlignCenter);
  Label1 = new QLabel(QStringLiteral("GPS Port"), content);
  Label1->setGeometry(48, 14, 65, 20);
  Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  PopupMenu1 = new QComboBox(content);
  PopupMenu1->setGeometry(125, 14, 235, 20);
  RadioButton1 = new QRadioButton(QStringLiteral("Waypoint"), content);
  RadioButton1->setGeometry(20, 47, 100, 20);
  PopupMenu2 = new QComboBox(content);
  PopupMenu2->setGeometry(125, 47, 235, 20);
  RadioButton2 = new QRadioButton(QStringLiteral("Route"), content);
  RadioButton2->setGeometry(20, 80, 100, 20);
  PopupMenu3 = new QComboBox(content);
  PopupMenu3->setGeometry(125, 80, 235, 20);
  RadioButton3 = new QRadioButton(QStringLiteral("All waypoints && routes"), content);
  RadioButton3->setGeometry(20, 112, 285, 20);
  RadioButton3->setChecked(true);
  Serial1.DataAvailable = [this] { Serial1_DataAvailable(); };
  Canvas1 = new Canvas(content);
  Canvas1->setGeometry(178, 144, 54, 54);
  Label2 = new QLabel(QStringLiteral("Send to GPS"), content);
  Label2->setGeometry(170, 200, 70, 20);
  Canvas2 = new Canvas(content);
  Canvas2->setGeometry(283, 144, 54, 54);
  Label3 = new QLabel(QStringLiteral("Receive from GPS"), content);
  Label3->setGeometry(260, 200, 100, 20);
  Label4 = new QLabel(content);
  Label4->setGeometry(39, 223, 80, 20);
  Label4->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  ProgressBar1 = new QProgressBar(content);
  ProgressBar1->setGeometry(124, 225, 235, 20);
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  ProgressBar1->hide();
}

Window1Class& Window1() {
  if (!instance) instance = new Window1Class();
  return *instance;
}

bool Window1Exists() { return instance != nullptr; }

void DestroyWindow1() { delete instance; }

}  // namespace vesk
