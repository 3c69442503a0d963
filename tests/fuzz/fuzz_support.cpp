/*
 * Shared helpers for the fuzz targets: a dialog presenter that counts messages and answers at
 * once, made and installed on the first Quiet() call, start-up of the record state and of a
 * headless application, a Check that aborts on a broken property, a front-to-back reader of the
 * fuzz input, and the checksum and layout of an unstuffed frame.
 */
#include "fuzz_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "device/protocol_table.h"
#include "records/default_records.h"
#include "records/module_state.h"
#include "shell/app.h"

namespace vesk::fuzz {

// The fixed Action answer lets code that waits on a dialog go straight on, while the count and
// last text let a target check how many messages a step produced.
DialogAnswer QuietPresenter::ShowMessageDialog(const MessageDialog& dialog) {
  ++Messages;
  LastMessage = dialog.Message;
  return DialogAnswer::Action;
}

QuietPresenter& Quiet() {
  // The presenter is made with new and installed once, on the first call, and then kept for the
  // rest of the process, so every later call returns the same counter.
  static QuietPresenter* presenter = [] {
    auto* p = new QuietPresenter;
    SetPresenter(p);
    return p;
  }();
  return *presenter;
}

void StartRecordState() {
  Quiet();
  // Quiet() comes first so the presenter is in place before any of the start-up below could show a
  // message.
  M = std::make_unique<MemoryBlock>(4);
  Initialize_TemplateTable();
  Initialize_ProtocolTable();
}

void StartApplication() {
  // The last argument 0 keeps a platform the environment already names; offscreen is used only
  // when none is set.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // These are static so they stay alive as long as the application object, which is made once and
  // then kept.
  static int argc = 1;
  static char name[] = "vesk-fuzz";
  static char* argv[] = {name, nullptr};
  static AppClass* application = new AppClass(argc, argv);
  (void)application;
}

void Check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "Property broken: %s\n", what);
  std::abort();
}

// Past the end it gives 0 and leaves pos_ where it is.
uint8_t Input::Byte() { return pos_ < size_ ? data_[pos_++] : 0; }

std::string Input::Bytes(std::size_t count) {
  // The count is clipped to the bytes left, and the inner min keeps the subtraction from wrapping;
  // for example size 10, pos 8, count 5 gives n = 2.
  std::size_t n = std::min(count, size_ - std::min(pos_, size_));
  std::string bytes(reinterpret_cast<const char*>(data_ + pos_), n);
  pos_ += n;
  return bytes;
}

char FrameChecksum(uint8_t id, const std::string& data) {
  // Example: id 6 with data {254, 0} sums 6 + 2 + 254 + 0 = 262; 262 % 256 = 6 and 256 - 6 = 250,
  // so id, size, data and checksum together sum to 0 mod 256. The outer % 256 turns a sum of 0
  // into 0, not 256.
  unsigned sum = id + static_cast<unsigned>(data.size());
  for (char c : data) sum += static_cast<uint8_t>(c);
  return static_cast<char>((256 - sum % 256) % 256);
}

std::string UnstuffedFrame(uint8_t id, const std::string& data) {
  // The layout is DLE, id, size, data, checksum, DLE ETX with no DLE doubled, so the frame is
  // always six bytes longer than its data.
  return std::string{16, static_cast<char>(id), static_cast<char>(data.size())} + data +
         FrameChecksum(id, data) + std::string{16, 3};
}

}  // namespace vesk::fuzz
