/*
 * Performs one blocking GET by running a local event loop until the reply finishes, the timer
 * fires or the body passes maxBytes. Whichever comes first sets done and quits the loop, and later
 * signals then do nothing.
 */
#include "platform/http.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include "platform/display_events.h"

namespace vesk {

std::string HttpGet(const std::string& url, int timeoutSeconds, std::size_t maxBytes) {
  QNetworkAccessManager manager;
  QNetworkRequest request(QUrl(QString::fromStdString(url)));
  QNetworkReply* reply = manager.get(request);
  QByteArray body;
  bool timedOut = false;
  bool done = false;
  QEventLoop loop;
  QTimer timer;
  timer.setSingleShot(true);
  timer.setTimerType(Qt::PreciseTimer);

  auto take = [&] {
    // Reads at most maxBytes + 1 bytes in all, so an overflow can be detected: with maxBytes 100
    // and 60 bytes held, room is 41.
    const qint64 room = static_cast<qint64>(maxBytes + 1) - body.size();
    if (room > 0) body += reply->read(room);
    if (static_cast<std::size_t>(body.size()) > maxBytes && !done) {
      done = true;
      reply->abort();
      loop.quit();
    }
  };
  QObject::connect(reply, &QNetworkReply::readyRead, &loop, take);
  QObject::connect(reply, &QNetworkReply::finished, &loop, [&] {
    if (done) return;
    take();
    done = true;
    loop.quit();
  });
  QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
    if (done) return;
    timedOut = true;
    done = true;
    reply->abort();
    loop.quit();
  });
  timer.start(timeoutSeconds * 1000);
  if (!done) {
    // Clicks and keys meanwhile are dropped; a close or quit waits for the answer.
    UserInputHold hold;
    loop.exec();
  }
  timer.stop();
  // Stops further signals from the reply from reaching lambdas whose captured locals are about to
  // go.
  reply->disconnect(&loop);
  // A time-out drops any part of the body already read. A failed connection returns whatever
  // arrived, which may be nothing.
  if (timedOut) return {};
  return body.toStdString();
}

}  // namespace vesk
