/*
 * Lazily loads and caches each application picture from the resource folder. Button faces also get
 * their mask drawn in from the matching mask picture, which load fetches through the same cache.
 */
#include "shell/pictures.h"

#include <memory>

#include "platform/resources.h"

namespace vesk {

namespace {

struct HeldPicture {
  const char* File;
  Picture* (*Mask)();  // the faces' mask picture; none for the others
  std::unique_ptr<Picture> Held;
};

HeldPicture greenUp{"Button green up.tif", Buttonmaskup, nullptr};
HeldPicture greenDown{"Button green down.tif", Buttonmaskdown, nullptr};
HeldPicture blueUp{"Button blue up.tif", Buttonmaskup, nullptr};
HeldPicture blueDown{"Button blue down.tif", Buttonmaskdown, nullptr};
HeldPicture disabled{"Button disabled.tif", Buttonmaskup, nullptr};
HeldPicture maskUp{"Button mask up.tif", nullptr, nullptr};
HeldPicture maskDown{"Button mask down.tif", nullptr, nullptr};
HeldPicture background{"Window background.tif", nullptr, nullptr};

// Loading a face loads its mask entry first; mask entries have no Mask of their own, so this never
// nests deeper.
Picture* load(HeldPicture& picture) {
  // A failed read leaves Held empty, so the next call tries again.
  if (picture.Held) return picture.Held.get();
  auto folder = ResourcesFolder();
  if (!folder) return nullptr;
  picture.Held = Picture::Open(*folder + picture.File);
  // A face whose mask picture is missing gets an empty mask and shows whole.
  if (picture.Held && picture.Mask) picture.Held->DrawIntoMask(picture.Mask());
  return picture.Held.get();
}

}  // namespace

Picture* Buttongreenup() { return load(greenUp); }
Picture* Buttongreendown() { return load(greenDown); }
Picture* Buttonblueup() { return load(blueUp); }
Picture* Buttonbluedown() { return load(blueDown); }
Picture* Buttondisabled() { return load(disabled); }
Picture* Buttonmaskup() { return load(maskUp); }
Picture* Buttonmaskdown() { return load(maskDown); }
Picture* Windowbackground() { return load(background); }

// Every entry is listed here; a picture added above must be added to this list too.
void ForgetPictures() {
  for (HeldPicture* picture :
       {&greenUp, &greenDown, &blueUp, &blueDown, &disabled, &maskUp, &maskDown, &background})
    picture->Held.reset();
}

}  // namespace vesk
