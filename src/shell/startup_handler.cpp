/*
 * Runs the application's start-up and close handlers: Event_Open quits on an older system, records
 * the program's version, takes its memory block, reads preferences, counts ports, builds the
 * tables, then places and shows the main window; Event_Close writes the preferences.
 */
#include <QVersionNumber>
#include <new>

#include "device/link_state.h"
#include "device/protocol_table.h"
#include "documents/preference_file.h"
#include "documents/preference_state.h"
#include "platform/screen_area.h"
#include "platform/serial.h"
#include "platform/system_check.h"
#include "records/default_records.h"
#include "records/module_state.h"
#include "records/show_message.h"
#include "shell/app.h"
#include "shell/shell_state.h"
#include "shell/window1.h"

namespace vesk {

void AppClass::Event_Open() {
  if (SystemVersion() < kMinimumSystemVersion) {
    Show_Message("Vesk requires Mac OS X 10.6.8 or later and cannot run under earlier operating systems.");
    quitEarly(0);
    return;
  }

  QVersionNumber version = QVersionNumber::fromString(applicationVersion());
  // Each part keeps only its low eight bits, so a part of 300 would be stored as 44.
  VeskVersionMajor = static_cast<uint8_t>(version.majorVersion() & 0xFF);
  VeskVersionMinor = static_cast<uint8_t>(version.minorVersion() & 0xFF);
  VeskVersionRevision = static_cast<uint8_t>(version.microVersion() & 0xFF);

  try {
    M = std::make_unique<MemoryBlock>(4);
  } catch (const std::bad_alloc&) {
    Show_Message("Vesk was unable to obtain enough memory.");
    quitEarly(0);
    return;
  }

  CR = std::string(1, '\r');
  LF = std::string(1, '\n');
  TraceFlag = false;

  // Centres a width of 380 on the available area: a width of 1280 gives (1280 - 380) / 2 = 450.
  PreferencesWindowLeft = (AvailableScreenArea().Width - 380) / 2;
  PreferencesWindowTop = 90;

  StatusText.clear();
  Get_Preferences();
  PortCount = SerialPortCount();
  Initialize_ProtocolTable();
  Initialize_TemplateTable();

  // Placing may run the window's move and resize handlers, which store into
  // the same preferences: take all four first.
  int32_t top = PreferenceTop;
  int32_t left = PreferenceLeft;
  int32_t height = PreferenceHeight;
  int32_t width = PreferenceWidth;
  Window1Class& window = Window1();
  window.SetTop(top);
  window.SetLeft(left);
  window.SetHeight(height);
  window.SetWidth(width);
  window.show();
  // Called after show, so that the frame the window manager adds can be found and kept on screen.
  window.KeepFrameOnScreen();
}

void AppClass::Event_Close() { Save_Preferences(); }

}  // namespace vesk
