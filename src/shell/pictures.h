#pragma once
// The application's pictures, read from the resource folder on first use and
// kept for the rest of the run. Each returns nothing when its file cannot be
// read, and tries again at the next call.
#include "platform/picture.h"

namespace vesk {

Picture* Buttongreenup();
Picture* Buttongreendown();
Picture* Buttonblueup();
Picture* Buttonbluedown();
Picture* Buttondisabled();
Picture* Buttonmaskup();
Picture* Buttonmaskdown();
Picture* Windowbackground();

// Test seam: drops every held picture; no canvas may be showing one.
void ForgetPictures();

}  // namespace vesk
