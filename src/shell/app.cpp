#include "shell/app.h"

#include <QFileOpenEvent>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <utility>

#include "device/identification.h"
#include "platform/display_events.h"
#include "platform/session_claim.h"
#include "platform/text.h"
#include "shell/about_command.h"
#include "shell/about_window.h"
#include "shell/app_commands.h"
#include "shell/debug_window.h"
#include "shell/menu_bar.h"
#include "shell/preferences_window.h"
#include "shell/unhandled_error.h"
#include "shell/update_check.h"
#include "shell/window1.h"

namespace vesk {

#define VESK_STRINGIFY2(x) #x
#define VESK_STRINGIFY(x) VESK_STRINGIFY2(x)

AppClass::AppClass(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QStringLiteral("Vesk"));
  setApplicationVersion(QStringLiteral(VESK_STRINGIFY(VESK_VERSION_MAJOR) "." VESK_STRINGIFY(
      VESK_VERSION_MINOR) "." VESK_STRINGIFY(VESK_VERSION_REVISION)));
  MenuBar = &MenuBar1();
  // Menu items are enabled before a menu shows, and before a key chooses one.
  installEventFilter(this);
  // A later start that comes while the preference file is written waits for
  // this copy to end, then runs and reads it.
  connect(this, &QCoreApplication::aboutToQuit, this, [] { StopHandOvers(); });
  connect(this, &QCoreApplication::aboutToQuit, this, &AppClass::Event_Close);
}

AppClass::~AppClass() {
  removeEventFilter(this);
  destroyWindows();
  MenuBar = nullptr;
}

void AppClass::destroyWindows() {
  DestroyAboutWindow();
  DestroyDebugWindow();
  DestroyPreferencesWindow();
  DestroyWindow1();
  ReleaseMenuBar1();
}

void AppClass::AddMenuHandlers() {
  const std::pair<const char*, MenuHandler> table[] = {
      {"FileOpen", [](int32_t) { return App_FileOpen_Action(); }},
      {"FileAbout", [](int32_t) { return FileAbout_Action(); }},
      {"FilePreferences", [](int32_t) { return App_FilePreferences_Action(); }},
      {"OpenRecentFileName", [](int32_t index) { return App_OpenRecentFileName_Action(index); }},
      {"HelpUserManual", [](int32_t) { return App_HelpUserManual_Action(); }},
      {"OpenRecentClearMenu", [](int32_t) { return App_OpenRecentClearMenu_Action(); }},
      {"HelpCheckforUpdate", [](int32_t) { return HelpCheckforUpdate_Action(); }},
      {"GPSSystemInformation", [](int32_t) { return GPSSystemInformation_Action(); }},
  };
  for (const auto& [name, handler] : table) MenuBar->AddMenuHandler(name, handler);
  MenuBar->ApplicationEnableMenuItems = App_Event_EnableMenuItems;
}

bool AppClass::event(QEvent* event) {
  // A document the desktop, or a later start of the program, hands over while
  // the program runs. It waits for a transfer and for a dialog that is open.
  if (event->type() == QEvent::FileOpen || Is_Handed_Over_Request(*event)) {
    if (HoldWhileBusy(*this, *event)) return true;
    if (event->type() == QEvent::FileOpen)
      Queue_OpenDocument(FromScreenText(static_cast<QFileOpenEvent*>(event)->file()));
    else
      Open_Next_Handed_Over();
    return true;
  }
  return QApplication::event(event);
}

bool AppClass::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride && MenuBar &&
      (static_cast<QKeyEvent*>(event)->modifiers() & Qt::ControlModifier))
    MenuBar->RunMenuEnabling();
  return QApplication::eventFilter(watched, event);
}

bool AppClass::notify(QObject* receiver, QEvent* event) {
  // Another thread's events (the session socket's) stay off the net, whose
  // message is a dialog: an error there ends on that thread, and this
  // thread's net shows it.
  if (QThread::currentThread() != thread()) {
    try {
      return QApplication::notify(receiver, event);
    } catch (...) {
      try {
        QMetaObject::invokeMethod(
            this, [error = std::current_exception()] { std::rethrow_exception(error); },
            Qt::QueuedConnection);
      } catch (...) {
        // Not even that could be had: the error goes untold.
      }
      return true;
    }
  }
  bool result = false;
  if (!Run_Guarded([&] { result = QApplication::notify(receiver, event); })) return true;
  return result;
}

void AppClass::Reset() {
  destroyWindows();
  MenuBar = &MenuBar1();
  if (!quitting_) return;
  // After exit() every event loop returns at once until a run of the main
  // loop ends; one short run, whose end tells nobody, clears that.
  const QSignalBlocker quiet(this);
  QTimer::singleShot(0, this, [] { exit(0); });
  exec();
  quitting_ = false;
}

void AppClass::quitEarly(int status) {
  quitting_ = true;
  exit(status);
}

AppClass& App() {
  auto* app = qobject_cast<AppClass*>(QCoreApplication::instance());
  if (!app) {
    std::fputs("Vesk: the application object does not exist\n", stderr);
    std::abort();
  }
  return *app;
}

}  // namespace vesk
