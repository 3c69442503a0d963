#include "shell/file_export.h"

#include <QComboBox>
#include <QRadioButton>

#include "documents/gpx_export.h"
#include "shell/window1.h"

namespace vesk {

namespace {

int32_t chosenRowTag(const QComboBox* menu) { return menu->itemData(menu->currentIndex()).toInt(); }

}  // namespace

bool Window1_FileExport_Action() {
  Window1Class& w = Window1();
  if (w.RadioButton1->isChecked()) {
    Export_Waypoints(chosenRowTag(w.PopupMenu2));
  } else if (w.RadioButton2->isChecked()) {
    Export_Routes(chosenRowTag(w.PopupMenu3));
  } else {
    // A document of routes alone exports its routes, and no empty waypoint file.
    if (w.PopupMenu2->count() > 0) Export_Waypoints(-1);
    if (w.PopupMenu3->count() > 0) Export_Routes(-1);
  }
  return true;
}

bool Window1_FileExport_Enabled() { return Window1().ChosenKindHasRecords(); }

}  // namespace vesk
