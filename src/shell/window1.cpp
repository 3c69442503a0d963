#include "shell/window1.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QProgressBar>
#include <QRadioButton>
#include <QTimer>
#include <QWindow>

#include "documents/preference_defaults.h"
#include "platform/canvas.h"
#include "platform/label_color.h"
#include "platform/popup_menu.h"
#include "platform/radio_button.h"
#include "platform/screen_area.h"
#include "shell/file_export.h"
#include "shell/menu_bar.h"
#include "shell/pictures.h"

namespace vesk {

namespace {

Window1Class* instance = nullptr;

// A window manager frames a new window a moment after it is shown, and on a
// busy machine a long moment; it is looked for this often and this long.
constexpr int kFrameCheckMs = 25;
constexpr int kFrameChecks = 400;

// The menu handlers of this window, in binding order.
const char* const kMenuHandlerNames[] = {"FileSaveAs", "FileExport"};

// Twelve Mac points are twelve pixels: a Mac point is a pixel at 72 dpi.
void useTwelvePoints(QWidget& control) {
  QFont font = control.font();
  font.setPixelSize(12);
  control.setFont(font);
}

// A caption that does not fit its rectangle in this system's font at twelve
// points is set smaller until it does, as the narrower Mac font fits it.
void useTwelvePointCaption(QLabel& label) {
  useTwelvePoints(label);
  QFont font = label.font();
  while (font.pixelSize() > 9 && QFontMetrics(font).horizontalAdvance(label.text()) > label.width())
    font.setPixelSize(font.pixelSize() - 1);
  label.setFont(font);
}

QLabel* makeLabel(QWidget* parent, const char* text, QRect rect, Qt::Alignment alignment) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setGeometry(rect);
  label->setAlignment(alignment | Qt::AlignVCenter);
  label->setWordWrap(false);
  label->setTextInteractionFlags(Qt::NoTextInteraction);
  label->setTextFormat(Qt::PlainText);
  label->setAutoFillBackground(true);
  SetTextColor(*label, QColor(0, 0, 0));
  return label;
}

QComboBox* makePopupMenu(QWidget* parent, QRect rect) {
  auto* menu = new QComboBox(parent);
  useTwelvePoints(*menu);
  menu->setGeometry(rect);
  menu->setFocusPolicy(Qt::StrongFocus);
  return menu;
}

RadioButton* makeRadioButton(QWidget* parent, const char* caption, QRect rect) {
  auto* button = new RadioButton(QString::fromUtf8(caption), parent);
  button->setGeometry(rect);
  button->setFocusPolicy(Qt::StrongFocus);
  return button;
}

}  // namespace

Window1Class::Window1Class() {
  setAttribute(Qt::WA_DeleteOnClose);
  Layout();
  CreateControls();
  AddMenuHandlers();
  layout()->activate();
  setMinimumSize(kWindowWidth, kWindowHeight + menuBarHeight());
  setMaximumSize(kWindowMaximumWidth, kWindowHeight + menuBarHeight());
}

Window1Class::~Window1Class() {
  if (MenuBar1Exists()) {
    for (const char* name : kMenuHandlerNames) MenuBar1().RemoveMenuHandler(name);
    // The bar belongs to the application and outlives the window.
    MenuBar1().removeEventFilter(this);
    if (menuWidget() == &MenuBar1()) MenuBar1().setParent(nullptr);
  }
  if (instance == this) instance = nullptr;
}

void Window1Class::Layout() {
  setMenuBar(&MenuBar1());
  MenuBar1().show();
  MenuBar1().installEventFilter(this);
  auto* content = new QWidget(this);
  content->setObjectName(QStringLiteral("Window1Content"));
  setCentralWidget(content);
  // The content has a fixed height and a range of widths; the window around
  // it follows, menu bar included.
  content->setMinimumSize(kWindowWidth, kWindowHeight);
  content->setMaximumSize(kWindowMaximumWidth, kWindowHeight);
  content->installEventFilter(this);
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                 Qt::WindowCloseButtonHint);
  setWindowTitle(QString());
  resize(kWindowWidth, kWindowHeight + menuBarHeight());
}

void Window1Class::CreateControls() { _CreateControls0(); }

void Window1Class::_CreateControls0() {
  QWidget* content = centralWidget();

  GroupBox1 = new QGroupBox(content);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  GroupBox1->setGeometry(20, 256, 340, 36);

  // Inside the group box, which places it relative to itself.
  Label5 = makeLabel(GroupBox1, "", QRect(28 - 20, 264 - 256, 324, 20), Qt::AlignHCenter);
  Label5->setObjectName(QStringLiteral("Label5"));

  Label1 = makeLabel(content, "GPS Port", QRect(48, 14, 65, 20), Qt::AlignRight);
  Label1->setObjectName(QStringLiteral("Label1"));
  useTwelvePointCaption(*Label1);

  PopupMenu1 = makePopupMenu(content, QRect(125, 14, 235, 20));
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));

  RadioButton1 = makeRadioButton(content, "Waypoint", QRect(20, 47, 100, 20));
  RadioButton1->setObjectName(QStringLiteral("RadioButton1"));

  PopupMenu2 = makePopupMenu(content, QRect(125, 47, 235, 20));
  PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));

  RadioButton2 = makeRadioButton(content, "Route", QRect(20, 80, 100, 20));
  RadioButton2->setObjectName(QStringLiteral("RadioButton2"));

  PopupMenu3 = makePopupMenu(content, QRect(125, 80, 235, 20));
  PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));

  RadioButton3 = makeRadioButton(content, "All waypoints && routes", QRect(20, 112, 285, 20));
  RadioButton3->setObjectName(QStringLiteral("RadioButton3"));
  RadioButton3->setChecked(true);

  Serial1.Baud = 9600;
  Serial1.Bits = 8;
  Serial1.Stop = 1;
  Serial1.XON = false;
  Serial1.CTS = false;
  Serial1.DTR = false;
  Serial1.DataAvailable = [this] { Serial1_DataAvailable(); };

  Canvas1 = new Canvas(content);
  Canvas1->setObjectName(QStringLiteral("Canvas1"));
  Canvas1->SetBackdrop(Buttongreenup());
  Canvas1->setGeometry(178, 144, 54, 54);
  Canvas1->MouseDown = [this](int x, int y) { return Canvas1_MouseDown(x, y); };
  Canvas1->MouseUp = [this](int x, int y) { Canvas1_MouseUp(x, y); };

  Label2 = makeLabel(content, "Send to GPS", QRect(170, 200, 70, 20), Qt::AlignLeft);
  Label2->setObjectName(QStringLiteral("Label2"));
  useTwelvePointCaption(*Label2);

  Canvas2 = new Canvas(content);
  Canvas2->setObjectName(QStringLiteral("Canvas2"));
  Canvas2->SetBackdrop(Buttonblueup());
  Canvas2->setGeometry(283, 144, 54, 54);
  Canvas2->MouseDown = [this](int x, int y) { return Canvas2_MouseDown(x, y); };
  Canvas2->MouseUp = [this](int x, int y) { Canvas2_MouseUp(x, y); };

  Label3 = makeLabel(content, "Receive from GPS", QRect(260, 200, 100, 20), Qt::AlignLeft);
  Label3->setObjectName(QStringLiteral("Label3"));
  useTwelvePointCaption(*Label3);

  Label4 = makeLabel(content, "", QRect(39, 223, 80, 20), Qt::AlignRight);
  Label4->setObjectName(QStringLiteral("Label4"));

  ProgressBar1 = new QProgressBar(content);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->setGeometry(124, 225, 235, 20);
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  ProgressBar1->setTextVisible(false);
  ProgressBar1->setFocusPolicy(Qt::NoFocus);
  ProgressBar1->hide();

  // The menus' change handlers run for the user's choice (by mouse or key)
  // only: rows filled in or chosen by code run none of them, the callers set
  // the status line themselves. A record-kind button's action runs also when
  // code switches it on, so that the Send button and the status line follow
  // an opened document at once.
  UseRowTagModel(*PopupMenu2);
  UseRowTagModel(*PopupMenu3);
  connect(PopupMenu1, &QComboBox::activated, this, [this] { PopupMenu1_Change(); });
  connect(PopupMenu2, &QComboBox::activated, this, [this] { PopupMenu2_Change(); });
  connect(PopupMenu3, &QComboBox::activated, this, [this] { PopupMenu3_Change(); });
  static_cast<RadioButton*>(RadioButton1)->Action = [this] { RadioButton1_Action(); };
  static_cast<RadioButton*>(RadioButton2)->Action = [this] { RadioButton2_Action(); };
  static_cast<RadioButton*>(RadioButton3)->Action = [this] { RadioButton3_Action(); };
  Label5->installEventFilter(this);

  // The picture buttons come right after the port menu: choose the port, then Receive.
  setTabOrder(PopupMenu1, Canvas1);
  setTabOrder(Canvas1, Canvas2);
  setTabOrder(Canvas2, RadioButton1);
  setTabOrder(RadioButton1, PopupMenu2);
  setTabOrder(PopupMenu2, RadioButton2);
  setTabOrder(RadioButton2, PopupMenu3);
  setTabOrder(PopupMenu3, RadioButton3);
}

void Window1Class::AddMenuHandlers() {
  const std::pair<const char*, MenuHandler> table[] = {
      {kMenuHandlerNames[0], [this](int32_t) { return _FileSaveAs_Action(); }},
      {kMenuHandlerNames[1], [](int32_t) { return Window1_FileExport_Action(); }},
  };
  for (const auto& [name, handler] : table) MenuBar1().AddMenuHandler(name, handler);
}

bool Window1Class::eventFilter(QObject* watched, QEvent* event) {
  if (watched == centralWidget() && event->type() == QEvent::Resize) followWidth(centralWidget()->width());
  // The menu bar keeps the keyboard focus after a menu was used from the
  // keyboard, and takes every Escape while it has it. An Escape that finds
  // none of its menus lit or open is the window's, wherever the focus is.
  if (watched == menuWidget() && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && !MenuBar1().activeAction())
    Event_KeyDown(Qt::Key_Escape);
  if (watched == Label5 && event->type() == QEvent::MouseButtonPress) {
    QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
    if (Label5_MouseDown(at.x(), at.y())) return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

// The group box with the status line, the three menus and the progress bar
// are tied to both side edges; everything else keeps its place and size.
void Window1Class::followWidth(int32_t width) {
  int32_t extra = width - kWindowWidth;
  GroupBox1->resize(340 + extra, GroupBox1->height());
  Label5->resize(324 + extra, Label5->height());
  for (QComboBox* menu : {PopupMenu1, PopupMenu2, PopupMenu3}) menu->resize(235 + extra, menu->height());
  ProgressBar1->resize(235 + extra, ProgressBar1->height());
}

int32_t Window1Class::menuBarHeight() const {
  auto* bar = qobject_cast<QMenuBar*>(menuWidget());
  if (!bar || bar->isHidden() || bar->isNativeMenuBar()) return 0;
  return bar->heightForWidth(width()) > 0 ? bar->heightForWidth(width()) : bar->sizeHint().height();
}

int32_t Window1Class::Left() const { return geometry().x(); }
int32_t Window1Class::Top() const { return geometry().y() + menuBarHeight(); }
int32_t Window1Class::Width() const { return geometry().width(); }
int32_t Window1Class::Height() const { return geometry().height() - menuBarHeight(); }

void Window1Class::placeContent(int32_t left, int32_t top, int32_t width, int32_t height) {
  int32_t bar = menuBarHeight();
  setGeometry(left, top - bar, width, height + bar);
}

void Window1Class::KeepFrameOnScreen() {
  frameChecksLeft_ = kFrameChecks;
  checkFrame();
}

void Window1Class::checkFrame() {
  QWindow* handle = windowHandle();
  QMargins margins = handle ? handle->frameMargins() : QMargins();
  if (margins.isNull()) {
    // Not framed yet, or never (no window manager, or one without frames).
    if (frameChecksLeft_-- > 0) QTimer::singleShot(kFrameCheckMs, this, &Window1Class::checkFrame);
    return;
  }
  frameChecksLeft_ = 0;
  QRect frame = geometry().marginsAdded(margins);
  Offset shift = ShiftIntoArea({frame.x(), frame.y(), frame.width(), frame.height()}, AvailableScreenArea());
  if (shift == Offset{}) return;
  placeContent(Left() + shift.X, Top() + shift.Y, Width(), Height());
}

void Window1Class::SetLeft(int32_t left) { placeContent(left, Top(), Width(), Height()); }
void Window1Class::SetTop(int32_t top) { placeContent(Left(), top, Width(), Height()); }
void Window1Class::SetWidth(int32_t width) { placeContent(Left(), Top(), width, Height()); }
void Window1Class::SetHeight(int32_t height) { placeContent(Left(), Top(), Width(), height); }

Window1Class& Window1() {
  if (!instance) instance = new Window1Class();
  return *instance;
}

bool Window1Exists() { return instance != nullptr; }

void DestroyWindow1() { delete instance; }

}  // namespace vesk
