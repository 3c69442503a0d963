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
    Export_Waypoints(-1);
    if (w.PopupMenu3->count() > 0) Export_Routes(-1);
  }
  return true;
}

bool Window1_FileExport_Enabled() {
  Window1Class& w = Window1();
  if (w.RadioButton1->isChecked()) return w.PopupMenu2->count() > 0;
  if (w.RadioButton2->isChecked()) return w.PopupMenu3->count() > 0;
  if (w.RadioButton3->isChecked()) return w.PopupMenu2->count() > 0;
  return false;
}

}  // namespace vesk
