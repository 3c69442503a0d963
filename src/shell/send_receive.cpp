// Send and Receive: the two picture buttons of the main window.
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>

#include "device/transfers.h"
#include "documents/document_file.h"
#include "documents/preference_state.h"
#include "documents/record_menus.h"
#include "documents/status_line.h"
#include "platform/canvas.h"
#include "platform/popup_menu.h"
#include "platform/text.h"
#include "records/module_state.h"
#include "records/show_message.h"
#include "shell/pictures.h"
#include "shell/window1.h"

namespace vesk {

bool Window1Class::Canvas1_MouseDown(int32_t, int32_t) {
  showSendButton(Buttongreendown(), true);
  return true;
}

bool Window1Class::Canvas2_MouseDown(int32_t, int32_t) {
  Canvas2->SetBackdrop(Buttonbluedown());
  return true;
}

void Window1Class::Canvas2_MouseUp(int32_t, int32_t) {
  Canvas2->SetBackdrop(Buttonblueup());
  Canvas2->Refresh();
  if (ChangeFlag && Save_Changes_Prompt()) return;
  // Send follows the document at each change: the new empty one, then what
  // arrives, never the document replaced.
  Initialize_File();
  JudgeSend();
  if (Receive_Waypoints()) {
    // The standing text speaks of the new empty document, not the one replaced.
    Set_StatusText("RecordCount");
    return;
  }
  if (WaypointCount > 0) {
    Display_Waypoints();
    if (PopupMenu2->count() > 0) PopupMenu2->setCurrentIndex(0);
    JudgeSend();
  }
  if (!Receive_Routes() && RouteCount > 0) {
    Display_Routes();
    if (PopupMenu3->count() > 0) PopupMenu3->setCurrentIndex(0);
  }
  JudgeSend();
  Set_StatusText("RecordCount");
  Label5->setText(ToScreenText(StatusText));
}

void Window1Class::Canvas1_MouseUp(int32_t, int32_t) {
  SetSendAvailable(true);
  int32_t waypointsSent = 0;
  int32_t routesSent = 0;

  if (RadioButton1->isChecked()) {
    if (PopupMenu2->count() == 0) {
      Show_Message("There are no waypoints to send.");
      return;
    }
    int32_t t = ChosenRowTag(*PopupMenu2);
    std::string name = FromScreenText(PopupMenu2->currentText());
    WorkArray1.assign(1, WaypointArray.at(static_cast<size_t>(t)));
    waypointsSent = Send_Waypoints();
    if (waypointsSent == 1) Label5->setText(ToScreenText(name + " waypoint was sent to the GPS"));
  }

  if (RadioButton2->isChecked()) {
    if (PopupMenu3->count() == 0) {
      Show_Message("There are no routes to send.");
      return;
    }
    int32_t h = ChosenRowTag(*PopupMenu3);
    if (h < 0 || h >= RouteArray.RowCount()) return;
    std::string name = FromScreenText(PopupMenu3->currentText());
    // The route's rows: its header and the rows up to the next header.
    size_t end = static_cast<size_t>(h) + 1;
    while (end < RouteArray.Rows.size() && RouteArray.Rows[end][0].empty()) ++end;
    WorkArray2.Clear();
    WorkArray2.Rows.assign(RouteArray.Rows.begin() + h, RouteArray.Rows.begin() + static_cast<ptrdiff_t>(end));
    // Send_Routes counts a route only once every one of its rows was taken:
    // a route that the upload stopped inside is never said to be sent.
    routesSent = Send_Routes();
    if (routesSent == 1) Label5->setText(ToScreenText(name + " route was sent to the GPS"));
  }

  if (RadioButton3->isChecked()) {
    const int32_t k = PopupMenu2->count();
    const bool routes = PopupMenu3->count() > 0;
    if (k == 0 && !routes) {
      Show_Message("There are no waypoints or routes to send.");
      return;
    }
    // Routes alone go without a waypoint upload of nothing before them.
    if (k > 0) {
      WorkArray1.clear();
      WorkArray1.reserve(static_cast<size_t>(k));
      for (int32_t i = 0; i < k; ++i)
        WorkArray1.push_back(WaypointArray.at(static_cast<size_t>(PopupMenu2->itemData(i).toInt())));
      waypointsSent = Send_Waypoints();
    }
    if (waypointsSent == k && routes) {
      WorkArray2 = RouteArray;
      routesSent = Send_Routes();
    }
    // Whole routes only, as above.
    Label5->setText(ToScreenText(Counted_Noun(waypointsSent, "waypoint") + " and " + Counted_Noun(routesSent, "route") +
                                 " were sent to the GPS"));
  }
}

}  // namespace vesk
