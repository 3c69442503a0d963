/*
 * Builds one shared about window on demand. The constructor sets the window's properties, lays out
 * the grey version label and fills it from the version numbers. The window deletes itself when
 * closed, and because the instance is held in a QPointer it then reads as null, so AboutWindow
 * builds a fresh window on its next call. Painting draws the backdrop picture at the top-left
 * corner when the picture can be read.
 */
#include "shell/about_window.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QShortcut>

#include "platform/display_events.h"
#include "platform/picture.h"
#include "records/module_state.h"
#include "shell/pictures.h"

namespace vesk {

namespace {
QPointer<AboutWindowClass> instance;
}

AboutWindowClass::AboutWindowClass() {
  setAttribute(Qt::WA_DeleteOnClose);
  // Escape closes it as its close box does, also when pressed during a
  // transfer: then once it has ended.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  HoldDuringWaits(*escape);
  connect(escape, &QShortcut::activated, this, &QWidget::close);
  Layout();
  CreateControls();
  Event_Open();
}

AboutWindowClass::~AboutWindowClass() = default;

int32_t AboutWindowClass::Left() const { return geometry().x(); }
int32_t AboutWindowClass::Top() const { return geometry().y(); }

// Moves only the named edge and keeps the size and the other coordinate. Geometry here is the
// content area, without the window frame.
void AboutWindowClass::SetLeft(int32_t left) {
  QRect r = geometry();
  r.moveLeft(left);
  setGeometry(r);
}

void AboutWindowClass::SetTop(int32_t top) {
  QRect r = geometry();
  r.moveTop(top);
  setGeometry(r);
}

void AboutWindowClass::Layout() {
  // A document window with a close box only; it cannot be resized.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  // A fixed size, so the window cannot be resized.
  setFixedSize(475, 250);
  setWindowTitle(QString());
}

void AboutWindowClass::CreateControls() { _CreateControls0(); }

void AboutWindowClass::_CreateControls0() {
  Label1 = new QLabel(this);
  Label1->setGeometry(205, 70, 240, 20);
  Label1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  Label1->setTextFormat(Qt::PlainText);
  Label1->setWordWrap(false);
  QPalette palette = Label1->palette();
  // Mid-grey text for the version line.
  palette.setColor(QPalette::WindowText, QColor(153, 153, 153));
  Label1->setPalette(palette);
  QFont font = Label1->font();
  // Thirteen Mac points: thirteen pixels.
  font.setPixelSize(13);
  font.setBold(false);
  font.setItalic(false);
  font.setUnderline(false);
  Label1->setFont(font);
  Label1->setTextInteractionFlags(Qt::NoTextInteraction);
}

void AboutWindowClass::Event_Open() {
  // The casts to unsigned make arg print each part as a plain decimal number, whatever type the
  // version constants have.
  Label1->setText(QStringLiteral("Vesk version %1.%2.%3")
                      .arg(static_cast<unsigned>(VeskVersionMajor))
                      .arg(static_cast<unsigned>(VeskVersionMinor))
                      .arg(static_cast<unsigned>(VeskVersionRevision)));
}

void AboutWindowClass::paintEvent(QPaintEvent*) {
  // The backdrop, when its picture can be read, over the window's own
  // background.
  if (Picture* backdrop = Windowbackground()) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, backdrop->Pixmap());
  }
}

AboutWindowClass& AboutWindow() {
  // A null pointer means either no window was made yet or the last one deleted itself on close.
  if (!instance) instance = new AboutWindowClass();
  return *instance;
}

bool AboutWindowExists() { return !instance.isNull(); }

// With no window, data() is null and the delete does nothing; otherwise the QPointer clears
// itself.
void DestroyAboutWindow() { delete instance.data(); }

}  // namespace vesk
