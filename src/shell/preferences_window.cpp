/*
 * Builds the fixed-size Preferences window and keeps it in step with the shared preference
 * globals. Event_Open copies the globals into the controls with loading_ set, so the change
 * handlers ignore those programmatic changes. Afterwards each control handler writes its global
 * and sets PreferenceChangeFlag; format and unit changes also refresh the main window's status
 * line. Closing saves the preferences only when something changed, and because the window deletes
 * itself on close, the accessor then builds and loads a fresh one.
 */
#include "shell/preferences_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSlider>
#include <algorithm>

#include "documents/folder_text.h"
#include "documents/preference_defaults.h"
#include "documents/preference_file.h"
#include "documents/preference_state.h"
#include "documents/status_line.h"
#include "platform/dialogs.h"
#include "platform/display_events.h"
#include "platform/label_color.h"
#include "platform/number_format.h"
#include "platform/text.h"
#include "shell/shell_state.h"
#include "shell/window1.h"

namespace vesk {
namespace {

// Cleared by the destructor, which runs on close because of WA_DeleteOnClose.
PreferencesWindowClass* instance = nullptr;

// Stored names, in the same order as the popup rows, so a row index maps to a name and back.
const char* const kPositionFormats[] = {"Degrees", "Minutes", "Seconds"};
const char* const kUnits[] = {"Metric", "Nautical", "Statute"};

void setPixelSize(QWidget& control, int pixels) {
  QFont font = control.font();
  font.setPixelSize(pixels);
  control.setFont(font);
}

template <typename L>
L* makeLabel(QWidget* parent, const char* text, QRect rect, Qt::Alignment alignment, int pixels) {
  auto* label = new L(QString::fromUtf8(text), parent);
  label->setGeometry(rect);
  label->setAlignment(alignment | Qt::AlignVCenter);
  label->setTextFormat(Qt::PlainText);
  label->setAutoFillBackground(true);
  label->setFocusPolicy(Qt::NoFocus);
  SetTextColor(*label, QColor(0, 0, 0));
  setPixelSize(*label, pixels);
  return label;
}

// Starts on row 0; Event_Open then moves it to the stored preference.
QComboBox* makePopupMenu(QWidget* parent, QRect rect, std::initializer_list<const char*> rows) {
  auto* menu = new QComboBox(parent);
  menu->setGeometry(rect);
  for (const char* row : rows) menu->addItem(QString::fromUtf8(row));
  menu->setCurrentIndex(0);
  menu->setFocusPolicy(Qt::StrongFocus);
  return menu;
}

// Row index of value among names; -1 when it is none of them.
template <std::size_t N>
int rowOf(const std::string& value, const char* const (&names)[N]) {
  // Linear search; for example "Minutes" in kPositionFormats gives 1, and an unknown name gives
  // -1.
  for (std::size_t i = 0; i < N; ++i)
    if (value == names[i]) return static_cast<int>(i);
  return -1;
}

}  // namespace

void PressLabel::mousePressEvent(QMouseEvent* event) {
  // Only the left button reaches MouseDown; the base handler runs in every case.
  if (MouseDown && event->button() == Qt::LeftButton) {
    QPoint at = event->position().toPoint();
    MouseDown(at.x(), at.y());
  }
  QLabel::mousePressEvent(event);
}

PreferencesWindowClass::PreferencesWindowClass() {
  // Closing deletes the window, so every opening after a close starts again from the stored
  // preferences.
  setAttribute(Qt::WA_DeleteOnClose);
  Layout();
  CreateControls();
}

PreferencesWindowClass::~PreferencesWindowClass() {
  if (instance == this) instance = nullptr;
}

void PreferencesWindowClass::Layout() {
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
  setWindowTitle(QStringLiteral("Preferences"));
  // Fixed size, because the controls are placed at absolute positions inside it.
  setFixedSize(405, 148);
  // Escape and Ctrl+W close the window as its close box does, also when
  // pressed during a transfer: then once it has ended.
  for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
    auto* shortcut = new QShortcut(keys, this);
    HoldDuringWaits(*shortcut);
    connect(shortcut, &QShortcut::activated, this, &QWidget::close);
  }
}

void PreferencesWindowClass::CreateControls() { _CreateControls0(); }

void PreferencesWindowClass::_CreateControls0() {
  Label5 = makeLabel<QLabel>(this, "888", {122, 108, 25, 20}, Qt::AlignRight, 12);

  BevelButton1 = new QPushButton(QStringLiteral("Folder"), this);
  BevelButton1->setGeometry(50, 76, 60, 20);
  setPixelSize(*BevelButton1, 12);
  BevelButton1->setFocusPolicy(Qt::StrongFocus);
  connect(BevelButton1, &QPushButton::clicked, this, [this] { BevelButton1_Action(); });

  Label6 = makeLabel<PressLabel>(this, "-", {159, 108, 16, 16}, Qt::AlignHCenter, 16);
  Label6->MouseDown = [this](int32_t x, int32_t y) { return Label6_MouseDown(x, y); };

  Slider1 = new QSlider(Qt::Horizontal, this);
  Slider1->setGeometry(179, 112, 186, 16);
  // The same constants bound both dragging and the "-" and "+" steps.
  Slider1->setRange(kWaitTimeMinimum, kWaitTimeMaximum);
  Slider1->setValue(0);
  // The keys move it as "-" and "+" do, and ten at a time by the page.
  Slider1->setSingleStep(1);
  Slider1->setPageStep(10);
  Slider1->setTracking(true);
  Slider1->setTickPosition(QSlider::NoTicks);
  Slider1->setFocusPolicy(Qt::StrongFocus);
  // Also fires on setValue, hence the loading_ guard in Slider1_ValueChanged.
  connect(Slider1, &QSlider::valueChanged, this, [this] { Slider1_ValueChanged(); });

  Label7 = makeLabel<PressLabel>(this, "+", {369, 108, 16, 16}, Qt::AlignHCenter, 16);
  Label7->MouseDown = [this](int32_t x, int32_t y) { return Label7_MouseDown(x, y); };

  Label4 = makeLabel<QLabel>(this, "Wait time", {20, 108, 90, 20}, Qt::AlignRight, 12);
  Label2 = makeLabel<QLabel>(this, "Distance units", {20, 46, 90, 20}, Qt::AlignRight, 12);
  Label3 = makeLabel<QLabel>(this, "Untitled", {122, 76, 263, 20}, Qt::AlignLeft, 12);
  Label1 = makeLabel<QLabel>(this, "Position format", {20, 14, 90, 20}, Qt::AlignRight, 12);

  CheckBox1 = new QCheckBox(QStringLiteral("+/-"), this);
  CheckBox1->setGeometry(300, 13, 54, 20);
  CheckBox1->setChecked(false);
  CheckBox1->setFocusPolicy(Qt::StrongFocus);
  // toggled, not clicked: the value counts however it was changed.
  connect(CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1_Action(); });

  PopupMenu1 = makePopupMenu(this, {122, 12, 166, 20}, {"ddd.ddddd\u00b0", "ddd\u00b0mm.mmm'", "ddd\u00b0mm'ss.s\""});
  connect(PopupMenu1, &QComboBox::currentIndexChanged, this, [this] { PopupMenu1_Change(); });
  PopupMenu2 = makePopupMenu(this, {122, 44, 166, 20}, {"Kilometers", "Nautical miles", "U.S. miles"});
  connect(PopupMenu2, &QComboBox::currentIndexChanged, this, [this] { PopupMenu2_Change(); });

  // The labels take no focus, so the tab cycle consists of these five controls.
  setTabOrder(BevelButton1, Slider1);
  setTabOrder(Slider1, CheckBox1);
  setTabOrder(CheckBox1, PopupMenu1);
  setTabOrder(PopupMenu1, PopupMenu2);
}

// loading_ stays set for the whole copy: each setCurrentIndex, setChecked and setValue fires a
// handler that must not mark a change or write a global back.
void PreferencesWindowClass::Event_Open() {
  loading_ = true;
  PreferenceChangeFlag = false;
  // An unrecognized stored name leaves the popup on row 0 without changing the preference.
  if (int row = rowOf(PreferencePositionFormat, kPositionFormats); row >= 0) PopupMenu1->setCurrentIndex(row);
  CheckBox1->setChecked(PreferencePlusMinus);
  if (int row = rowOf(PreferenceUnits, kUnits); row >= 0) PopupMenu2->setCurrentIndex(row);
  Label3->setText(Format_Folder_Text(PreferenceDocumentFolder));
  Slider1->setValue(PreferenceWaitTime);
  showWaitTime();
  loading_ = false;
}

void PreferencesWindowClass::showWaitTime() {
  Label5->setText(QString::fromStdString(Str(PreferenceWaitTime)));
}

// The status line follows a change only where it shows what the change affects.
void PreferencesWindowClass::refreshStatusLine(bool route) {
  Window1Class& main = Window1();
  // Position settings refer to waypoints and units to routes; for example changing units while the
  // route radio button is on and routes exist sets the status to Distance.
  QRadioButton* kind = route ? main.RadioButton2 : main.RadioButton1;
  QComboBox* menu = route ? main.PopupMenu3 : main.PopupMenu2;
  if (kind->isChecked() && menu->count() > 0) {
    Set_StatusText(route ? "Distance" : "Position");
    main.Label5->setText(ToScreenText(StatusText));
  }
}

void PreferencesWindowClass::PopupMenu1_Change() {
  if (loading_) return;
  // Row -1, as for an empty popup, leaves the stored name unchanged.
  if (int row = PopupMenu1->currentIndex(); row >= 0 && row < 3) PreferencePositionFormat = kPositionFormats[row];
  PreferenceChangeFlag = true;
  refreshStatusLine(false);
}

void PreferencesWindowClass::CheckBox1_Action() {
  if (loading_) return;
  PreferencePlusMinus = CheckBox1->isChecked();
  PreferenceChangeFlag = true;
  refreshStatusLine(false);
}

void PreferencesWindowClass::PopupMenu2_Change() {
  if (loading_) return;
  if (int row = PopupMenu2->currentIndex(); row >= 0 && row < 3) PreferenceUnits = kUnits[row];
  PreferenceChangeFlag = true;
  refreshStatusLine(true);
}

void PreferencesWindowClass::BevelButton1_Action() {
  FileDialogRequest request;
  request.InitialFolder = PreferenceDocumentFolder;
  // A cancelled dialog changes nothing and sets no flag.
  std::optional<std::string> folder = Presenter().SelectFolder(request);
  if (!folder) return;
  // Folder paths end with "/".
  PreferenceDocumentFolder = folder->empty() || folder->back() != '/' ? *folder + "/" : *folder;
  PreferenceChangeFlag = true;
  Label3->setText(Format_Folder_Text(PreferenceDocumentFolder));
}

void PreferencesWindowClass::Slider1_ValueChanged() {
  if (loading_) return;
  PreferenceWaitTime = Slider1->value();
  showWaitTime();
  PreferenceChangeFlag = true;
}

void PreferencesWindowClass::stepWaitTime(int32_t step) {
  // Steps past either end of the range do nothing; for example "+" at kWaitTimeMaximum leaves the
  // value and the flag alone.
  int32_t value = Slider1->value() + step;
  if (value < kWaitTimeMinimum || value > kWaitTimeMaximum) return;
  loading_ = true;  // one change, made here
  Slider1->setValue(value);
  loading_ = false;
  // Read back from the slider, then written once here while the slider's own handler was muted.
  PreferenceWaitTime = Slider1->value();
  showWaitTime();
  PreferenceChangeFlag = true;
}

bool PreferencesWindowClass::Label6_MouseDown(int32_t, int32_t) {
  stepWaitTime(-1);
  return false;
}

bool PreferencesWindowClass::Label7_MouseDown(int32_t, int32_t) {
  stepWaitTime(+1);
  return false;
}

void PreferencesWindowClass::Event_Moved() {
  QRect frame = geometry();
  PreferencesWindowLeft = std::max(0, frame.left());
  PreferencesWindowTop = frame.top();
}

// Open Recent is disabled while this window is in front, after the automatic enabling has run.
void PreferencesWindowClass::Event_EnableMenuItems() { FileOpenRecent().setEnabled(false); }

void PreferencesWindowClass::Event_Close() {
  // Writes only when a control handler or the folder button set the flag during this opening.
  if (PreferenceChangeFlag) Save_Preferences();
}

void PreferencesWindowClass::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  // Moves made before the window is shown do not overwrite the saved position.
  if (isVisible()) Event_Moved();
}

void PreferencesWindowClass::closeEvent(QCloseEvent* event) {
  // Saving runs before the base close handling; WA_DeleteOnClose then deletes the window.
  Event_Close();
  QWidget::closeEvent(event);
}

PreferencesWindowClass& PreferencesWindow() {
  // A new window is loaded once, here; a window that already exists keeps its control values.
  if (!instance) {
    instance = new PreferencesWindowClass;
    instance->Event_Open();
  }
  return *instance;
}

bool PreferencesWindowExists() { return instance != nullptr; }

// With no window this deletes nothing; otherwise the destructor clears instance.
void DestroyPreferencesWindow() { delete instance; }

}  // namespace vesk
