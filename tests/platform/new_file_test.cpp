/*
 * Exercises NewFile, which writes into an unnamed or hidden temporary file in a folder and then
 * either gives it a name that must be free (Name) or puts it in place of an existing item
 * (Replace). Each test runs once for each way of making the file, chosen by the parameter. Entries
 * checks that no temporary is left behind. Create comes first, then Write or WriteAll (with
 * SetPermissions and Finish where needed), then Name or Replace. A Name that finds its name taken
 * may be tried again, but a Replace that succeeded is not repeated.
 */
#include "platform/new_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace vesk {
namespace {

namespace fs = std::filesystem;

// Both ways of making the file: unnamed (O_TMPFILE), and a hidden temporary
// name for file systems without unnamed files.
class NewFileTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    // The flag is static on NewFile, so TearDown must reset it, or later tests would inherit the
    // hidden-name way.
    NewFile::NamedTemporaryForTesting = GetParam();
    // The trailing slash lets the tests join names by plain concatenation.
    folder = dir.path().toStdString() + "/";
  }
  void TearDown() override { NewFile::NamedTemporaryForTesting = false; }

  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
    // directory_iterator gives no fixed order, so the names are sorted before they are compared
    // with the expected lists.
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(folder + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  QTemporaryDir dir;
  std::string folder;
};

TEST_P(NewFileTest, TheWrittenFileGetsAFreeNameAndNothingElseIsLeft) {
  NewFile file;
  ASSERT_TRUE(file.Create(folder));
  ASSERT_TRUE(file.WriteAll("text\r"));
  EXPECT_EQ(file.Name(folder + "a.gpx"), NewFile::Naming::Named);
  EXPECT_EQ(Entries(), std::vector<std::string>{"a.gpx"});
  EXPECT_EQ(Read("a.gpx"), "text\r");
  EXPECT_EQ(fs::status(folder + "a.gpx").permissions() & fs::perms::owner_write, fs::perms::owner_write);
}

TEST_P(NewFileTest, AnItemAtTheNameIsNeverReplaced) {
  { std::ofstream(folder + "taken.gpx") << "keep"; }
  // The link points at nothing. Name must count the link itself as taken and must not create its
  // target, which the missing "nowhere" checks afterwards.
  fs::create_symlink(folder + "nowhere", folder + "link.gpx");
  NewFile file;
  ASSERT_TRUE(file.Create(folder));
  ASSERT_TRUE(file.WriteAll("new"));
  EXPECT_EQ(file.Name(folder + "taken.gpx"), NewFile::Naming::Taken);
  EXPECT_EQ(file.Name(folder + "link.gpx"), NewFile::Naming::Taken);
  EXPECT_EQ(file.Name(folder + "free.gpx"), NewFile::Naming::Named);
  EXPECT_EQ(Read("taken.gpx"), "keep");
  EXPECT_FALSE(fs::exists(folder + "nowhere"));
  EXPECT_EQ(Entries(), (std::vector<std::string>{"free.gpx", "link.gpx", "taken.gpx"}));
}

// A file the program keeps up to date: the new one, written in pieces with
// the old one's permissions, takes its place only once it is whole. What
// cannot be replaced so (a folder) stays, and nothing else is left.
TEST_P(NewFileTest, AWholeFileTakesThePlaceOfTheOneThere) {
  { std::ofstream(folder + "settings") << "old"; }
  NewFile file;
  ASSERT_TRUE(file.Create(folder));
  // 0640 is owner read and write plus group read, the mode checked on "settings" after Replace.
  ASSERT_TRUE(file.SetPermissions(0640));
  ASSERT_TRUE(file.Write("ne"));
  ASSERT_TRUE(file.Write("w"));
  // Both pieces are written, yet the old content stays until Replace.
  EXPECT_EQ(Read("settings"), "old");
  ASSERT_TRUE(file.Finish());
  EXPECT_TRUE(file.Replace(folder + "settings"));
  EXPECT_EQ(Read("settings"), "new");
  EXPECT_EQ(fs::status(folder + "settings").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // After a successful Replace, a second Replace on the same object fails.
  EXPECT_FALSE(file.Replace(folder + "again")) << "a file is put in place once";

  NewFile fresh;
  ASSERT_TRUE(fresh.Create(folder));
  ASSERT_TRUE(fresh.WriteAll("first"));
  EXPECT_TRUE(fresh.Replace(folder + "free"));
  EXPECT_EQ(Read("free"), "first");

  fs::create_directory(folder + "folder");
  {
    NewFile onFolder;
    ASSERT_TRUE(onFolder.Create(folder));
    ASSERT_TRUE(onFolder.WriteAll("x"));
    // A file cannot take a folder's place. The folder stays, and once onFolder is destroyed at the
    // brace, no temporary remains.
    EXPECT_FALSE(onFolder.Replace(folder + "folder"));
  }
  EXPECT_TRUE(fs::is_directory(folder + "folder"));
  EXPECT_EQ(Entries(), (std::vector<std::string>{"folder", "free", "settings"}));
}

TEST_P(NewFileTest, AFileNeverNamedOrFailingToWriteLeavesNothing) {
  {
    NewFile file;
    ASSERT_TRUE(file.Create(folder));
    ASSERT_TRUE(file.WriteAll("abandoned"));
  }
  EXPECT_TRUE(Entries().empty());
  // The file size limit is capped at 4 bytes, so the 22-byte WriteAll fails. SIGXFSZ is ignored,
  // so the write returns an error instead of killing the process. Both are restored before any
  // assertion runs.
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit lower = old;
  lower.rlim_cur = 4;
  auto oldSignal = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &lower);
  NewFile file;
  bool created = file.Create(folder);
  bool written = file.WriteAll("longer than four bytes");
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldSignal);
  EXPECT_TRUE(created);
  EXPECT_FALSE(written);
  // After a failed write, Name reports Failed and Replace returns false, and nothing is left in
  // the folder.
  EXPECT_EQ(file.Name(folder + "x.gpx"), NewFile::Naming::Failed);
  EXPECT_FALSE(file.Replace(folder + "x.gpx"));
  EXPECT_TRUE(Entries().empty());
}

// false runs the unnamed way and true the hidden temporary. The lambda gives each instance a
// readable name.
INSTANTIATE_TEST_SUITE_P(BothWays, NewFileTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "HiddenTemporary" : "Unnamed"; });

}  // namespace
}  // namespace vesk
