#include "platform/display_events.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <memory>
#include <utility>
#include <vector>

namespace vesk {

namespace {

class HoldBackRequests : public QObject {
 public:
  std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> HeldBack;

  bool eventFilter(QObject* receiver, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Timer:
        // A timer that did not fire comes again: timers wait for the loop.
        return true;
      case QEvent::Close:
      case QEvent::Quit:
      case QEvent::FileOpen:
        HeldBack.emplace_back(receiver, event->clone());
        event->ignore();  // a window the desktop asked to close stays open for now
        return true;
      default:
        return false;
    }
  }
};

bool running = false;

}  // namespace

void DoDisplayEvents() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || running) return;
  running = true;
  HoldBackRequests filter;
  app->installEventFilter(&filter);
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers |
                                  QEventLoop::X11ExcludeTimers);
  app->removeEventFilter(&filter);
  for (auto& [receiver, event] : filter.HeldBack)
    if (receiver) QCoreApplication::postEvent(receiver, event.release());
  running = false;
}

}  // namespace vesk
