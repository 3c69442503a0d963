// The system's version as the system states it, from the texts of its
// os-release file and of /etc/debian_version.
#include <gtest/gtest.h>

#include <string>

#include "platform/system_check.h"

namespace vesk {
namespace {

TEST(SystemVersion, IsTheVersionTheSystemStates) {
  // A Debian 12 os-release text, shared by the cases that pair it with different debian_version
  // texts.
  const std::string debian12 =
      "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n"
      "VERSION=\"12 (bookworm)\"\nVERSION_CODENAME=bookworm\nID=debian\n";
  struct Case {
    const char* what;
    std::string osRelease, debianVersion, version;
  };
  // Each case gives the os-release text, the debian_version text and the expected version.
  // debian_version is taken when it extends VERSION_ID (12.11 and 12.0 under 12) or when there is
  // no VERSION_ID. A codename or another release leaves VERSION_ID as the answer. Values may be
  // unquoted or in single or double quotes, and an escaped character is kept. Only the exact key
  // VERSION_ID counts, and its last assignment wins.
  const Case cases[] = {
      {"Debian's point release", debian12, "12.11\n", "12.11"},
      {"a first release keeps its .0", debian12, "12.0\n", "12.0"},
      {"Ubuntu's debian_version names a codename", "NAME=\"Ubuntu\"\nVERSION_ID=\"22.04\"\n", "bookworm/sid\n",
       "22.04"},
      {"a debian_version of another release", debian12, "11.9\n", "12"},
      {"no debian_version", "ID=fedora\nVERSION_ID=39\n", "", "39"},
      {"single quotes and escapes", "VERSION_ID='3.19.1'\n", "", "3.19.1"},
      {"an escaped quote stays in", "VERSION_ID=\"1\\\"2\"\n", "", "1\"2"},
      {"a later assignment wins", "VERSION_ID=1\nVERSION_ID=2\n", "", "2"},
      {"a key that only ends alike", "SYSEXT_VERSION_ID=9\nVERSION_ID=3\n", "", "3"},
      {"Debian testing names no VERSION_ID", "ID=debian\n", "trixie/sid\n", "trixie/sid"},
      {"nothing said", "ID=arch\nBUILD_ID=rolling\n", "", ""},
  };
  for (const Case& c : cases) {
    // Puts the case's description into any failure from this iteration.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(SystemVersionText(c.osRelease, c.debianVersion), c.version);
  }
}

}  // namespace
}  // namespace vesk
