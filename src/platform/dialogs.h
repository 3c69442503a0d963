#pragma once
// Modal dialogs. Every dialog goes through one replaceable presenter, so tests
// can script the answers a person would give.
#include <functional>
#include <optional>
#include <string>

namespace vesk {

enum class DialogIcon { Note = 0, Caution = 1, Stop = 2, Question = 3 };

struct DialogButton {
  std::string Caption;
  bool Visible = false;
};

enum class DialogAnswer { Action, Cancel, Alternate };

// A message dialog with up to three buttons.
struct MessageDialog {
  DialogIcon Icon = DialogIcon::Note;
  std::string Title;
  std::string Message;
  std::string Explanation;
  DialogButton ActionButton{"OK", true};
  DialogButton CancelButton{"Cancel", false};
  DialogButton AlternateActionButton{"", false};

  // Shows the dialog through the presenter; returns the button pressed.
  DialogAnswer ShowModal() const;
};

// Open, save and folder dialogs. Paths are absolute POSIX paths.
struct FileDialogRequest {
  std::string Title;
  std::string InitialFolder;
  std::string SuggestedName;  // save dialogs
  std::string Filter;         // as the dialog shows it, "Name (*.ext)"; empty for any file
};

class DialogPresenter {
 public:
  virtual ~DialogPresenter() = default;
  virtual DialogAnswer ShowMessageDialog(const MessageDialog& dialog) = 0;
  // Each returns the chosen path, or nothing when the person cancelled.
  virtual std::optional<std::string> GetOpenFile(const FileDialogRequest& request) = 0;
  virtual std::optional<std::string> GetSaveFile(const FileDialogRequest& request) = 0;
  virtual std::optional<std::string> SelectFolder(const FileDialogRequest& request) = 0;
  // Opens a URL or a file with its default application; false when it could
  // not be handed to the desktop. When the desktop takes it and then finds
  // nothing to open it with, failed runs later, once (when given).
  virtual bool Launch(const std::string& urlOrPath, std::function<void()> failed) = 0;
};

// The presenter in use. Installing nullptr restores the Qt presenter.
DialogPresenter& Presenter();
void SetPresenter(DialogPresenter* presenter);

}  // namespace vesk
