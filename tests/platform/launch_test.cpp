#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/dialogs.h"

namespace vesk {
namespace {

// The desktop's opener on the PATH replaced, for the life of the object, by
// a script that notes what it was handed and ends with the status given.
class StandInOpener {
 public:
  explicit StandInOpener(int status) : oldPath_(std::getenv("PATH")) {
    const std::string bin = Folder() + "/bin";
    std::filesystem::create_directories(bin);
    std::ofstream(bin + "/xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$1\" >>\"" << Handed() << "\"\nexit "
                                     << status << "\n";
    std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
    setenv("PATH", (bin + ":" + oldPath_).c_str(), 1);
  }
  ~StandInOpener() { setenv("PATH", oldPath_.c_str(), 1); }

  std::string Folder() const { return dir_.path().toStdString(); }
  std::string Handed() const { return Folder() + "/handed"; }
  std::string HandedText() const {
    std::ifstream in(Handed());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  QTemporaryDir dir_;
  std::string oldPath_;
};

// The real presenter hands a file to the desktop's opener as a file URL. When
// the opener fails, as it does when no application opens the file, the caller
// hears of it once.
TEST(Launch, AnOpenerThatFailsIsReported) {
  StandInOpener opener(3);
  const std::string manual = opener.Folder() + "/User Manual.pdf";
  std::ofstream(manual) << "%PDF-1.4";
  SetPresenter(nullptr);
  int failures = 0;
  ASSERT_TRUE(Presenter().Launch(manual, [&] { ++failures; }));
  // The wait is for the opener's end; the deadline only keeps a broken run from hanging.
  QDeadlineTimer deadline(60000);
  while (failures == 0 && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  EXPECT_EQ(failures, 1);
  std::string url = "file://" + opener.Folder() + "/User%20Manual.pdf\n";
  EXPECT_EQ(opener.HandedText(), url);
}

}  // namespace
}  // namespace vesk
