#pragma once
// The application object: the framework's application with the program's
// menu bar, its menu handlers and its start-up handler.
#include <QApplication>

namespace vesk {

class MenuBar1Class;

class AppClass : public QApplication {
  Q_OBJECT

 public:
  // Becomes the framework's application; takes the menu bar, building it.
  AppClass(int& argc, char** argv);
  ~AppClass() override;

  // The menu bar, the same one the main window shows.
  MenuBar1Class* MenuBar = nullptr;

  // Binds the application's menu handlers to their item names.
  void AddMenuHandlers();

  // The first event of the run: start-up values, then the main window placed
  // and shown.
  void Event_Open();
  // When the run ends: the preference file is written.
  void Event_Close();
  // Whether the start-up has asked to end the run.
  bool Quitting() const { return quitting_; }

  // As the constructor left it: no window, a new menu bar without handlers,
  // no end of the run asked for. Tests start each case from here, as a new
  // process would.
  void Reset();

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Every event's handler on the program's thread runs under the
  // unhandled-error net; an error in another thread's handler is shown by
  // that net, on the program's thread.
  bool notify(QObject* receiver, QEvent* event) override;

 private:
  // The windows and the menu bar.
  void destroyWindows();
  void quitEarly(int status);
  bool quitting_ = false;
};

// The application object.
AppClass& App();

}  // namespace vesk
