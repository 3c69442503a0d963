#pragma once
// A dialog presenter for tests: records every dialog and answers from a
// script instead of a person.
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/dialogs.h"

namespace vesk::test {

class ScriptedPresenter : public DialogPresenter {
 public:
  // Installs itself for its lifetime.
  ScriptedPresenter();
  ~ScriptedPresenter() override;

  std::vector<MessageDialog> Messages;           // every message dialog shown
  std::deque<DialogAnswer> Answers;              // next answers; Action when empty
  std::deque<std::optional<std::string>> Paths;  // answers of file dialogs; cancel when empty
  std::vector<FileDialogRequest> FileRequests;
  std::vector<std::string> Launched;
  bool LaunchResult = true;
  // What each launch taken would run if the desktop then found nothing to
  // open it with; a test runs one to have the opener fail.
  std::vector<std::function<void()>> OpenerFailures;

  // The texts of the messages shown, in order.
  std::vector<std::string> Texts() const;

  DialogAnswer ShowMessageDialog(const MessageDialog& dialog) override;
  std::optional<std::string> GetOpenFile(const FileDialogRequest& request) override;
  std::optional<std::string> GetSaveFile(const FileDialogRequest& request) override;
  std::optional<std::string> SelectFolder(const FileDialogRequest& request) override;
  bool Launch(const std::string& urlOrPath, std::function<void()> failed) override;

 private:
  std::optional<std::string> nextPath(const FileDialogRequest& request);
};

}  // namespace vesk::test
