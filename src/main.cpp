#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Vesk"));
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Untitled"));
  window.resize(380, 280);
  window.show();
  return application.exec();
}
