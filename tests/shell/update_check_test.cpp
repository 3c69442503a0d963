/*
 * Checks the update check against a scripted HTTP server on 127.0.0.1. Each request takes the next
 * Answer from Script and records its request line and the cursor at that moment. It may also run
 * AtRequest inside the check's wait. The fixture sets the program's own version to 1.2.3 and
 * points the check at the server. The tests cover reply comparison, the repeat after a bad reply,
 * dialogs and the download launch, a close deferred until the check ends, a missing server, and
 * silent timeouts.
 */
#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QRadioButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/cursor.h"
#include "records/module_state.h"
#include "shell/update_check.h"
#include "support/queued_input.h"
#include "support/scripted_presenter.h"
#include "shell_fixture.h"

namespace vesk {
namespace {

// What the server does with one request.
struct Answer {
  // Body sends Status and Text, then closes. Silent sends nothing. Hangup closes without a reply.
  // Endless sends a 200 header and then an unending body.
  enum Kind { Body, Silent, Hangup, Endless } What = Body;
  std::string Text = {};
  int Status = 200;
};

Answer Reply(std::string text) { return {Answer::Body, std::move(text), 200}; }

const std::string kErrorPage =
    "<!DOCTYPE html><html><head><title>404 Not Found</title></head><body><h1>Not Found</h1></body></html>\n";

// A small HTTP server on 127.0.0.1 that answers each request from a script.
// It runs on the test's thread: the check's wait lets its events run.
class ScriptedServer : public QObject {
 public:
  ScriptedServer() {
    // Listens on a port the system picks; Url reads it back through serverPort.
    server_.listen(QHostAddress::LocalHost);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        // Parenting each socket to the server deletes the socket along with the server.
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onRequest(socket); });
      }
    });
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(server_.serverPort()); }

  std::deque<Answer> Script;
  std::vector<std::string> RequestLines;
  std::vector<MouseCursor> CursorAtRequest;
  std::function<void()> AtRequest;  // runs inside the check's wait

 private:
  void onRequest(QTcpSocket* socket) {
    // Bytes are kept per socket until the header block is complete, because one request may arrive
    // in several reads.
    QByteArray& seen = pending_[socket];
    seen += socket->readAll();
    // A request counts only once the blank line ending its headers has arrived.
    if (!seen.contains("\r\n\r\n")) return;
    RequestLines.push_back(seen.left(seen.indexOf("\r\n")).toStdString());
    CursorAtRequest.push_back(ApplicationCursor());
    if (AtRequest) AtRequest();
    seen.clear();
    // With the script used up, any further request is hung up on instead of left waiting.
    Answer answer = Script.empty() ? Answer{Answer::Hangup} : Script.front();
    if (!Script.empty()) Script.pop_front();
    switch (answer.What) {
      case Answer::Silent:
        return;
      case Answer::Hangup:
        socket->disconnectFromHost();
        return;
      case Answer::Endless: {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n");
        auto* timer = new QTimer(socket);
        connect(timer, &QTimer::timeout, socket, [socket] {
          // Adds 4096 bytes each millisecond while less than 64 KiB is queued, so the body never
          // ends but the buffer stays bounded.
          if (socket->bytesToWrite() < (1 << 16)) socket->write(QByteArray(4096, '1'));
        });
        timer->start(1);
        return;
      }
      case Answer::Body: {
        // Status 200 gets " OK" and every other status gets " Not Found". Content-Length tells the
        // client where the body ends before the close.
        QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.Status) +
                          (answer.Status == 200 ? " OK" : " Not Found") +
                          "\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: " +
                          QByteArray::number(static_cast<qsizetype>(answer.Text.size())) + "\r\n\r\n";
        socket->write(head + QByteArray::fromStdString(answer.Text));
        socket->disconnectFromHost();
        return;
      }
    }
  }

  QTcpServer server_;
  std::map<QTcpSocket*, QByteArray> pending_;
};

class UpdateCheckTest : public test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    CR = "\r";
    LF = "\n";
    // The default own version is 1.2.3; cases override it through SetOwn.
    SetOwn(1, 2, 3);
    SetUpdateServerForTesting(server.Url());
  }
  void TearDown() override {
    SetUpdateServerForTesting(std::nullopt);
    ShellTest::TearDown();
  }
  static void SetOwn(uint8_t major, uint8_t minor, uint8_t revision) {
    VeskVersionMajor = major;
    VeskVersionMinor = minor;
    VeskVersionRevision = revision;
  }

  ScriptedServer server;
  test::ScriptedPresenter presenter;
};

const char* const kUpToDate = "Your version of Vesk is up to date.";
const char* const kNewVersion = "A new version of Vesk is available.";
const char* const kInvalid = "Invalid response received from server.";
const char* const kNoResponse = "No response received from server.";

TEST_F(UpdateCheckTest, RepliesAreTestedAndCompared) {
  struct Case {
    std::vector<Answer> Replies;
    uint8_t Major, Minor, Revision;
    const char* Shown;
  };
  const Answer error404{Answer::Body, kErrorPage, 404};
  // A second reply is what the check's repeat gets after a bad first one. Any difference from the
  // own version shows the new-version message, even an older "1.2.2". "1..23" equals own 1.0.23
  // and "1.100.0" equals 2.0.0 under the arithmetic tested at the end. The shown text follows the
  // second reply: an empty body gives no response, while "1.2" or a 404 page gives invalid.
  const std::vector<Case> cases = {
      {{Reply("1.2.3")}, 1, 2, 3, kUpToDate},
      {{Reply("1.2.4")}, 1, 2, 3, kNewVersion},
      {{Reply("1.2.2")}, 1, 2, 3, kNewVersion},
      {{Reply("10.20"), Reply("1.2.3")}, 1, 2, 3, kUpToDate},
      {{Reply("10.20."), Reply("1.2.3")}, 1, 2, 3, kUpToDate},
      {{Reply("1.2.3b"), Reply("1.2.3")}, 1, 2, 3, kUpToDate},
      {{Reply("10.20.300"), Reply("1.2.4")}, 1, 2, 3, kNewVersion},
      {{Reply(".1.2.3"), Reply(".1.2.3")}, 1, 2, 3, kInvalid},
      {{Reply("12345"), Reply("12345")}, 1, 2, 3, kInvalid},
      {{Reply("1..23")}, 1, 0, 23, kUpToDate},
      {{Reply("1.100.0")}, 2, 0, 0, kUpToDate},
      {{error404, error404}, 1, 2, 3, kInvalid},
      {{Reply("1.2.3x"), Reply("")}, 1, 2, 3, kNoResponse},
      {{Reply(""), Reply("1.2")}, 1, 2, 3, kInvalid},
      {{Reply(std::string(1 << 20, '1')), Answer{Answer::Endless}}, 1, 2, 3, kInvalid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Replies.front().Text.substr(0, 20) + " then " +
                 (c.Replies.size() > 1 ? c.Replies[1].Text.substr(0, 20) : std::string("-")));
    server.Script.assign(c.Replies.begin(), c.Replies.end());
    server.RequestLines.clear();
    server.CursorAtRequest.clear();
    presenter.Messages.clear();
    // Cancel answers a new-version dialog, so no download is ever launched in these cases.
    presenter.Answers = {DialogAnswer::Cancel};
    SetOwn(c.Major, c.Minor, c.Revision);
    EXPECT_TRUE(HelpCheckforUpdate_Action());
    EXPECT_EQ(server.RequestLines.size(), c.Replies.size()) << "one request, and one repeat after a bad reply";
    for (const std::string& line : server.RequestLines) EXPECT_EQ(line, "GET /vesk/version.txt HTTP/1.1");
    // The cursor is Wait while each request is served and back to Standard once the check returns.
    for (MouseCursor cursor : server.CursorAtRequest) EXPECT_EQ(cursor, MouseCursor::Wait);
    EXPECT_EQ(ApplicationCursor(), MouseCursor::Standard);
    ASSERT_EQ(presenter.Messages.size(), 1u);
    EXPECT_EQ(presenter.Messages[0].Message, c.Shown);
    EXPECT_TRUE(presenter.Launched.empty());
  }
}

TEST_F(UpdateCheckTest, TheDialogsAndTheDownload) {
  server.Script = {Reply("1.2.3")};
  HelpCheckforUpdate_Action();
  ASSERT_EQ(presenter.Messages.size(), 1u);
  const MessageDialog& upToDate = presenter.Messages[0];
  // The up-to-date dialog shows none of its three buttons.
  EXPECT_FALSE(upToDate.ActionButton.Visible);
  EXPECT_FALSE(upToDate.CancelButton.Visible);
  EXPECT_FALSE(upToDate.AlternateActionButton.Visible);

  server.Script = {Reply("1.3.0"), Reply("1.3.0")};
  // Answers are used one per dialog: the first check's offer is cancelled, and the second check's
  // offer is accepted.
  presenter.Answers = {DialogAnswer::Cancel, DialogAnswer::Action};
  HelpCheckforUpdate_Action();
  EXPECT_TRUE(presenter.Launched.empty()) << "cancel opens nothing";
  HelpCheckforUpdate_Action();
  // The download address is the update server's base followed by /vesk/download/vesk.tar.gz.
  EXPECT_EQ(presenter.Launched, std::vector<std::string>{server.Url() + "/vesk/download/vesk.tar.gz"});
  ASSERT_EQ(presenter.Messages.size(), 3u);
  const MessageDialog& offer = presenter.Messages[2];
  EXPECT_EQ(offer.Message, kNewVersion);
  EXPECT_EQ(offer.Explanation,
            "To install the new version, click the Download button.\r\n"
            "After the download ends, unpack the vesk.tar.gz file and install Vesk as its README describes.");
  EXPECT_EQ(offer.ActionButton.Caption, "Download");
  EXPECT_TRUE(offer.ActionButton.Visible);
  EXPECT_TRUE(offer.CancelButton.Visible);
  EXPECT_FALSE(offer.AlternateActionButton.Visible);
  EXPECT_EQ(offer.Title, "");
}

// A download the desktop cannot open, whether it refuses the link at once or
// its opener fails afterwards (no web browser), shows the link's address so
// that the user can open it by hand.
TEST_F(UpdateCheckTest, ADownloadTheDesktopCannotOpenShowsItsAddress) {
  const std::string told =
      "Vesk was unable to open " + server.Url() + "/vesk/download/vesk.tar.gz.  Open it in a web browser.";
  for (bool refusedAtOnce : {false, true}) {
    SCOPED_TRACE(refusedAtOnce ? "refused at once" : "the opener fails");
    server.Script = {Reply("1.3.0")};
    presenter.Messages.clear();
    presenter.OpenerFailures.clear();
    presenter.Answers = {DialogAnswer::Action};
    // A false LaunchResult makes the launch refuse at once. A true one accepts it and records a
    // failure callback, which the test then runs itself.
    presenter.LaunchResult = !refusedAtOnce;
    HelpCheckforUpdate_Action();
    if (!refusedAtOnce) {
      EXPECT_EQ(presenter.Texts(), std::vector<std::string>{kNewVersion}) << "nothing said while the opener runs";
      ASSERT_EQ(presenter.OpenerFailures.size(), 1u);
      // Running the stored callback stands for the opener failing after the launch returned.
      presenter.OpenerFailures[0]();
    }
    EXPECT_EQ(presenter.Texts(), (std::vector<std::string>{kNewVersion, told}));
  }
}

// With unsaved changes, the main window's close asked for during the check
// asks its question once the check has ended; a click meanwhile is dropped.
TEST_F(UpdateCheckTest, ACloseDuringTheCheckWaitsForItsEndAndAClickIsDropped) {
  Window1Class& w = Window1();
  w.show();
  QApplication::processEvents();
  ChangeFlag = true;
  server.Script = {Reply("1.2.3")};
  // Runs while the check waits: a close event and a click are queued for the window.
  server.AtRequest = [&] {
    QCoreApplication::postEvent(&w, new QCloseEvent);
    test::QueueClick(*w.RadioButton1);
  };
  // The first Cancel answers the up-to-date message, and the second answers the save question, so
  // the window stays open.
  presenter.Answers = {DialogAnswer::Cancel, DialogAnswer::Cancel};
  HelpCheckforUpdate_Action();
  EXPECT_EQ(presenter.Texts(), std::vector<std::string>{kUpToDate});
  // The deferred close runs only when events are processed after the check has returned.
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  EXPECT_EQ(presenter.Texts(),
            (std::vector<std::string>{kUpToDate, "Do you want to save the changes that were made to this document?"}));
  EXPECT_TRUE(w.isVisible());
  // RadioButton3 is still chosen because the click on RadioButton1 queued during the check was
  // dropped.
  EXPECT_TRUE(w.RadioButton3->isChecked());
  ChangeFlag = false;
}

TEST_F(UpdateCheckTest, NoServerIsNoResponse) {
  // Listening and then closing gives a port number that is known and no longer served.
  QTcpServer closed;
  closed.listen(QHostAddress::LocalHost);
  SetUpdateServerForTesting("http://127.0.0.1:" + std::to_string(closed.serverPort()));
  closed.close();
  HelpCheckforUpdate_Action();
  EXPECT_EQ(presenter.Texts(), std::vector<std::string>{kNoResponse});
  EXPECT_EQ(ApplicationCursor(), MouseCursor::Standard);
}

TEST_F(UpdateCheckTest, AServerThatNeverAnswersTimesOutTwice) {
  server.Script = {Answer{Answer::Silent}, Answer{Answer::Silent}};
  QElapsedTimer clock;
  clock.start();
  HelpCheckforUpdate_Action();
  // Two silent waits must take at least 9.9 s together and end well under 20 s.
  EXPECT_GE(clock.elapsed(), 9900);
  EXPECT_LT(clock.elapsed(), 20000);
  EXPECT_EQ(server.RequestLines.size(), 2u);
  EXPECT_EQ(presenter.Texts(), std::vector<std::string>{kNoResponse});
}

TEST(UpdateReply, VersionArithmetic) {
  EXPECT_EQ(Update_Version_Number("1..23"), 10023);
  EXPECT_EQ(Update_Version_Number("1.100.0"), 20000);
  EXPECT_EQ(Update_Version_Number("10.4.12"), 100412);
  EXPECT_DOUBLE_EQ(Update_Version_Number("1.2.3.4"), 10203.4);
}

}  // namespace
}  // namespace vesk
