// The yardstick of bench_startup: the least a Qt Widgets program does to show
// a window; with --menu-bar, the same window with a one-item menu bar.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <cstring>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QMainWindow window;
  if (argc > 1 && std::strcmp(argv[1], "--menu-bar") == 0) window.menuBar()->addMenu("File")->addAction("Quit");
  window.setCentralWidget(new QLabel("Hello"));
  window.resize(400, 300);
  window.show();
  return QApplication::exec();
}
