/*
 * Checks for another release: HelpCheckforUpdate_Action fetches the version file, retrying once,
 * tests its form with Update_Reply_Is_Good, turns it into a number with Update_Version_Number and
 * compares that with Own_Version_Number. An equal number shows the up-to-date dialog; any other
 * number offers the download, whose address goes to OpenWithDesktop. Tests can point both
 * addresses at another server through SetUpdateServerForTesting.
 */
#include "shell/update_check.h"

#include "platform/cursor.h"
#include "platform/dialogs.h"
#include "platform/http.h"
#include "records/module_state.h"
#include "records/show_message.h"
#include "shell/desktop_open.h"

namespace vesk {

const char* const kUpdateServer = "http://updates.vesk.invalid";
const char* const kUpdateVersionPath = "/vesk/version.txt";
// Vesk reaches Linux as its source, built and installed as its README says.
const char* const kUpdateDownloadPath = "/vesk/download/vesk.tar.gz";

namespace {

// Passed to HttpGet as its timeout on each of the two tries at most.
constexpr int kTimeoutSeconds = 5;
// A version file is at most 8 characters; anything much longer is not one.
constexpr std::size_t kMaxReplyBytes = 256;

// A function-local static, so the override exists before any caller reads it and stays set for the
// rest of the run.
std::optional<std::string>& testServer() {
  static std::optional<std::string> server;
  return server;
}

// Gives the test server when one is set, else kUpdateServer; both the version request and the
// download address are built on it.
std::string server() { return testServer() ? *testServer() : std::string(kUpdateServer); }

// The number at the start of the text: digits, then a full stop and more
// digits; 0 when it starts with neither. Independent of the C locale.
double leadingNumber(const std::string& text) {
  double value = 0;
  std::size_t i = 0;
  // Example: "12" gives 1, then 12; "3.25" gives 3, then 3.2, then 3.25.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
  if (i < text.size() && text[i] == '.') {
    double scale = 0.1;
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, scale /= 10) value += (text[i] - '0') * scale;
  }
  return value;
}

void showUpToDate() {
  MessageDialog dialog;
  dialog.Message = "Your version of Vesk is up to date.";
  dialog.ActionButton.Visible = false;
  dialog.CancelButton.Visible = false;
  dialog.AlternateActionButton.Visible = false;
  dialog.ShowModal();
}

void offerDownload() {
  MessageDialog dialog;
  dialog.ActionButton.Caption = "Download";
  dialog.ActionButton.Visible = true;
  dialog.CancelButton.Visible = true;
  dialog.AlternateActionButton.Visible = false;
  dialog.Message = "A new version of Vesk is available.";
  dialog.Explanation = "To install the new version, click the Download button." + CR + LF +
                       "After the download ends, unpack the vesk.tar.gz file and install Vesk as its README "
                       "describes.";
  if (dialog.ShowModal() == DialogAnswer::Action)
    OpenWithDesktop(server() + kUpdateDownloadPath, "Open it in a web browser.");
}

}  // namespace

bool Update_Reply_Is_Good(const std::string& reply) {
  // The shortest good reply has five characters, as in "1.2.3"; the checks below then require both
  // full stops, something before the first one and something after each of them.
  if (reply.size() < 5) return false;
  const auto first = reply.find('.');
  if (first == std::string::npos || first == 0) return false;
  if (first + 1 == reply.size()) return false;
  const auto second = reply.find('.', first + 1);
  if (second == std::string::npos || second + 1 == reply.size()) return false;
  // Any character other than a digit or a full stop, a trailing newline included, rejects the
  // reply.
  for (char c : reply)
    if (c != '.' && (c < '0' || c > '9')) return false;
  return reply.size() <= 8;
}

// Expects a reply that passed Update_Reply_Is_Good, so both full stops are found. Example:
// "1.10.3" gives (1 x 100 + 10) x 100 + 3 = 11003.
double Update_Version_Number(const std::string& reply) {
  const auto first = reply.find('.');
  const auto second = reply.find('.', first + 1);
  const double major = leadingNumber(reply.substr(0, first));
  const double minor = leadingNumber(reply.substr(first + 1, second - first - 1));
  const double revision = leadingNumber(reply.substr(second + 1));
  return (major * 100 + minor) * 100 + revision;
}

double Own_Version_Number() {
  // Uses the same scale as the reply: version 1.10.3 gives 10000 + 1000 + 3 = 11003, so equal
  // versions give equal numbers.
  return VeskVersionMajor * 10000.0 + VeskVersionMinor * 100.0 + VeskVersionRevision;
}

bool HelpCheckforUpdate_Action() {
  SetApplicationCursor(MouseCursor::Wait);
  const std::string url = server() + kUpdateVersionPath;
  bool repeated = false;
  std::string reply;
  bool good = false;
  // At most two requests: a reply that fails the form check, an empty one included, is asked for
  // once more, and the second reply stands whatever it is.
  for (;;) {
    reply = HttpGet(url, kTimeoutSeconds, kMaxReplyBytes);
    good = Update_Reply_Is_Good(reply);
    if (good || repeated) break;
    repeated = true;
  }
  // The standard cursor comes back before any message or dialog is shown.
  SetApplicationCursor(MouseCursor::Standard);

  if (!good) {
    // An empty reply after both tries counts as no response; any other reply that failed the check
    // counts as invalid.
    Show_Message(reply.empty() ? "No response received from server." : "Invalid response received from server.");
    return true;
  }
  // Compares for equality only, so a server version lower than the program's own also offers the
  // download.
  if (Update_Version_Number(reply) == Own_Version_Number())
    showUpToDate();
  else
    offerDownload();
  return true;
}

void SetUpdateServerForTesting(std::optional<std::string> server) { testServer() = std::move(server); }

}  // namespace vesk
