#include "shell/start_order.h"

#include <QMetaObject>

#include "platform/serial.h"
#include "platform/session_claim.h"
#include "platform/text.h"
#include "records/class_tables.h"
#include "records/module_state.h"
#include "shell/app.h"
#include "shell/app_commands.h"
#include "shell/file_types.h"
#include "shell/menu_bar.h"
#include "shell/window1.h"

namespace vesk {

namespace {

void releaseModuleGlobals() {
  WaypointArray.clear();
  WorkArray1.clear();
  RouteArray.Clear();
  WorkArray2.Clear();
  ProtocolTable.reset();
  TemplateTable.reset();
  ReleaseClassTables();
  M.reset();
}

}  // namespace

void _InitFileTypes() { FileTypes1._Initialize(); }

void _Startup() {
  App().AddMenuHandlers();
  Window1();
}

int _Run(const std::vector<std::string>& documents) {
  // The application object may outlive one run (tests start twice): the bar
  // it holds is the one this run builds.
  App().MenuBar = &MenuBar1();
  _Startup();
  // The start-up handler is the first event the loop delivers; the main
  // window's open handler needs what it reads.
  QMetaObject::invokeMethod(
      &App(),
      [documents] {
        App().Event_Open();
        if (App().Quitting() || !Window1Exists()) return;
        Window1().Event_Open();
        // Documents named on the command line, as a file manager passes them.
        for (const std::string& path : documents) Queue_OpenDocument(path);
        Open_Queued_Documents();
      },
      Qt::QueuedConnection);
  int status = AppClass::exec();

  DestroyWindow1();
  FileTypes1.Release();
  ReleaseMenuBar1();
  App().MenuBar = nullptr;
  releaseModuleGlobals();
  return status;
}

int _Main(int& argc, char** argv) {
  // The start-up handler lists the ports; that listing is slow enough to be
  // worth doing while the application object comes up.
  PrefetchSerialPorts();
  _InitFileTypes();
  AppClass app(argc, argv);
  std::vector<std::string> documents;
  for (const QString& argument : AppClass::arguments().mid(1))
    documents.push_back(WholePath(FromScreenText(argument)));
  // One copy runs for a user's display: a copy already running there takes
  // the documents, before this one has read or written anything; those it did
  // not take are this one's.
  if (ClaimSession(DisplaySessionName(), documents, TakeHandOver) == SessionStart::HandedOver) return 0;
  const int status = _Run(documents);
  ReleaseSession();
  return status;
}

}  // namespace vesk
