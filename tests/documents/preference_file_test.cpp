#include "documents/preference_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>

#include "documents/fifo_guard.h"
#include "documents/preference_codec.h"
#include "documents/preference_defaults.h"
#include "documents/preference_state.h"
#include "documents/recent_files.h"
#include "platform/screen_area.h"
#include "preference_snapshot.h"
#include "shell/menu_bar.h"
#include "support/preference_folder.h"
#include "support/scripted_presenter.h"

namespace vesk {
namespace {

namespace fs = std::filesystem;
using test::Preferences;

const char* kReadError = "An error occurred while reading com.quarlit.Vesk.plist.";
const char* kWriteError = "An error occurred while writing com.quarlit.Vesk.plist.";

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// A property list holding the pairs given, as another program may write it.
std::string PropertyList(const std::string& pairs) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n" + pairs +
         "</dict>\n</plist>\n";
}

class PreferenceFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPreferenceState();
    SetScreenAreaForTesting(ScreenArea{0, 22, 1440, 878});
  }
  void TearDown() override { SetScreenAreaForTesting(std::nullopt); }

  std::string File() const { return folder.File(kPreferenceFileName); }
  Preferences Defaults() {
    Set_Preference_Defaults();
    return Preferences::Current();
  }
  // Another run's settings, every one unlike its default.
  Preferences Chosen() const {
    return {"/srv/GPS & <Data>/", 3,   true, "Seconds", "Nautical", 250, 100, 200, 420, 312,
            {"/srv/Alps & Lakes.Vesk", "/srv/<b>/Tour \"1\" 'x'.Vesk", "/home/ann/Zürich.Vesk",
             "/srv/a\rb\tc\nd]]>.Vesk"}};
  }
  // Puts the file's modification time in the past, so a rewrite shows.
  fs::file_time_type Age(const std::string& path) {
    auto past = fs::file_time_type::clock::now() - std::chrono::hours(1);
    fs::last_write_time(path, past);
    return fs::last_write_time(path);
  }

  test::PreferenceFolder folder;
  test::ScriptedPresenter presenter;
};

TEST_F(PreferenceFileTest, FirstStartWritesTheDefaults) {
  Get_Preferences();
  EXPECT_TRUE(presenter.Texts().empty());
  const std::string written = ReadBytes(File());
  EXPECT_EQ(written.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC", 0), 0u) << written;
  EXPECT_NE(written.find("<plist version=\"1.0\">"), std::string::npos);
  // The keys in their order, the window as four numbers of four digits.
  std::size_t at = 0;
  for (const char* key : {"DocumentFolder", "PlusMinus", "Port", "PositionFormat", "RecentFiles", "Units",
                          "WaitTime", "Window"}) {
    std::size_t next = written.find(std::string("<key>") + key + "</key>", at);
    ASSERT_NE(next, std::string::npos) << key;
    at = next;
  }
  EXPECT_NE(written.find("<string>0000004403800312</string>"), std::string::npos);
  EXPECT_NE(written.find("<false/>"), std::string::npos);

  Preferences defaults = Preferences::Current();
  Chosen().Apply();
  Get_Preferences();
  EXPECT_EQ(Preferences::Current(), defaults);
}

TEST_F(PreferenceFileTest, WhatIsSavedIsReadBackAndNotWrittenAgain) {
  Defaults();
  Chosen().Apply();
  Save_Preferences();
  const std::string bytes = ReadBytes(File());
  const auto time = Age(File());
  Defaults();
  Get_Preferences();
  EXPECT_EQ(Preferences::Current(), Chosen());
  EXPECT_TRUE(presenter.Texts().empty());
  EXPECT_EQ(ReadBytes(File()), bytes);
  EXPECT_EQ(fs::last_write_time(File()), time);
}

// A file the user closed to others stays closed when it is written anew.
TEST_F(PreferenceFileTest, ASaveKeepsTheFilesPermissions) {
  Defaults();
  Save_Preferences();
  fs::permissions(File(), fs::perms::owner_read | fs::perms::owner_write);
  PreferencePort = 4;
  Save_Preferences();
  EXPECT_EQ(fs::status(File()).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  Get_Preferences();
  EXPECT_EQ(PreferencePort, 4);
}

// A character XML 1.0 has no form for, or bytes that are not UTF-8 (a file
// name in Latin-1), would come back changed, and the changed path names
// another file: such a path is left out, the rest kept.
TEST_F(PreferenceFileTest, PathsTheFileCannotHoldAreLeftOut) {
  const std::string unholdable[] = {"\x01",         "\x08",         "\x0b", "\x0c", "\x1f",
                                    "\xef\xbf\xbe", "\xef\xbf\xbf", "\xe9", "\xc3"};
  for (const std::string& c : unholdable) {
    SCOPED_TRACE(testing::PrintToString(c));
    Preferences expected = Chosen();
    const std::string folderDefault = Defaults().DocumentFolder;
    Preferences stored = expected;
    stored.DocumentFolder = "/srv/folder" + c + "/";
    stored.RecentFiles.insert(stored.RecentFiles.begin() + 1, "/srv/tour" + c + ".Vesk");
    stored.RecentFiles.push_back("/srv/" + c);
    stored.Apply();
    Save_Preferences();
    const std::string bytes = ReadBytes(File());
    EXPECT_EQ(bytes.find("/srv/tour"), std::string::npos);
    EXPECT_EQ(bytes.find("/srv/folder"), std::string::npos);

    expected.DocumentFolder = folderDefault;
    Defaults();
    Get_Preferences();
    EXPECT_EQ(Preferences::Current(), expected);
    EXPECT_TRUE(presenter.Texts().empty());
  }
}

TEST_F(PreferenceFileTest, AnIndependentPropertyListReaderReadsTheSameValues) {
  Defaults();
  Chosen().Apply();
  Save_Preferences();
  QProcess python;
  python.start("python3", {"-c",
                           "import json, plistlib, sys\n"
                           "d = plistlib.load(open(sys.argv[1], 'rb'))\n"
                           "print(json.dumps({'keys': list(d), 'values': d}))",
                           QString::fromStdString(File())});
  if (!python.waitForStarted()) GTEST_SKIP() << "python3 is not installed";
  ASSERT_TRUE(python.waitForFinished());
  ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  const QJsonObject read = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
  EXPECT_EQ(read["keys"].toArray(), QJsonArray({"DocumentFolder", "PlusMinus", "Port", "PositionFormat",
                                                "RecentFiles", "Units", "WaitTime", "Window"}));
  const QJsonObject values = read["values"].toObject();
  const Preferences chosen = Chosen();
  QJsonArray recent;
  for (const std::string& path : chosen.RecentFiles) recent.append(QString::fromStdString(path));
  EXPECT_EQ(values, QJsonObject({{"DocumentFolder", QString::fromStdString(chosen.DocumentFolder)},
                                 {"PlusMinus", true},
                                 {"Port", 3},
                                 {"PositionFormat", "Seconds"},
                                 {"RecentFiles", recent},
                                 {"Units", "Nautical"},
                                 {"WaitTime", 250},
                                 {"Window", "0100020004200312"}}));
}

// The value element of key in a property list replaced by text.
std::string WithValue(std::string list, const std::string& key, const std::string& text) {
  const std::size_t at = list.find("<key>" + key + "</key>");
  const std::size_t open = list.find('>', list.find('<', at + key.size() + 11)) + 1;
  return list.replace(open, list.find('<', open) - open, text);
}

// A hand-edited file with one bad value: that setting keeps its default,
// every other one, before it and after it, is taken, and the file is
// written anew without a word; the next start reads it as it is.
TEST_F(PreferenceFileTest, ARefusedValueKeepsItsDefaultAndTheRestIsTaken) {
  struct Case {
    const char* key;
    const char* stored;
    std::function<void(Preferences&)> defaulted;
  };
  const Case cases[] = {
      {"Port", "123", [](Preferences& p) { p.Port = 0; }},
      {"Port", "x", [](Preferences& p) { p.Port = 0; }},
      {"PositionFormat", "Degrees ", [](Preferences& p) { p.PositionFormat = "Minutes"; }},
      {"Units", "Imperial", [](Preferences& p) { p.Units = "Metric"; }},
      {"WaitTime", "301", [](Preferences& p) { p.WaitTime = 30; }},
      // The window's parts are tested one by one: only the width is refused.
      {"Window", "0100020004760312", [](Preferences& p) { p.Width = 380; }},
  };
  Defaults();
  Chosen().Apply();
  Save_Preferences();
  const std::string sound = ReadBytes(File());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.stored);
    WriteBytes(File(), WithValue(sound, c.key, c.stored));
    Age(File());
    Defaults();
    Get_Preferences();
    Preferences expected = Chosen();
    c.defaulted(expected);
    EXPECT_EQ(Preferences::Current(), expected);
    EXPECT_TRUE(presenter.Texts().empty());
    const auto rewritten = fs::last_write_time(File());
    EXPECT_GT(rewritten, fs::file_time_type::clock::now() - std::chrono::minutes(1));
    Defaults();
    Get_Preferences();
    EXPECT_EQ(Preferences::Current(), expected);
    EXPECT_EQ(fs::last_write_time(File()), rewritten);
  }
}

TEST_F(PreferenceFileTest, AWrongRootIsReplacedByTheDefaultsWithoutAMessage) {
  for (const char* content : {"<?xml version=\"1.0\"?><settings><dict/></settings>",
                              "<plist version=\"1.0\"><array/><dict/></plist>", "<plist/>"}) {
    SCOPED_TRACE(content);
    WriteBytes(File(), content);
    Chosen().Apply();
    Get_Preferences();
    EXPECT_EQ(Preferences::Current(), Defaults());
    EXPECT_TRUE(presenter.Texts().empty());
    EXPECT_NE(ReadBytes(File()).find("<key>Window</key>"), std::string::npos);
  }
}

// A file read part-way, hand-edited or cut short: every setting before the
// fault is kept and the rest take their defaults. The file stays as it is
// until a new preference file replaces it, which first keeps it beside, byte
// for byte; only the latest such copy is kept.
TEST_F(PreferenceFileTest, AFileReadPartWayKeepsWhatCameBeforeTheFaultAndItsCopy) {
  const Preferences defaults = Defaults();
  Chosen().Apply();
  Save_Preferences();
  const std::string sound = ReadBytes(File());
  auto cutBefore = [&](std::size_t at) { return sound.substr(0, at); };
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = sound;
    return text.replace(text.rfind(from), from.size(), to);
  };
  // Chosen, with the settings from the named one on at their defaults.
  auto chosenUpTo = [&](const std::string& key) {
    Preferences p = Chosen();
    const std::string keys[] = {"DocumentFolder", "PlusMinus", "Port", "PositionFormat",
                                "RecentFiles",    "Units",     "WaitTime", "Window"};
    bool lost = false;
    for (const std::string& k : keys) {
      lost = lost || k == key;
      if (!lost) continue;
      if (k == "DocumentFolder") p.DocumentFolder = defaults.DocumentFolder;
      if (k == "PlusMinus") p.PlusMinus = defaults.PlusMinus;
      if (k == "Port") p.Port = defaults.Port;
      if (k == "PositionFormat") p.PositionFormat = defaults.PositionFormat;
      if (k == "RecentFiles") p.RecentFiles = defaults.RecentFiles;
      if (k == "Units") p.Units = defaults.Units;
      if (k == "WaitTime") p.WaitTime = defaults.WaitTime;
      if (k == "Window") p.Left = defaults.Left, p.Top = defaults.Top, p.Width = defaults.Width;
    }
    return p;
  };
  auto with = [&](std::function<void(Preferences&)> change) {
    Preferences p = defaults;
    change(p);
    return p;
  };
  std::size_t third = sound.find("<key>RecentFiles</key>");
  for (int i = 0; i < 3; ++i) third = sound.find("<string>", third + 1);
  Preferences twoRecent = chosenUpTo("Units");
  twoRecent.RecentFiles.resize(2);
  struct Case {
    const char* what;
    std::string content;
    Preferences expected;
  };
  const Case cases[] = {
      {"the last closing tag broken", replaced("</plist>", "</plist"), Chosen()},
      {"the last closing tag misspelt", replaced("</plist>", "</plst>"), Chosen()},
      {"a closing tag broken in the middle", replaced("Seconds</string>", "Seconds</strin>"),
       chosenUpTo("PositionFormat")},
      {"cut after the recent documents", cutBefore(sound.find("<key>Units</key>")), chosenUpTo("Units")},
      {"cut inside the third recent document", cutBefore(third + 15), twoRecent},
      {"not ended", "<plist><dict><key>Port</key><integer>3</integer>",
       with([](Preferences& p) { p.Port = 3; })},
      {"a byte-order mark alone", "\xEF\xBB\xBF", defaults},
      {"a key without text", PropertyList("<key>Port</key><integer>3</integer><key/><integer>4</integer>"),
       with([](Preferences& p) { p.Port = 3; })},
      {"a value without text",
       PropertyList("<key>Units</key><string>Statute</string><key>Port</key><integer/>"),
       with([](Preferences& p) { p.Units = "Statute"; })},
      {"a value that is no text",
       PropertyList("<key>Port</key><integer>4</integer><key>Units</key><string><b>x</b></string>"),
       with([](Preferences& p) { p.Port = 4; })},
      {"a key without its value",
       PropertyList("<key>Units</key><string>Statute</string><key>PlusMinus</key>"),
       with([](Preferences& p) { p.Units = "Statute"; })},
  };
  const std::string copy = folder.File(kUnreadablePreferenceFileName);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    presenter.Messages.clear();
    WriteBytes(File(), c.content);
    Get_Preferences();
    EXPECT_EQ(presenter.Texts(), std::vector<std::string>{kReadError});
    EXPECT_EQ(Preferences::Current(), c.expected);
    EXPECT_EQ(ReadBytes(File()), c.content);

    // Quitting writes the settings held and keeps the file beside.
    Save_Preferences();
    EXPECT_EQ(ReadBytes(copy), c.content);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Folder()), fs::directory_iterator()), 2);
    presenter.Messages.clear();
    Get_Preferences();
    EXPECT_TRUE(presenter.Texts().empty());
    EXPECT_EQ(Preferences::Current(), c.expected);
    // A sound file is replaced without a copy.
    Save_Preferences();
    EXPECT_EQ(ReadBytes(copy), c.content);
  }
}

// The text of bytes in UTF-16 little-endian, with its byte order mark.
std::string Utf16(const std::string& utf8) {
  const QString text = QString::fromStdString(utf8);
  std::string bytes = "\xFF\xFE";
  for (QChar c : text) bytes += {static_cast<char>(c.unicode() & 0xFF), static_cast<char>(c.unicode() >> 8)};
  return bytes;
}

// A fault of the text's encoding counts where it stands, as a broken tag
// does: every setting before it is kept, the rest take their defaults, as if
// the file ended there; near the start, past the first 16 kB and after the
// last tag alike.
TEST_F(PreferenceFileTest, AFaultOfEncodingKeepsWhatCameBeforeIt) {
  const Preferences defaults = Defaults();
  Preferences chosen = Chosen();
  for (int i = 0; i < 600; ++i)
    chosen.RecentFiles.push_back("/srv/tours/" + std::to_string(i) + " Zürich \"Süd\".Vesk");
  chosen.Apply();
  Save_Preferences();
  const std::string sound = ReadBytes(File());
  ASSERT_GT(sound.find("<string>/srv/tours/400 "), 16384u);
  // Places to put a fault, each before a character of one byte.
  using Place = std::function<std::size_t(const std::string&)>;
  const std::pair<const char*, Place> places[] = {
      {"in the document folder", [](const std::string& t) { return t.find("GPS &amp;"); }},
      {"before the port", [](const std::string& t) { return t.find("<key>Port</key>"); }},
      {"in the third recent document", [](const std::string& t) { return t.find("/home/ann/Z") + 5; }},
      {"past 16 kB", [](const std::string& t) { return t.find("<string>/srv/tours/400 "); }},
      {"after the recent documents", [](const std::string& t) { return t.find("<key>Units</key>"); }},
      {"after the last tag", [](const std::string& t) { return t.rfind("</plist>") + 8; }},
  };
  const std::string declared = "encoding=\"UTF-8\"";
  std::string sound16 = sound;
  sound16.replace(sound16.find(declared), declared.size(), "encoding=\"UTF-16\"");
  // Each form of the file: its bytes, and what makes its fault at the place.
  struct Form {
    const char* what;
    std::function<std::string(const std::string&)> bytes;
    std::string fault;
    bool wide = false;
  };
  const Form forms[] = {
      {"a byte that is no character", [](const std::string& t) { return t; }, "\xFF"},
      {"a character cut short", [](const std::string& t) { return t; }, "\xE2\x82"},
      {"the byte order mark of UTF-16 in UTF-8", [](const std::string& t) { return t; }, "\xFF\xFE"},
      {"a Latin-1 byte behind the byte order mark of UTF-8",
       [](const std::string& t) { return "\xEF\xBB\xBF" + t; }, "\xE9"},
      {"half a surrogate pair in UTF-16", [](const std::string& t) { return Utf16(t); },
       std::string("\x00\xD8\x41\x00", 4), true},
  };
  for (const Form& form : forms) {
    for (const auto& [place, at] : places) {
      SCOPED_TRACE(std::string(form.what) + ", " + place);
      const std::string text = form.wide ? sound16 : sound;
      std::string content = form.bytes(text);
      const std::size_t cut = form.bytes(text.substr(0, at(text))).size();
      // What the file up to the fault gives.
      WriteBytes(File(), content.substr(0, cut));
      Defaults();
      Get_Preferences();
      const Preferences before = Preferences::Current();

      content.insert(cut, form.fault);
      WriteBytes(File(), content);
      presenter.Messages.clear();
      Defaults();
      Get_Preferences();
      EXPECT_EQ(presenter.Texts(), std::vector<std::string>{kReadError});
      EXPECT_EQ(Preferences::Current(), before);
      EXPECT_EQ(ReadBytes(File()), content);
    }
  }

  // A byte order mark or a declaration that the bytes belie is a fault before
  // any setting; one the bytes bear out is read whole.
  std::string latin1 = sound;
  latin1.replace(latin1.find(declared), declared.size(), "encoding=\"ISO-8859-1\"");
  for (std::size_t at; (at = latin1.find("\xC3\xBC")) != std::string::npos;) latin1.replace(at, 2, "\xFC");
  const std::pair<std::string, bool> marks[] = {
      {"\xEF\xBB\xBF" + sound16, false},
      {"\xFF\xFE" + sound, false},
      {Utf16(sound), false},
      {"\xEF\xBB\xBF" + latin1, false},
      {"\xEF\xBB\xBF" + sound, true},
      {Utf16(sound16), true},
      {latin1, true},
  };
  for (const auto& [content, whole] : marks) {
    SCOPED_TRACE(testing::PrintToString(content.substr(0, 60)));
    WriteBytes(File(), content);
    presenter.Messages.clear();
    Defaults();
    Get_Preferences();
    EXPECT_EQ(presenter.Texts().empty(), whole);
    EXPECT_EQ(Preferences::Current(), whole ? chosen : defaults);
  }
}

// Comments and blanks may stand between any two elements, as where a person
// noted why a setting was changed.
TEST_F(PreferenceFileTest, CommentsAndBlanksBetweenElementsChangeNothing) {
  Defaults();
  Chosen().Apply();
  Save_Preferences();
  const std::string sound = ReadBytes(File());
  std::string everywhere = sound.substr(0, 1);
  for (char c : sound.substr(1)) everywhere += c == '<' ? "<!-- note --><" : std::string(1, c);
  std::string blanks = sound;
  for (std::size_t at = 0; (at = blanks.find(">\n<", at)) != std::string::npos; at += 6)
    blanks.replace(at, 3, ">\n\n\t <");
  const std::pair<const char*, std::string> cases[] = {
      {"a comment before <dict>", std::string(sound).replace(sound.find("<dict>"), 0, "<!-- mine -->\n")},
      {"a comment before every tag", everywhere},
      {"blank lines and tabs", blanks},
  };
  for (const auto& [what, content] : cases) {
    SCOPED_TRACE(what);
    WriteBytes(File(), content);
    const auto time = Age(File());
    Get_Preferences();
    EXPECT_TRUE(presenter.Texts().empty());
    EXPECT_EQ(Preferences::Current(), Chosen());
    EXPECT_EQ(fs::last_write_time(File()), time);
  }
}

// What cannot be a preference file the program wrote is unreadable at once,
// not read to its end: a FIFO (which would make the start wait for a writer
// for ever), a file nested far deeper, a file far larger. What came before the
// fault is kept, and the thing itself is kept beside the new file.
TEST_F(PreferenceFileTest, WhatIsNoPreferenceFileIsRefusedAtOnceAndKeptAside) {
  const Preferences defaults = Defaults();
  const std::string port3 = "<key>Port</key><integer>3</integer>";
  std::string deep;
  for (int i = 0; i < 20000; ++i) deep += "<array>";
  const std::string nested = PropertyList(port3 + "<key>Units</key>" + deep);
  const std::string large = PropertyList(port3) + "<!--" + std::string(kLargestPreferenceFile, '-') + "->";
  Preferences onPort3 = defaults;
  onPort3.Port = 3;
  const std::string copy = folder.File(kUnreadablePreferenceFileName);

  {
    SCOPED_TRACE("FIFO");
    fs::create_directories(folder.Folder());
    test::FifoGuard fifo(File());
    ASSERT_TRUE(fifo.Made());
    Get_Preferences();
    EXPECT_FALSE(fifo.Released()) << "the start waited on the FIFO";
    EXPECT_EQ(presenter.Texts(), std::vector<std::string>{kReadError});
    EXPECT_EQ(Preferences::Current(), defaults);
    Save_Preferences();
    EXPECT_TRUE(fs::is_fifo(copy));
    EXPECT_TRUE(fs::is_regular_file(File()));
  }
  {
    // A folder cannot be kept aside: it stays, and the write is refused.
    SCOPED_TRACE("folder");
    presenter.Messages.clear();
    fs::remove(File());
    fs::create_directory(File());
    Get_Preferences();
    Save_Preferences();
    EXPECT_EQ(presenter.Texts(),
              (std::vector<std::string>{kReadError, "An error occurred while writing com.quarlit.Vesk.plist."}));
    EXPECT_TRUE(fs::is_directory(File()));
    EXPECT_TRUE(fs::is_fifo(copy));
    fs::remove(File());
  }
  {
    // A link to nothing holds nothing to keep: the new file is written.
    SCOPED_TRACE("link to nothing");
    presenter.Messages.clear();
    fs::create_symlink(folder.Root() + "/nothing", File());
    Get_Preferences();
    Save_Preferences();
    Get_Preferences();
    EXPECT_EQ(presenter.Texts(), std::vector<std::string>{kReadError});
    EXPECT_TRUE(fs::is_fifo(copy));
    fs::remove(File());
  }
  const std::pair<const char*, std::string> files[] = {{"nested 20,000 deep", nested},
                                                       {"larger than any preference file", large}};
  for (const auto& [what, content] : files) {
    SCOPED_TRACE(what);
    presenter.Messages.clear();
    WriteBytes(File(), content);
    Get_Preferences();
    EXPECT_EQ(presenter.Texts(), std::vector<std::string>{kReadError});
    EXPECT_EQ(Preferences::Current(), content == large ? defaults : onPort3);
    Save_Preferences();
    EXPECT_EQ(ReadBytes(copy), content);
    Get_Preferences();
    EXPECT_EQ(presenter.Texts(), std::vector<std::string>{kReadError});
  }

  // A file that grows while it is read is read no further than the bound.
  QBuffer in;
  in.setData(QByteArray::fromStdString(PropertyList(port3)) + QByteArray(3 * kLargestPreferenceFile, ' '));
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  PreferenceValues values = defaults;
  EXPECT_EQ(ReadPreferenceList(in, values), PreferenceReading::Failed);
  EXPECT_LE(in.pos(), kLargestPreferenceFile + 1);
}

// A preference file linked from elsewhere (a folder of dotfiles) stays a link:
// its target is read and written, and a damaged target is kept beside.
TEST_F(PreferenceFileTest, APreferenceFileThatIsALinkStaysALink) {
  Defaults();
  Chosen().Apply();
  Save_Preferences();
  const std::string sound = ReadBytes(File());
  const std::string target = folder.Root() + "/dotfiles/vesk.plist";
  WriteBytes(target, sound);
  fs::remove(File());
  fs::create_symlink(target, File());

  Defaults();
  Get_Preferences();
  EXPECT_EQ(Preferences::Current(), Chosen());
  PreferencePort = 7;
  Save_Preferences();
  EXPECT_TRUE(fs::is_symlink(File()));
  Defaults();
  Get_Preferences();
  EXPECT_EQ(PreferencePort, 7);
  EXPECT_TRUE(presenter.Texts().empty());

  std::string damaged = ReadBytes(target);
  damaged.erase(damaged.rfind('>'));
  WriteBytes(target, damaged);
  Get_Preferences();
  Save_Preferences();
  EXPECT_EQ(presenter.Texts(), std::vector<std::string>{kReadError});
  EXPECT_TRUE(fs::is_symlink(File()));
  EXPECT_EQ(ReadBytes(folder.File(kUnreadablePreferenceFileName)), damaged);
  Defaults();
  Get_Preferences();
  EXPECT_EQ(presenter.Texts(), std::vector<std::string>{kReadError});
  EXPECT_EQ(PreferencePort, 7);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.Folder()), fs::directory_iterator()), 2);
}

// A save that stopped after the damaged file was kept leaves the copy and the
// file as two names of one file; the next save keeps it all the same, and
// leaves no other name behind.
TEST_F(PreferenceFileTest, ACopyLeftByAStoppedSaveIsKeptWithoutAStrayName) {
  const std::string damaged = PropertyList("<key>Port</key><integer>3</integer>") + "</plist";
  WriteBytes(File(), damaged);
  fs::create_hard_link(File(), folder.File(kUnreadablePreferenceFileName));
  Get_Preferences();
  Save_Preferences();
  EXPECT_EQ(presenter.Texts(), std::vector<std::string>{kReadError});
  EXPECT_EQ(ReadBytes(folder.File(kUnreadablePreferenceFileName)), damaged);
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder.Folder()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{kPreferenceFileName, kUnreadablePreferenceFileName}));
  Get_Preferences();
  EXPECT_EQ(presenter.Texts(), std::vector<std::string>{kReadError});
  EXPECT_EQ(PreferencePort, 3);
}

// A hand-made file can hold more than the largest file the program reads once
// it is written out (every '"' becomes "&quot;"). What the program writes it
// must read back: the recent documents that do not fit are left out, from the
// first that does not on, and every other setting stays.
TEST_F(PreferenceFileTest, WhatIsWrittenFromALargeHandMadeFileIsReadBack) {
  const std::string quotes(4000, '"');
  std::string recent;
  std::vector<std::string> paths;
  while (recent.size() < kLargestPreferenceFile * 3 / 4) {
    paths.push_back("/" + std::to_string(paths.size()) + quotes);
    recent += "<string>" + paths.back() + "</string>\n";
  }
  const std::string documents = "/\"Maps\"/";
  WriteBytes(File(),
             PropertyList("<key>DocumentFolder</key><string>" + documents +
                          "</string><key>Port</key><integer>3</integer><key>RecentFiles</key><array>" +
                          recent + "</array><key>Units</key><string>Statute</string>"));
  ASSERT_LT(fs::file_size(File()), static_cast<std::uintmax_t>(kLargestPreferenceFile));
  Defaults();
  Get_Preferences();
  ASSERT_EQ(RecentFileArray, paths);
  Save_Preferences();
  EXPECT_LE(fs::file_size(File()), static_cast<std::uintmax_t>(kLargestPreferenceFile));

  Defaults();
  Get_Preferences();
  EXPECT_TRUE(presenter.Texts().empty());
  EXPECT_EQ(PreferenceDocumentFolder, documents);
  EXPECT_EQ(PreferencePort, 3);
  EXPECT_EQ(PreferenceUnits, "Statute");
  ASSERT_FALSE(RecentFileArray.empty());
  ASSERT_LT(RecentFileArray.size(), paths.size());
  EXPECT_TRUE(std::equal(RecentFileArray.begin(), RecentFileArray.end(), paths.begin()));
}

// The writer measures what it writes: a list of recent documents whose file
// fills the bound to its last byte is written whole and read back whole; one
// byte more leaves out the last document alone.
TEST_F(PreferenceFileTest, ARecentListThatFitsUnderTheBoundIsWrittenWhole) {
  Defaults();
  // A path of 4,000 bytes, some of them written as references.
  auto path = [](int i) {
    std::string p = "/srv/" + std::to_string(1000 + i) + " Zürich \"Süd\" & <Nord>\r";
    return p + std::string(4000 - p.size(), 'a');
  };
  auto written = [&](const std::vector<std::string>& recent) {
    RecentFileArray = recent;
    Save_Preferences();
    return static_cast<std::int64_t>(fs::file_size(File()));
  };
  // What one document adds to the file, and what a plain path of n bytes adds.
  const std::int64_t one = written({path(0)});
  const std::int64_t each = written({path(0), path(1)}) - one;
  const std::int64_t plainEach = written({path(0), "/b"}) - one - 2;
  std::vector<std::string> recent;
  std::int64_t size = one - each;
  while (size + each + plainEach + 2 <= kLargestPreferenceFile) {
    recent.push_back(path(static_cast<int>(recent.size())));
    size += each;
  }
  recent.push_back("/" + std::string(kLargestPreferenceFile - size - plainEach - 1, 'b'));
  ASSERT_GT(recent.size(), 200u);

  EXPECT_EQ(written(recent), kLargestPreferenceFile);
  Defaults();
  Get_Preferences();
  EXPECT_TRUE(presenter.Texts().empty());
  EXPECT_EQ(RecentFileArray.size(), recent.size());
  EXPECT_TRUE(RecentFileArray == recent);

  recent.back() += "b";
  written(recent);
  recent.pop_back();
  Defaults();
  Get_Preferences();
  EXPECT_TRUE(presenter.Texts().empty());
  EXPECT_EQ(RecentFileArray.size(), recent.size());
  EXPECT_TRUE(RecentFileArray == recent);
}

// A preference file linked from elsewhere (a folder of dotfiles on another
// file system) gets no second name beside it: its bytes are copied.
TEST_F(PreferenceFileTest, ADamagedFileLinkedFromAnotherFileSystemIsCopied) {
  QTemporaryDir elsewhere(QStringLiteral("/dev/shm/vesk-XXXXXX"));
  struct stat here {}, there {};
  fs::create_directories(folder.Folder());
  if (!elsewhere.isValid() || ::stat(folder.Folder().c_str(), &here) != 0 ||
      ::stat(elsewhere.path().toUtf8().constData(), &there) != 0 || here.st_dev == there.st_dev)
    GTEST_SKIP() << "no second file system at /dev/shm";
  const std::string target = elsewhere.path().toStdString() + "/vesk.plist";
  const std::string damaged = PropertyList("<key>Units</key><string>Statute</string>") + "</plist";
  WriteBytes(target, damaged);
  fs::create_symlink(target, File());
  Get_Preferences();
  EXPECT_EQ(PreferenceUnits, "Statute");
  Save_Preferences();
  EXPECT_EQ(presenter.Texts(), std::vector<std::string>{kReadError});
  EXPECT_EQ(ReadBytes(folder.File(kUnreadablePreferenceFileName)), damaged);
  Get_Preferences();
  EXPECT_EQ(presenter.Texts(), std::vector<std::string>{kReadError});
  EXPECT_EQ(PreferenceUnits, "Statute");

  // One over the bound is not copied: no reader of ours would take the copy.
  // It stays where it is, not replaced, and the writing message says so.
  presenter.Messages.clear();
  fs::remove(folder.File(kUnreadablePreferenceFileName));
  WriteBytes(target, damaged);
  fs::resize_file(target, 3 * kLargestPreferenceFile);
  Get_Preferences();
  Save_Preferences();
  EXPECT_EQ(presenter.Texts(),
            (std::vector<std::string>{kReadError, "An error occurred while writing com.quarlit.Vesk.plist."}));
  EXPECT_TRUE(fs::is_symlink(File()));
  EXPECT_EQ(fs::file_size(target), static_cast<std::uintmax_t>(3 * kLargestPreferenceFile));
  EXPECT_EQ(ReadBytes(target).substr(0, damaged.size()), damaged);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.Folder()), fs::directory_iterator()), 1);
}

TEST_F(PreferenceFileTest, TheRecentFileArrayIsTakenWholeOrNotAtAll) {
  std::string ten;
  std::vector<std::string> paths;
  for (int i = 0; i < 10; ++i) {
    paths.push_back("/d/" + std::to_string(i) + ".Vesk");
    ten += "<string>" + paths.back() + "</string>";
  }
  WriteBytes(File(), PropertyList("<key>RecentFiles</key><array>" + ten + "</array>"));
  Get_Preferences();
  EXPECT_EQ(RecentFileArray, paths);

  WriteBytes(File(), PropertyList("<key>RecentFiles</key><array><string>/a.Vesk</string><string/>"
                                  "<string>/b.Vesk</string></array><key>Port</key><integer>5</integer>"));
  Get_Preferences();
  EXPECT_TRUE(RecentFileArray.empty());
  EXPECT_EQ(PreferencePort, 5);
  EXPECT_TRUE(presenter.Texts().empty());
}

TEST_F(PreferenceFileTest, OpenRecentFollowsTheListReadAtStartUp) {
  auto entries = [] {
    std::vector<std::string> texts;
    for (int32_t i = 0; i < FileOpenRecent().Count(); ++i) texts.push_back(FileOpenRecent().Child(i)->Text());
    return texts;
  };
  Get_Preferences();
  EXPECT_EQ(entries(), (std::vector<std::string>{"-", "Clear Menu"}));

  std::string ten;
  for (int i = 0; i < 10; ++i) ten += "<string>/d/Alps &amp; " + std::to_string(i) + ".Vesk</string>";
  WriteBytes(File(), PropertyList("<key>RecentFiles</key><array>" + ten + "</array>"));
  Get_Preferences();
  ASSERT_EQ(FileOpenRecent().Count(), 12);
  EXPECT_EQ(FileOpenRecent().Child(9)->Text(), "Alps && 9");
  // A new document keeps the ten: the last drops out.
  Update_Recent_File("/d/new.Vesk");
  Save_Preferences();
  Get_Preferences();
  ASSERT_EQ(RecentFileArray.size(), 10u);
  EXPECT_EQ(RecentFileArray.front(), "/d/new.Vesk");
  EXPECT_EQ(RecentFileArray.back(), "/d/Alps & 8.Vesk");
}

TEST_F(PreferenceFileTest, AWindowAboveTheMainScreenIsNotStoredAsFourDigits) {
  Defaults();
  PreferenceLeft = 100, PreferenceTop = -22, PreferenceWidth = 400;
  Save_Preferences();
  EXPECT_NE(ReadBytes(File()).find("<string>0100-02204000312</string>"), std::string::npos);
  Get_Preferences();
  EXPECT_EQ(Preferences::Current(), Defaults());
}

TEST_F(PreferenceFileTest, OtherElementsAndKeysArePassedOver) {
  WriteBytes(File(), PropertyList("<date>2020</date><key>Colour</key><string>red</string>"
                                  "<key>PlusMinus</key><true/><key>Port</key><string>04</string>"
                                  "<key>Units</key><string><![CDATA[Statute]]></string>"));
  const auto time = Age(File());
  Get_Preferences();
  EXPECT_TRUE(PreferencePlusMinus);
  EXPECT_EQ(PreferencePort, 4);
  EXPECT_EQ(PreferenceUnits, "Statute");
  EXPECT_EQ(fs::last_write_time(File()), time);
}

TEST_F(PreferenceFileTest, OnlyTheFirstOlderFileFoundIsTakenOver) {
  const std::string first = PropertyList("<key>Port</key><integer>2</integer>");
  const std::string second = PropertyList("<key>Port</key><integer>9</integer>");
  WriteBytes(folder.File("com.fendaro.Vesk.plist"), first);
  WriteBytes(folder.File("net.pelloran.Vesk.plist"), second);
  Get_Preferences();
  EXPECT_EQ(PreferencePort, 2);
  EXPECT_FALSE(fs::exists(folder.File("com.fendaro.Vesk.plist")));
  EXPECT_EQ(ReadBytes(File()), first);
  EXPECT_EQ(ReadBytes(folder.File("net.pelloran.Vesk.plist")), second);
  // From now on the current name is read.
  Get_Preferences();
  EXPECT_EQ(PreferencePort, 2);
  EXPECT_EQ(ReadBytes(folder.File("net.pelloran.Vesk.plist")), second);

  // The current name wins over every older one.
  WriteBytes(folder.File(".com.fendaro.Vesk.plist"), second);
  Get_Preferences();
  EXPECT_EQ(PreferencePort, 2);
  EXPECT_TRUE(fs::exists(folder.File(".com.fendaro.Vesk.plist")));
  EXPECT_TRUE(presenter.Texts().empty());
}

TEST_F(PreferenceFileTest, TheOldestTextFormIsReadOnceAndReplaced) {
  const std::string text = folder.File("Vesk.txt");
  WriteBytes(text,
             "Cardinal:NSEW\rCoord:Seconds\rDistance:Nautical\rRecentFileCount:2\r/home/ann/a:b.Vesk\r"
             "/home/ann/c.Vesk\rDocumentFolder:/home/ann/x:y/\rPort:3\rWaitTime:45");
  Get_Preferences();
  EXPECT_FALSE(PreferencePlusMinus);
  EXPECT_EQ(PreferencePositionFormat, "Seconds");
  EXPECT_EQ(PreferenceUnits, "Nautical");
  EXPECT_EQ(RecentFileArray, (std::vector<std::string>{"/home/ann/a:b.Vesk", "/home/ann/c.Vesk"}));
  EXPECT_EQ(PreferenceDocumentFolder, "/home/ann/x:y/");
  EXPECT_EQ(PreferencePort, 3);
  EXPECT_EQ(PreferenceWaitTime, 30) << "a last line without CR is not read";
  EXPECT_FALSE(fs::exists(text));
  const Preferences read = Preferences::Current();
  Defaults();
  Get_Preferences();
  EXPECT_EQ(Preferences::Current(), read);
  EXPECT_TRUE(presenter.Texts().empty());
}

TEST_F(PreferenceFileTest, TheOldestTextFormStopsOnlyAtALineItCannotTake) {
  struct Case {
    std::string content;
    Preferences expected;
  };
  Preferences port3 = Defaults();
  port3.Port = 3;
  Preferences seconds = port3;
  seconds.PositionFormat = "Seconds";
  Preferences cardinal = port3;
  cardinal.PlusMinus = true;
  cardinal.Units = "Statute";
  Preferences oneFile = port3;
  oneFile.RecentFiles = {"/a.Vesk"};
  const Case cases[] = {
      {"Port:3\rRecentFileCount:9\r/a.Vesk\rUnits:Statute\r", port3},
      {"Port:3\rRecentFileCount:\rUnits:Statute\r", port3},
      {"Port:3\rno colon\rUnits:Statute\r", port3},
      // A refused value keeps its default; the lines after it are read.
      {"Port:3\rUnits:Imperial\rCoord:Seconds\r", seconds},
      {"Port:3\rCardinal:+-\rWindow:-1\rUnits:Statute\r", cardinal},
      {"Port:3\rRecentFileCount:2\r/a.Vesk\r/b.Vesk", oneFile},
      {"Port:3\r\nUnits:Statute\r", port3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    WriteBytes(folder.File("Vesk.txt"), c.content);
    fs::remove(File());
    Get_Preferences();
    EXPECT_EQ(Preferences::Current(), c.expected);
    EXPECT_FALSE(fs::exists(folder.File("Vesk.txt")));
    EXPECT_TRUE(fs::exists(File()));
    EXPECT_TRUE(presenter.Texts().empty());
  }
}

// Drops the calling thread's right to write where the permissions forbid it,
// which root otherwise keeps; gives it back at the end of the scope.
class WithoutFileOverride {
 public:
  WithoutFileOverride() {
    header_ = {_LINUX_CAPABILITY_VERSION_3, 0};
    syscall(SYS_capget, &header_, saved_);
    __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
    lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
    syscall(SYS_capset, &header_, lowered);
  }
  ~WithoutFileOverride() { syscall(SYS_capset, &header_, saved_); }

 private:
  __user_cap_header_struct header_{};
  __user_cap_data_struct saved_[2]{};
};

TEST_F(PreferenceFileTest, AFailedWriteLeavesTheEarlierFileAsItWas) {
  Defaults();
  Chosen().Apply();
  Save_Preferences();
  const std::string before = ReadBytes(File());
  PreferencePort = 7;
  fs::permissions(folder.Folder(), fs::perms::owner_read | fs::perms::owner_exec);
  {
    WithoutFileOverride guard;
    Save_Preferences();
  }
  fs::permissions(folder.Folder(), fs::perms::owner_all);
  EXPECT_EQ(presenter.Texts(),
            std::vector<std::string>{"An error occurred while writing com.quarlit.Vesk.plist."});
  EXPECT_EQ(ReadBytes(File()), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.Folder()), fs::directory_iterator()), 1);
}

// A file system of 64 kB of its own (a tmpfs) mounted at a folder, which
// Fill takes to its last byte and Free gives back. Mounting takes the right
// to administer the system; where it is not had, Mounted says so.
class SmallFileSystem {
 public:
  explicit SmallFileSystem(std::string at) : at_(std::move(at)) {
    fs::create_directories(at_);
    mounted_ = ::mount("tmpfs", at_.c_str(), "tmpfs", 0, "size=64k,mode=700") == 0;
  }
  ~SmallFileSystem() {
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;

  bool Mounted() const { return mounted_; }
  static constexpr const char* kFiller = "filler";
  void Fill() {
    const int fd = ::open((at_ + "/" + kFiller).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'x');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    ::close(fd);
  }
  void Free() { fs::remove(at_ + "/" + kFiller); }

 private:
  std::string at_;
  bool mounted_ = false;
};

// The names and bytes of a folder's files, the filler aside.
std::map<std::string, std::string> Contents(const std::string& folder) {
  std::map<std::string, std::string> contents;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name == SmallFileSystem::kFiller) continue;
    contents[name] =
        entry.is_symlink() ? "-> " + fs::read_symlink(entry.path()).string() : ReadBytes(entry.path());
  }
  return contents;
}

// The Preferences folder on a full disk: a start and a quit leave every file
// there as it was, byte for byte, add none, and bring the writing message
// wherever the file was to be written. Once there is room, the next start
// reads the user's settings and its quit writes them.
TEST_F(PreferenceFileTest, AFullDiskLeavesEveryFileAsItWas) {
  SmallFileSystem disk(folder.Folder());
  if (!disk.Mounted()) GTEST_SKIP() << "no file system can be mounted here";
  const Preferences defaults = Defaults();
  Chosen().Apply();
  Save_Preferences();
  const std::string sound = ReadBytes(File());
  const std::string damaged = sound.substr(0, sound.rfind('>'));
  const std::string older = "an older damaged file";
  // A preference file linked from another file system (outside the small
  // one), whose damaged bytes must be copied onto the full disk to be kept.
  const std::string elsewhere = folder.Root() + "/dotfiles/vesk.plist";
  const std::string copy = folder.File(kUnreadablePreferenceFileName);
  struct Case {
    const char* what;
    std::optional<std::string> file;
    std::optional<std::string> kept;
    bool linked;
    std::vector<std::string> started;  // the messages of a start
    Preferences read;
  };
  const Case cases[] = {
      {"no file", std::nullopt, std::nullopt, false, {kWriteError}, defaults},
      {"a sound file", sound, std::nullopt, false, {}, Chosen()},
      {"a damaged file beside an older one", damaged, older, false, {kReadError}, Chosen()},
      {"a damaged file linked from another file system", damaged, older, true, {kReadError}, Chosen()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const fs::directory_entry& entry : fs::directory_iterator(folder.Folder())) fs::remove(entry.path());
    if (c.file && c.linked) {
      WriteBytes(elsewhere, *c.file);
      fs::create_symlink(elsewhere, File());
    } else if (c.file) {
      WriteBytes(File(), *c.file);
    }
    if (c.kept) WriteBytes(copy, *c.kept);
    const auto before = Contents(folder.Folder());

    disk.Fill();
    presenter.Messages.clear();
    Get_Preferences();
    Save_Preferences();
    std::vector<std::string> messages = c.started;
    messages.push_back(kWriteError);
    EXPECT_EQ(presenter.Texts(), messages);
    EXPECT_EQ(Contents(folder.Folder()), before);
    if (c.linked) {
      EXPECT_EQ(ReadBytes(elsewhere), *c.file);
    }

    disk.Free();
    presenter.Messages.clear();
    Defaults();
    Get_Preferences();
    EXPECT_EQ(Preferences::Current(), c.read);
    Save_Preferences();
    // The damaged file is read again, and kept beside the sound one.
    const bool damagedFile = c.file == damaged;
    EXPECT_EQ(presenter.Texts(),
              damagedFile ? std::vector<std::string>{kReadError} : std::vector<std::string>{});
    if (damagedFile) {
      EXPECT_EQ(ReadBytes(copy), damaged);
    }
    Defaults();
    Get_Preferences();
    EXPECT_EQ(Preferences::Current(), c.read);
  }
}

// An empty preference file holds nothing to keep: it never takes the place of
// a kept copy that holds something.
TEST_F(PreferenceFileTest, AnEmptyFileIsNeverKeptInThePlaceOfACopy) {
  const std::string copy = folder.File(kUnreadablePreferenceFileName);
  WriteBytes(copy, "a damaged file");
  WriteBytes(File(), "");
  Get_Preferences();
  Save_Preferences();
  EXPECT_EQ(presenter.Texts(), std::vector<std::string>{kReadError});
  EXPECT_EQ(ReadBytes(copy), "a damaged file");
  EXPECT_NE(ReadBytes(File()).find("<key>Window</key>"), std::string::npos);
}

TEST_F(PreferenceFileTest, OlderFilesInAFolderThatCannotBeChangedAreReadWhereTheyAre) {
  WriteBytes(folder.File("com.fendaro.Vesk.plist"), PropertyList("<key>Port</key><integer>2</integer>"));
  WriteBytes(folder.File("Vesk.txt"), "Port:5\r");
  fs::permissions(folder.Folder(), fs::perms::owner_read | fs::perms::owner_exec);
  {
    WithoutFileOverride guard;
    // The rename fails: the file is read under its own name, once.
    Get_Preferences();
    EXPECT_EQ(PreferencePort, 2);
    EXPECT_TRUE(presenter.Texts().empty());
    fs::permissions(folder.Folder(), fs::perms::owner_all);
    fs::remove(folder.File("com.fendaro.Vesk.plist"));
    fs::permissions(folder.Folder(), fs::perms::owner_read | fs::perms::owner_exec);
    // The text form stays until the file that replaces it is written.
    Get_Preferences();
    EXPECT_EQ(PreferencePort, 5);
  }
  fs::permissions(folder.Folder(), fs::perms::owner_all);
  EXPECT_EQ(presenter.Texts(),
            std::vector<std::string>{"An error occurred while writing com.quarlit.Vesk.plist."});
  EXPECT_TRUE(fs::exists(folder.File("Vesk.txt")));
  EXPECT_FALSE(fs::exists(File()));
}

TEST_F(PreferenceFileTest, APreferencesFolderThatCannotBeHadIsReported) {
  WriteBytes(folder.Root() + "/plain", "not a folder");
  setenv("XDG_CONFIG_HOME", (folder.Root() + "/plain/config").c_str(), 1);
  Chosen().Apply();
  Get_Preferences();
  EXPECT_EQ(Preferences::Current(), Defaults());
  Save_Preferences();
  EXPECT_EQ(presenter.Texts(), std::vector<std::string>(2, "Vesk is unable to access the Preferences folder."));
}

TEST_F(PreferenceFileTest, NothingIsWrittenBeforeTheGlobalsAreFilled) {
  ASSERT_FALSE(Preference_Defaults_Set());
  Save_Preferences();
  EXPECT_FALSE(fs::exists(File()));
}

}  // namespace
}  // namespace vesk
