/*
 * Shows dialogs through Qt: message boxes built from a MessageDialog, open, save and folder
 * pickers, and a desktop opener that reports a later failure through a callback. Presenter returns
 * an installed replacement when one is set, else one QtPresenter made on first use.
 * MessageDialog::ShowModal goes through Presenter under the standard cursor. Each opener process
 * that starts is kept in a set until it finishes, and is then deleted.
 */
#include "platform/dialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>
#include <set>

#include "platform/cursor.h"
#include "platform/text.h"

namespace vesk {

namespace {

// Openers still running; kept to the end, when they are left to run on.
std::set<QProcess*>& openers() {
  // Allocated once and never freed, so the set is not destroyed at exit while processes are still
  // listed in it.
  static auto* running = new std::set<QProcess*>;
  return *running;
}

class QtPresenter : public DialogPresenter {
 public:
  DialogAnswer ShowMessageDialog(const MessageDialog& d) override {
    QMessageBox box;
    box.setTextFormat(Qt::PlainText);
    // An icon value outside these four leaves the box with no icon set.
    switch (d.Icon) {
      case DialogIcon::Note:
        box.setIcon(QMessageBox::Information);
        break;
      case DialogIcon::Caution:
        box.setIcon(QMessageBox::Warning);
        break;
      case DialogIcon::Stop:
        box.setIcon(QMessageBox::Critical);
        break;
      case DialogIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    }
    box.setWindowTitle(ToScreenText(d.Title));
    box.setText(ToDisplayLines(d.Message));
    // The informative text appears only when Explanation is not empty.
    if (!d.Explanation.empty()) box.setInformativeText(ToDisplayLines(d.Explanation));
    QPushButton* action = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* alternate = nullptr;
    if (d.ActionButton.Visible)
      action = box.addButton(ToScreenText(d.ActionButton.Caption), QMessageBox::AcceptRole);
    if (d.AlternateActionButton.Visible)
      alternate = box.addButton(ToScreenText(d.AlternateActionButton.Caption), QMessageBox::DestructiveRole);
    if (d.CancelButton.Visible) {
      cancel = box.addButton(ToScreenText(d.CancelButton.Caption), QMessageBox::RejectRole);
      box.setEscapeButton(cancel);
    }
    // Enter presses the action button when it is shown.
    if (action) box.setDefaultButton(action);
    box.exec();
    QAbstractButton* pressed = box.clickedButton();
    if (pressed && pressed == alternate) return DialogAnswer::Alternate;
    if (pressed && pressed == cancel) return DialogAnswer::Cancel;
    // Every other outcome counts as Action, including a box closed with no button pressed.
    return DialogAnswer::Action;
  }

  std::optional<std::string> GetOpenFile(const FileDialogRequest& r) override {
    QString path = QFileDialog::getOpenFileName(nullptr, ToScreenText(r.Title), ToScreenText(r.InitialFolder),
                                                filter(r));
    if (path.isEmpty()) return std::nullopt;
    return FromScreenText(path);
  }

  std::optional<std::string> GetSaveFile(const FileDialogRequest& r) override {
    QString start = ToScreenText(r.InitialFolder);
    // The suggested name is joined to the folder: folder /home/u with trip.gpx starts the picker
    // at /home/u/trip.gpx.
    if (!r.SuggestedName.empty()) start += QLatin1Char('/') + ToScreenText(r.SuggestedName);
    QString path = QFileDialog::getSaveFileName(nullptr, ToScreenText(r.Title), start, filter(r), nullptr,
                                                QFileDialog::DontConfirmOverwrite);
    if (path.isEmpty()) return std::nullopt;
    return FromScreenText(path);
  }

  std::optional<std::string> SelectFolder(const FileDialogRequest& r) override {
    QString path =
        QFileDialog::getExistingDirectory(nullptr, ToScreenText(r.Title), ToScreenText(r.InitialFolder));
    if (path.isEmpty()) return std::nullopt;
    return FromScreenText(path);
  }

  // The desktop's opener, as Qt starts it, but watched: it reports a file
  // with no application for it on its standard error alone, which the user
  // never sees. Its output goes where the program's goes.
  bool Launch(const std::string& urlOrPath, std::function<void()> failed) override {
    QString s = ToScreenText(urlOrPath);
    // A leading slash marks a local path, which becomes a file URL. Anything else is parsed as a
    // URL just as given.
    QUrl url = s.startsWith(QLatin1Char('/')) ? QUrl::fromLocalFile(s) : QUrl(s);
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    // With no xdg-open on the path, Qt's own opener is used, and failed is never called.
    if (opener.isEmpty()) return QDesktopServices::openUrl(url);
    auto* process = new QProcess;
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    process->start(opener, {QString::fromLatin1(url.toEncoded())});
    // A process that does not start is deleted at once and reported as false, without calling
    // failed.
    if (!process->waitForStarted()) {
      delete process;
      return false;
    }
    // A viewer may run inside the opener until the user closes it.
    openers().insert(process);
    // A non-zero exit or a crash calls failed once. The process is deleted on a later event-loop
    // pass, not inside its own signal.
    QObject::connect(process, &QProcess::finished, [process, failed](int code, QProcess::ExitStatus status) {
      openers().erase(process);
      process->deleteLater();
      if ((code != 0 || status != QProcess::NormalExit) && failed) failed();
    });
    return true;
  }

 private:
  static QString filter(const FileDialogRequest& r) {
    return ToScreenText(r.Filter);
  }
};

// Not owned. It stays in use until SetPresenter replaces it.
DialogPresenter* installed = nullptr;

}  // namespace

DialogPresenter& Presenter() {
  static QtPresenter qt;
  return installed ? *installed : qt;
}

void SetPresenter(DialogPresenter* presenter) { installed = presenter; }

// A message is read and answered under the standard pointer, whatever the
// work that raised it had set; that work's cursor comes back afterwards.
DialogAnswer MessageDialog::ShowModal() const {
  const MouseCursor working = ApplicationCursor();
  SetApplicationCursor(MouseCursor::Standard);
  DialogAnswer answer = Presenter().ShowMessageDialog(*this);
  SetApplicationCursor(working);
  return answer;
}

}  // namespace vesk
