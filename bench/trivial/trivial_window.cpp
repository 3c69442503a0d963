// The yardstick of bench_startup: the least a Qt Widgets program does to show a window.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QMainWindow window;
  window.setCentralWidget(new QLabel("Hello"));
  window.resize(400, 300);
  window.show();
  return QApplication::exec();
}
