#pragma once
// Events that keep the windows painted and answering the desktop while a
// long operation runs on the one thread.

class QEvent;
class QObject;

namespace vesk {

// While one lives, the user's clicks and key presses aimed at the program's
// windows are dropped, so that none acts inside the operation or after it,
// and the requests that would run the program's own handlers (closing a
// window, quitting, opening a document, by the desktop or by a shortcut
// marked with HoldDuringWaits) are held back: they are carried out once the
// event loop runs with no hold alive and no modal dialog open (so not inside
// the message that a failed transfer shows), one at a time, so that none
// runs inside a dialog that an earlier one opened; a repeated request is
// held once. With timersWait, timers wait for the event loop too. Nests.
class UserInputHold {
 public:
  explicit UserInputHold(bool timersWait = false);
  ~UserInputHold();
  UserInputHold(const UserInputHold&) = delete;
  UserInputHold& operator=(const UserInputHold&) = delete;

 private:
  class Filter;
  Filter* filter_;
};

// Marks an object (a menu item, a shortcut) whose keyboard shortcut asks to
// quit, close a window or open a document: during a wait its shortcut is held
// with those requests, not dropped with the other keys.
void HoldDuringWaits(QObject& requester);

// While a wait runs or a modal dialog is open, holds a request to open a
// document (as a wait holds the desktop's) to be carried out once the wait is
// over and the dialog has gone, and returns true; returns false when the
// request is for now.
bool HoldWhileBusy(QObject& receiver, const QEvent& request);

// Runs the queued events except timers and sockets, under a UserInputHold.
// Painting, resizing, exposing and activation are handled at once. Not
// re-entered.
void DoDisplayEvents();

}  // namespace vesk
