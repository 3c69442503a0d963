#include "platform/display_events.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFileOpenEvent>
#include <QMetaObject>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <memory>
#include <utility>
#include <vector>

namespace vesk {

namespace {

// Events that carry what the user does with mouse, keys, pen or touch. Qt's
// own exclusion of user input only leaves them queued for later, which would
// replay a click on Receive as a second download.
bool isUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::NativeGesture:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      return true;
    default:
      return false;
  }
}

constexpr char kHeldRequest[] = "vesk_held_request";

// The requests held by the waits, in the order they came. They are carried
// out once the program waits for the user again: after the last wait of a
// command and after any dialog that the command shows when its wait is over
// (a failed transfer's message), not inside it.
std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> heldRequests;
int holdsAlive = 0;
bool releaseQueued = false;
QPointer<QWidget> watchedDialog;

void releaseHeldRequests();

void queueRelease() {
  QCoreApplication* app = QCoreApplication::instance();
  if (releaseQueued || heldRequests.empty() || !app) return;
  releaseQueued = true;
  QMetaObject::invokeMethod(
      app,
      [] {
        releaseQueued = false;
        releaseHeldRequests();
      },
      Qt::QueuedConnection);
}

// Asks for the release again once the dialog has gone.
class DialogWatch : public QObject {
 public:
  explicit DialogWatch(QWidget& dialog) : QObject(QCoreApplication::instance()) {
    dialog.installEventFilter(this);
    connect(&dialog, &QObject::destroyed, this, &DialogWatch::gone);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Hide) gone();
    return false;
  }

 private:
  void gone() {
    if (std::exchange(done_, true)) return;
    watchedDialog = nullptr;
    deleteLater();
    queueRelease();
  }
  bool done_ = false;
};

void releaseHeldRequests() {
  if (holdsAlive > 0) return;  // the hold's end asks again
  QWidget* dialog = qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::activeModalWidget()
                                                                               : nullptr;
  if (dialog) {
    if (watchedDialog != dialog) {
      watchedDialog = dialog;
      new DialogWatch(*dialog);
    }
    return;
  }
  // One at a time: the next release then sees a dialog that this request
  // opens (a save question) and waits for it, instead of running inside it.
  while (!heldRequests.empty()) {
    auto [receiver, event] = std::move(heldRequests.front());
    heldRequests.erase(heldRequests.begin());
    if (!receiver) continue;
    QCoreApplication::postEvent(receiver, event.release());
    break;
  }
  queueRelease();
}

// A second press of Ctrl+Q or click on the close box adds nothing to the one
// already waiting; a request to open another file does.
bool sameRequest(const QEvent& held, const QEvent& event) {
  if (held.type() != event.type()) return false;
  if (event.type() != QEvent::FileOpen) return true;
  return static_cast<const QFileOpenEvent&>(held).url() == static_cast<const QFileOpenEvent&>(event).url();
}

void holdRequest(QObject* receiver, const QEvent& event) {
  for (const auto& [heldReceiver, heldEvent] : heldRequests)
    if (heldReceiver == receiver && sameRequest(*heldEvent, event)) return;
  heldRequests.emplace_back(receiver, event.clone());
}

}  // namespace

void HoldDuringWaits(QObject& requester) { requester.setProperty(kHeldRequest, true); }

bool HoldWhileBusy(QObject& receiver, const QEvent& request) {
  const bool dialogOpen =
      qobject_cast<QApplication*>(QCoreApplication::instance()) && QApplication::activeModalWidget();
  if (holdsAlive == 0 && !dialogOpen) return false;
  holdRequest(&receiver, request);
  queueRelease();
  return true;
}

class UserInputHold::Filter : public QObject {
 public:
  explicit Filter(bool timersWait) : timersWait_(timersWait) {}

  bool eventFilter(QObject* receiver, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Timer:
        // A timer that did not fire comes again: timers wait for the loop.
        return timersWait_;
      case QEvent::Close:
      case QEvent::Quit:
      case QEvent::FileOpen:
        holdRequest(receiver, *event);
        event->ignore();  // a window the desktop asked to close stays open for now
        return true;
      case QEvent::ShortcutOverride:
        // Keys are matched against the shortcuts: a match comes as a Shortcut
        // event, held or dropped below; keys that match none come as a key
        // press and are dropped.
        return false;
      case QEvent::Shortcut:
        if (receiver->property(kHeldRequest).toBool()) holdRequest(receiver, *event);
        return true;
      default:
        if (!isUserInput(event->type())) return false;
        event->accept();  // taken, so that no parent gets it either
        return true;
    }
  }

 private:
  bool timersWait_;
};

UserInputHold::UserInputHold(bool timersWait) : filter_(new Filter(timersWait)) {
  ++holdsAlive;
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(filter_);
}

UserInputHold::~UserInputHold() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(filter_);
  delete filter_;
  if (--holdsAlive == 0) queueRelease();
}

namespace {
bool running = false;
}  // namespace

void DoDisplayEvents() {
  if (!QCoreApplication::instance() || running) return;
  running = true;
  {
    UserInputHold hold(true);
    QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers);
  }
  running = false;
}

}  // namespace vesk
