#include "platform/canvas.h"
#include "shell/pictures.h"
#include "shell/window1.h"

namespace vesk {

bool Window1Class::Canvas1_MouseDown(int32_t, int32_t) {
  Window1().Canvas1->SetBackdrop(Buttongreendown());
  return true;
}

void Window1Class::Canvas1_MouseUp(int32_t, int32_t) {
  Window1().Canvas1->SetBackdrop(Buttongreenup());
  Window1().Canvas1->Refresh();
}

bool Window1Class::Canvas2_MouseDown(int32_t, int32_t) {
  Window1().Canvas2->SetBackdrop(Buttonbluedown());
  return true;
}

void Window1Class::Canvas2_MouseUp(int32_t, int32_t) {
  Window1().Canvas2->SetBackdrop(Buttonblueup());
  Window1().Canvas2->Refresh();
}

}  // namespace vesk
