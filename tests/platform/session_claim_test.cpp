// One copy for a user's display: the hand-over's framing, bounds and parts,
// the private runtime folder, and a later start's paths reaching the holder,
// told only of what the holder took.
#include "platform/session_claim.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <utility>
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

// Each part is one hand-over the running copy takes whole; together they
// hold every path it can take, in order, in as few parts as the bounds allow.
TEST(HandOver, PathsBeyondOneHandOverGoInPartsWithinItsBounds) {
  auto paths = [](std::size_t count, std::size_t bytes) {
    Paths out;
    for (std::size_t i = 0; i < count; ++i) {
      std::string path = "/" + std::to_string(i) + "-";
      path.resize(bytes, 'p');
      out.push_back(path);
    }
    return out;
  };
  Paths mixed = paths(600, 40);
  for (std::size_t i = 0; i < mixed.size(); i += 7) mixed[i].resize(kHandOverMaxPathBytes, 'q');
  Paths unsendable = {"/a.Vesk", "", "/" + std::string(kHandOverMaxPathBytes, 'x'), "/b.Vesk"};
  const struct {
    const char* what;
    Paths sent;
    Paths taken;
    std::size_t parts;
  } cases[] = {
      {"none: one empty hand-over", {}, {}, 1},
      {"as many as one takes", paths(kHandOverMaxPaths, 40), paths(kHandOverMaxPaths, 40), 1},
      {"a thousand short ones", paths(1000, 40), paths(1000, 40), 4},
      {"three hundred of the longest", paths(300, kHandOverMaxPathBytes), paths(300, kHandOverMaxPathBytes),
       5},
      {"long and short ones", mixed, mixed, 0},
      {"an empty path and one too long are left out", unsendable, {"/a.Vesk", "/b.Vesk"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Paths> parts = HandOverParts(c.sent);
    if (c.parts) {
      EXPECT_EQ(parts.size(), c.parts);
    }
    Paths joined;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      const std::string wire = EncodeHandOver(parts[i]);
      HandOverReader reader;
      ASSERT_EQ(reader.Take(wire), State::Complete) << "part " << i;
      EXPECT_EQ(reader.Paths(), parts[i]);
      // Only a part that the next path would overfill ends before the last.
      if (i + 1 < parts.size()) {
        EXPECT_TRUE(parts[i].size() == kHandOverMaxPaths ||
                    wire.size() + 4 + parts[i + 1].front().size() > kHandOverMaxBytes)
            << "part " << i;
      }
      joined.insert(joined.end(), parts[i].begin(), parts[i].end());
    }
    EXPECT_EQ(joined, c.taken);
  }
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

// A later start of the program, on a thread of its own: this thread's event
// loop runs the holder's side.
SessionStart startElsewhere(const std::string& session, Paths& paths) {
  auto start = std::async(std::launch::async, [&] {
    return ClaimSession(session, paths,
                        [](const Paths&) { ADD_FAILURE() << "a hand-over reached the later start"; });
  });
  while (start.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return start.get();
}

class SessionClaimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    runtime.Set(dir.path().toStdString());
  }
  void TearDown() override { ReleaseSession(); }

  QTemporaryDir dir;
  Environment runtime{"XDG_RUNTIME_DIR"};
  const std::string session = "test-" + std::to_string(getpid());
  std::vector<Paths> received;
  std::function<void(const Paths&)> take = [this](const Paths& paths) { received.push_back(paths); };
};

TEST_F(SessionClaimTest, ALaterStartHandsAllItsPathsToTheHolderInOrder) {
  Paths first = {"/first.Vesk"};
  ASSERT_EQ(ClaimSession(session, first, take), SessionStart::Run);
  EXPECT_EQ(first, Paths{"/first.Vesk"});

  // A thousand documents, some with long paths, take several hand-overs.
  Paths sent;
  for (int i = 0; i < 1000; ++i)
    sent.push_back("/docs/" + std::string(i % 10 == 0 ? 3000 : 10, 'd') + std::to_string(i) + ".Vesk");
  Paths paths = sent;
  EXPECT_EQ(startElsewhere(session, paths), SessionStart::HandedOver);
  EXPECT_TRUE(paths.empty());
  EXPECT_GE(received.size(), 4u);
  Paths joined;
  for (const Paths& part : received) joined.insert(joined.end(), part.begin(), part.end());
  EXPECT_EQ(joined, sent);

  // Without documents: one empty hand-over, which brings the holder forward.
  received.clear();
  Paths none;
  EXPECT_EQ(startElsewhere(session, none), SessionStart::HandedOver);
  EXPECT_EQ(received, std::vector<Paths>{{}});

  // Given up, the session is free: the next start holds it.
  ReleaseSession();
  EXPECT_EQ(ClaimSession(session, none, take), SessionStart::Run);
}

// The holder quits after it took the first part of a start's documents and
// before it took the second: the start is told nothing of the second, and
// once the claim is given up it holds the session itself, with the documents
// the holder did not take.
TEST_F(SessionClaimTest, AStartIsToldOnlyOfWhatTheHoldersThreadTook) {
  Paths none;
  ASSERT_EQ(ClaimSession(session, none, take), SessionStart::Run);
  // The holder's thread takes each part in a call queued to it; once it has
  // taken the first, it stops taking hand-overs and gives the claim up before
  // its next call.
  class QuitAfterFirst : public QObject {
   public:
    explicit QuitAfterFirst(const std::vector<Paths>& received) : received_(received) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (watched == QCoreApplication::instance() && event->type() == QEvent::MetaCall &&
          !received_.empty() && !std::exchange(done_, true))
        ReleaseSession();
      return false;
    }

   private:
    const std::vector<Paths>& received_;
    bool done_ = false;
  } quit(received);
  QCoreApplication::instance()->installEventFilter(&quit);
  Paths sent;
  for (int i = 0; i < 300; ++i) sent.push_back("/docs/" + std::to_string(i) + ".Vesk");
  Paths paths = sent;
  const SessionStart start = startElsewhere(session, paths);
  QCoreApplication::instance()->removeEventFilter(&quit);
  EXPECT_EQ(start, SessionStart::Run);
  ASSERT_EQ(received.size(), 1u);
  ASSERT_EQ(received[0].size(), kHandOverMaxPaths);
  EXPECT_EQ(received[0], Paths(sent.begin(), sent.begin() + kHandOverMaxPaths));
  EXPECT_EQ(paths, Paths(sent.begin() + kHandOverMaxPaths, sent.end()));
}

}  // namespace
}  // namespace vesk
