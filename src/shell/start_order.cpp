#include "shell/start_order.h"

#include <QMetaObject>

#include "records/class_tables.h"
#include "records/module_state.h"
#include "shell/app.h"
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

int _Main(int& argc, char** argv) {
  _InitFileTypes();
  AppClass app(argc, argv);
  _Startup();
  // The start-up handler is the first event the loop delivers; the main
  // window's open handler needs what it reads.
  QMetaObject::invokeMethod(
      &app,
      [] {
        App().Event_Open();
        if (!App().Quitting() && Window1Exists()) Window1().Event_Open();
      },
      Qt::QueuedConnection);
  int status = AppClass::exec();

  DestroyWindow1();
  FileTypes1.Release();
  ReleaseMenuBar1();
  releaseModuleGlobals();
  return status;
}

}  // namespace vesk
