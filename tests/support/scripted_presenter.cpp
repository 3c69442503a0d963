/*
 * Records each dialog request in public vectors and answers from the front of the deques, so a
 * test fills Answers or Paths before acting and checks the logs after; the constructor and
 * destructor install it as the presenter and remove it.
 */
#include "support/scripted_presenter.h"

namespace vesk::test {

ScriptedPresenter::ScriptedPresenter() { SetPresenter(this); }
ScriptedPresenter::~ScriptedPresenter() { SetPresenter(nullptr); }

std::vector<std::string> ScriptedPresenter::Texts() const {
  std::vector<std::string> texts;
  for (const auto& m : Messages) texts.push_back(m.Message);
  return texts;
}

DialogAnswer ScriptedPresenter::ShowMessageDialog(const MessageDialog& dialog) {
  Messages.push_back(dialog);
  // With no scripted answer left, every message is answered Action.
  if (Answers.empty()) return DialogAnswer::Action;
  DialogAnswer answer = Answers.front();
  Answers.pop_front();
  return answer;
}

std::optional<std::string> ScriptedPresenter::nextPath(const FileDialogRequest& request) {
  FileRequests.push_back(request);
  if (Paths.empty()) return std::nullopt;
  auto path = Paths.front();
  Paths.pop_front();
  return path;
}

std::optional<std::string> ScriptedPresenter::GetOpenFile(const FileDialogRequest& r) { return nextPath(r); }
std::optional<std::string> ScriptedPresenter::GetSaveFile(const FileDialogRequest& r) { return nextPath(r); }
std::optional<std::string> ScriptedPresenter::SelectFolder(const FileDialogRequest& r) { return nextPath(r); }

bool ScriptedPresenter::Launch(const std::string& urlOrPath, std::function<void()> failed) {
  Launched.push_back(urlOrPath);
  // A failure callback is kept only when the launch reports success and a callback was given.
  if (LaunchResult && failed) OpenerFailures.push_back(std::move(failed));
  return LaunchResult;
}

}  // namespace vesk::test
