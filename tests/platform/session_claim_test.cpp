// One copy for a user's display: the hand-over's framing and bounds, the
// private runtime folder, and a later start's paths reaching the holder.
#include "platform/session_claim.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace vesk {
namespace {

using Paths = std::vector<std::string>;
using State = HandOverReader::State;

std::string lengthBytes(uint32_t n) {
  return {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8), static_cast<char>(n)};
}

const std::string kHeaderOnly = EncodeHandOver({}).substr(0, EncodeHandOver({}).size() - 4);

TEST(HandOver, PathsComeThroughWholeOrByteByByteAndOnlyAbsoluteOnesAreTaken) {
  const Paths sent = {"/home/ann/Alps & Lakes.Vesk", "relative.Vesk", "/tmp/\xC3\xA9t\xC3\xA9.Vesk",
                      std::string("/a\0b.Vesk", 9), "/" + std::string(kHandOverMaxPathBytes - 1, 'x')};
  const Paths taken = {sent[0], sent[2], sent[4]};
  const std::string wire = EncodeHandOver(sent);

  HandOverReader whole;
  EXPECT_EQ(whole.Take(wire), State::Complete);
  EXPECT_EQ(whole.Paths(), taken);

  HandOverReader bytes;
  for (std::size_t i = 0; i + 1 < wire.size(); ++i) ASSERT_EQ(bytes.Take(wire.substr(i, 1)), State::Reading) << i;
  EXPECT_EQ(bytes.Take(wire.substr(wire.size() - 1)), State::Complete);
  EXPECT_EQ(bytes.Paths(), taken);

  HandOverReader none;
  EXPECT_EQ(none.Take(EncodeHandOver({})), State::Complete);
  EXPECT_TRUE(none.Paths().empty());
}

TEST(HandOver, AnythingElseIsRefusedWhole) {
  const std::string onePath = lengthBytes(5) + "/a.Vk";
  std::string tooMany = kHeaderOnly;
  for (std::size_t i = 0; i <= kHandOverMaxPaths; ++i) tooMany += onePath;
  std::string tooLarge = kHeaderOnly;
  while (tooLarge.size() <= kHandOverMaxBytes) tooLarge += lengthBytes(4000) + "/" + std::string(3999, 'y');
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"another program's greeting", "GET / HTTP/1.0\r\n\r\n"},
      {"a header cut short, then other bytes", kHeaderOnly.substr(0, 4) + "X"},
      {"a path longer than any", kHeaderOnly + lengthBytes(kHandOverMaxPathBytes + 1)},
      {"a length no path has", kHeaderOnly + lengthBytes(0xFFFFFFFF)},
      {"more paths than the bound", tooMany},
      {"more bytes than the bound", tooLarge},
      {"bytes after the end", EncodeHandOver({"/a.Vesk"}) + "x"},
  };
  for (const auto& c : cases) {
    HandOverReader reader;
    EXPECT_EQ(reader.Take(c.bytes), State::Refused) << c.what;
    EXPECT_EQ(reader.Take(EncodeHandOver({"/b.Vesk"})), State::Refused) << c.what;
    EXPECT_TRUE(reader.Paths().empty()) << c.what;
  }
  HandOverReader late;
  ASSERT_EQ(late.Take(EncodeHandOver({"/a.Vesk"})), State::Complete);
  EXPECT_EQ(late.Take("more"), State::Refused);
  EXPECT_TRUE(late.Paths().empty());
}

// The environment of one test, given back at its end.
class Environment {
 public:
  explicit Environment(const char* name) : name_(name) {
    if (const char* v = std::getenv(name)) old_ = v;
  }
  ~Environment() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }
  void Set(const std::string& value) { setenv(name_, value.c_str(), 1); }
  void Unset() { unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(RuntimeFolder, OnlyAFolderOfTheUsersOwnClosedToOthersIsTaken) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string root = dir.path().toStdString();
  Environment runtime("XDG_RUNTIME_DIR"), temp("TMPDIR");
  temp.Set(root);
  const std::string own = root + "/vesk-" + std::to_string(geteuid());

  const std::string good = root + "/good";
  ASSERT_EQ(mkdir(good.c_str(), 0700), 0);
  runtime.Set(good);
  EXPECT_EQ(PrivateRuntimeFolder(20), good);

  // A runtime folder others may enter, a link, a relative name or none: the
  // user's own folder in the temporary folder, made private.
  const std::string open = root + "/open", link = root + "/link";
  ASSERT_EQ(mkdir(open.c_str(), 0700), 0);
  ASSERT_EQ(chmod(open.c_str(), 0755), 0);
  ASSERT_EQ(symlink(good.c_str(), link.c_str()), 0);
  for (const std::string& value : {open, link, std::string("good")}) {
    runtime.Set(value);
    EXPECT_EQ(PrivateRuntimeFolder(20), own) << value;
  }
  runtime.Unset();
  EXPECT_EQ(PrivateRuntimeFolder(20), own);
  struct stat info {};
  ASSERT_EQ(stat(own.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  // The own folder made open by someone else is not used.
  ASSERT_EQ(chmod(own.c_str(), 0770), 0);
  EXPECT_EQ(PrivateRuntimeFolder(20), std::nullopt);
  ASSERT_EQ(rmdir(own.c_str()), 0);
  ASSERT_EQ(symlink(good.c_str(), own.c_str()), 0);
  EXPECT_EQ(PrivateRuntimeFolder(20), std::nullopt);
}

// A local socket's path takes 107 bytes: a runtime folder that leaves no room
// for the name is passed over as an unusable one is.
TEST(RuntimeFolder, AFolderTooLongForTheSocketsNameIsPassedOver) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string root = dir.path().toStdString();
  Environment runtime("XDG_RUNTIME_DIR"), temp("TMPDIR");
  temp.Set(root);
  const std::string own = root + "/vesk-" + std::to_string(geteuid());
  const std::string runtimeFolder = root + "/" + std::string(60, 'r');
  ASSERT_EQ(mkdir(runtimeFolder.c_str(), 0700), 0);
  runtime.Set(runtimeFolder);
  const std::size_t room = 107 - runtimeFolder.size() - 1;
  EXPECT_EQ(PrivateRuntimeFolder(room), runtimeFolder);
  EXPECT_EQ(PrivateRuntimeFolder(room + 1), own);
  // No room in the temporary folder either.
  EXPECT_EQ(PrivateRuntimeFolder(107 - own.size()), std::nullopt);
}

TEST(SessionClaim, ALaterStartHandsItsPathsToTheHolder) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  Environment runtime("XDG_RUNTIME_DIR");
  runtime.Set(dir.path().toStdString());
  const std::string session = "test-" + std::to_string(getpid());
  std::vector<Paths> received;
  auto take = [&received](const Paths& paths) { received.push_back(paths); };

  ASSERT_EQ(ClaimSession(session, {"/first.Vesk"}, take), SessionStart::Run);
  // A socket of a killed copy would stand here; this one is live.
  EXPECT_EQ(ClaimSession(session, {"/x/Alps.Vesk", "/y/Tour.Vesk"}, take), SessionStart::HandedOver);
  EXPECT_EQ(ClaimSession(session, {}, take), SessionStart::HandedOver);
  for (int i = 0; i < 1000 && received.size() < 2; ++i) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  EXPECT_EQ(received, (std::vector<Paths>{{"/x/Alps.Vesk", "/y/Tour.Vesk"}, {}}));

  // Given up, the session is free: the next start holds it.
  ReleaseSession();
  EXPECT_EQ(ClaimSession(session, {}, take), SessionStart::Run);
  ReleaseSession();
}

}  // namespace
}  // namespace vesk
