#pragma once
// The debug window: the diagnostics report in a two-column list, saved as a
// text file in the document folder.
#include <QDateTime>
#include <QDialog>
#include <functional>

class QPushButton;

namespace vesk {

class ListBox;

class DebugWindowClass : public QDialog {
  Q_OBJECT

 public:
  DebugWindowClass();
  ~DebugWindowClass() override;

  ListBox* ListBox1 = nullptr;
  QPushButton* PushButton2 = nullptr;  // Save
  QPushButton* PushButton1 = nullptr;  // Close

  void Layout();
  void CreateControls();
  void _CreateControls0();

  void PushButton2_Action();
  void PushButton1_Action();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  bool closing_ = false;
};

// The debug window, created when none is open.
DebugWindowClass& DebugWindow();
bool DebugWindowExists();
// Closes and destroys the debug window when one is open.
void DestroyDebugWindow();

// The report file's name for a moment: "Vesk Debug yyyyMMdd HHmmss".
std::string Debug_Report_Name(const QDateTime& moment);

// Test seam: the clock that Save asks for the current date and time; an empty
// function restores the real one.
void SetDebugReportClockForTesting(std::function<QDateTime()> clock);

}  // namespace vesk
