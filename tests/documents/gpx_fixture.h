#pragma once
// Shared set-up of the GPX tests: a document folder of its own, waypoint and
// route records built from plain values, and the outside checks of every
// file written: the GPX 1.1 schema (xmllint) and a read-back by GPSBabel.
#include <QTemporaryDir>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/record_fixture.h"

namespace vesk::test {

// One waypoint as a record holds it and as a reader of the file must see it.
struct Wpt {
  Wpt(std::string name, double lat, double lon, std::optional<float> ele = std::nullopt,
      std::string comment = "", std::optional<float> depth = std::nullopt)
      : Name(std::move(name)), Lat(lat), Lon(lon), Ele(ele), Comment(std::move(comment)), Depth(depth) {}

  std::string Name;  // record bytes
  double Lat = 0;
  double Lon = 0;
  std::optional<float> Ele;
  std::string Comment;  // record bytes
  std::optional<float> Depth;
  std::optional<std::string> ReadName;     // as read back, when not Name
  std::optional<std::string> ReadComment;  // as read back, when not Comment
};

// What GPSBabel reads from a file: one row per waypoint or route point.
struct ReadPoint {
  std::string Name;
  double Lat = 0;
  double Lon = 0;
  std::optional<double> Ele;
  std::string Description;
  std::optional<double> Depth;
};

class GpxTest : public RecordTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A record of the selected waypoint layout.
  static std::string Record(const Wpt& w);
  // Adds the waypoint to WaypointArray (WaypointCount follows).
  void AddWaypoint(const Wpt& w);
  // Adds a route header row, then its points (with a D210 link between two
  // points when links is set); RouteCount and RouteRecordCount follow.
  void AddRoute(const std::string& header, const std::vector<Wpt>& points, bool links = false);

  std::string Folder() const;  // ends with "/"
  std::string Read(const std::string& fileName) const;
  std::vector<std::string> GpxFiles() const;  // names, sorted
  std::string Status() const;
  std::vector<std::string> Messages() const { return presenter.Texts(); }

  // Checks the file against the schema and what GPSBabel reads back against
  // the waypoints (routes: the route points, in order).
  void ExpectWaypointsReadBack(const std::string& fileName, const std::vector<Wpt>& expected);
  void ExpectRoutePointsReadBack(const std::string& fileName, const std::vector<Wpt>& expected);
  // Files the test put there itself, left out of the checks at the end.
  std::set<std::string> Foreign;

  QTemporaryDir dir;

 private:
  std::vector<ReadPoint> readBack(const std::string& fileName, bool routes);
  void expectValid(const std::string& fileName);
  void expectReadBack(const std::string& fileName, const std::vector<Wpt>& expected, bool routes);
  std::set<std::string> checked_;
  uint8_t versions_[3] = {};
  std::string folder_;
};

// xmllint, GPSBabel and the schema are all at hand; else why not.
bool OraclesAvailable(std::string* why = nullptr);

// Text of a GPX file's lines: CR line ends shown as "\n" for readable diffs.
std::string Lines(const std::string& text);

}  // namespace vesk::test
