#pragma once
// Shared pieces of the libFuzzer targets: a dialog presenter that answers at
// once, the module state the record code needs, a reader of the fuzz input and
// a check that stops the run.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/dialogs.h"

namespace vesk::fuzz {

// Answers every dialog at once and keeps only the last message and a count.
class QuietPresenter : public DialogPresenter {
 public:
  int Messages = 0;
  std::string LastMessage;

  DialogAnswer ShowMessageDialog(const MessageDialog& dialog) override;
  std::optional<std::string> GetOpenFile(const FileDialogRequest&) override { return std::nullopt; }
  std::optional<std::string> GetSaveFile(const FileDialogRequest&) override { return std::nullopt; }
  std::optional<std::string> SelectFolder(const FileDialogRequest&) override { return std::nullopt; }
  bool Launch(const std::string&, std::function<void()>) override { return false; }
};

// The presenter in use, installed on first call.
QuietPresenter& Quiet();

// What start-up makes for the record code: the scratch block, the default
// records and a protocol table of the built-in keys.
void StartRecordState();

// The headless application object, for code that reaches the main window.
void StartApplication();

// Stops the run with a report when a property does not hold; libFuzzer keeps
// the input that caused it.
void Check(bool holds, const char* what);

// Reads the fuzz input front to back; past its end every read gives zeros or
// nothing.
class Input {
 public:
  Input(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Empty() const { return pos_ >= size_; }
  uint8_t Byte();
  std::string Bytes(std::size_t count);
  // A length byte, then that many bytes.
  std::string Counted() { return Bytes(Byte()); }
  std::string Rest() { return Bytes(size_ - pos_); }

 private:
  const uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// The two's complement of the byte sum of id, size and data.
char FrameChecksum(uint8_t id, const std::string& data);

// An unstuffed frame with a right checksum, as Receive_Packet takes it.
std::string UnstuffedFrame(uint8_t id, const std::string& data);

}  // namespace vesk::fuzz
