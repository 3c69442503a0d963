/*
 * Turns a DocumentContent into file bytes and back. DocumentFileBytes writes a 4-byte version, the
 * waypoint code, a count and counted records, then, when the document has routes, two codes, a row
 * count and tagged counted rows; read parses the same order through Reader, which pulls bytes from
 * any DocumentSource. Reader and the checks in read throw Stop on short or bad input, and
 * ReadDocumentFile catches it, so a single return value reports Loaded, Empty, Damaged or
 * ReadError. DocumentLimitMessage must approve a document before it is written, since putCount
 * keeps only 16 bits.
 */
#include "documents/document_codec.h"

#include <array>

#include "records/record_layouts.h"

namespace vesk {

namespace {

// The largest value a 2-byte count or length can hold; DocumentLimitMessage compares every count
// and length against it.
constexpr std::size_t kMaximumCount = 65535;

// ---- Writing

void putCount(std::string& out, std::size_t value) {
  // Big-endian: 300 becomes 0x01 0x2C. Values above 65535 lose their high bits, so a document is
  // checked with DocumentLimitMessage before it is written.
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
  out.push_back(static_cast<char>(value & 0xFF));
}

// Codes are four characters; anything else is made four so the layout holds.
void putCode(std::string& out, const std::string& code) { out += (code + "    ").substr(0, 4); }

// A 2-byte length, then the bytes: a record of 3 bytes takes 5.
void putCounted(std::string& out, const std::string& bytes) {
  putCount(out, bytes.size());
  out += bytes;
}

// A header row keeps its bytes in slot 0, any other row in slot 1; this returns whichever is
// filled.
const std::string& rowBytes(const RouteRow& row) { return row[0].empty() ? row[1] : row[0]; }

// ---- Reading

struct Stop {
  // Thrown from any depth of reading and returned by ReadDocumentFile as its result.
  DocumentReading Reading;
};

class MemorySource : public DocumentSource {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  Result Take(std::size_t count, std::string& out) override {
    // A shortfall consumes nothing and reports End, which Reader turns into Damaged.
    if (bytes_.size() - at_ < count) return Result::End;
    out.assign(bytes_.substr(at_, count));
    at_ += count;
    return Result::Read;
  }
  Result Peek() override { return at_ < bytes_.size() ? Result::Read : Result::End; }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

class Reader {
 public:
  explicit Reader(DocumentSource& source) : source_(source) {}

  // A zero count returns an empty string without asking the source, so an empty record costs no
  // call. A shortfall throws Damaged, a source error ReadError.
  std::string Bytes(std::size_t count) {
    std::string bytes;
    if (count != 0) check(source_.Take(count, bytes));
    return bytes;
  }
  uint8_t Byte() { return static_cast<uint8_t>(Bytes(1)[0]); }
  std::size_t Count() {
    std::string b = Bytes(2);
    // Big-endian: bytes 0x01 0x02 give 258.
    return static_cast<std::size_t>(static_cast<uint8_t>(b[0])) << 8 | static_cast<uint8_t>(b[1]);
  }
  std::string Counted() { return Bytes(Count()); }
  // Unlike Bytes, reaching the end here is normal; only a source error throws.
  bool AtEnd() {
    DocumentSource::Result result = source_.Peek();
    if (result == DocumentSource::Result::Error) throw Stop{DocumentReading::ReadError};
    return result == DocumentSource::Result::End;
  }

 private:
  static void check(DocumentSource::Result result) {
    if (result == DocumentSource::Result::Error) throw Stop{DocumentReading::ReadError};
    if (result == DocumentSource::Result::End) throw Stop{DocumentReading::Damaged};
  }
  DocumentSource& source_;
};

template <std::size_t N>
bool isOneOf(const std::string& code, const std::array<std::string_view, N>& codes) {
  for (std::string_view c : codes)
    if (code == c) return true;
  return false;
}

void damagedUnless(bool holds) {
  if (!holds) throw Stop{DocumentReading::Damaged};
}

DocumentReading read(Reader& in, DocumentContent& content) {
  in.Bytes(4);  // the writer's version is not checked
  content.WaypointType = in.Bytes(4);
  damagedUnless(IsDocumentWaypointType(content.WaypointType));
  const std::size_t waypoints = in.Count();
  content.WaypointCountRead = true;
  // A document of routes alone has a count of 0 and its route section next;
  // stopping at the 0 would lose the routes.
  if (waypoints == 0 && in.AtEnd()) return DocumentReading::Empty;
  content.Waypoints.reserve(waypoints);
  // Each waypoint record is taken as opaque counted bytes; its contents are not checked here.
  for (std::size_t i = 0; i < waypoints; ++i) content.Waypoints.push_back(in.Counted());
  // Nothing after the waypoints: a document without routes.
  if (in.AtEnd()) return DocumentReading::Loaded;

  content.RouteProtocol = in.Bytes(4);
  damagedUnless(IsDocumentRouteProtocol(content.RouteProtocol));
  content.RouteHeaderType = in.Bytes(4);
  damagedUnless(IsDocumentRouteHeaderType(content.RouteHeaderType));
  const std::size_t rows = in.Count();
  content.Routes.Rows.reserve(rows);
  for (std::size_t r = 0; r < rows; ++r) {
    const uint8_t tag = in.Byte();
    // Rows belong to a route: the first one starts it.
    damagedUnless(tag <= 1 && (r != 0 || tag == 0));
    std::string bytes = in.Counted();
    // A header is what starts a route: it is never empty.
    damagedUnless(tag != 0 || !bytes.empty());
    // Tag 0 rows are headers and each adds one route; tag 1 rows go into slot 1 of their RouteRow.
    if (tag == 0) {
      ++content.RouteCount;
      content.Routes.AppendRow(std::move(bytes), {});
    } else {
      content.Routes.AppendRow({}, std::move(bytes));
    }
  }
  // Any bytes left after the last row make the file Damaged.
  damagedUnless(in.AtEnd());
  return DocumentReading::Loaded;
}

}  // namespace

bool IsDocumentWaypointType(const std::string& code) { return isOneOf(code, kWaypointRecordTypeCodes); }
bool IsDocumentRouteProtocol(const std::string& code) { return code == "A200" || code == "A201"; }
bool IsDocumentRouteHeaderType(const std::string& code) { return isOneOf(code, kRouteHeaderRecordTypeCodes); }

DocumentReading ReadDocumentFile(DocumentSource& source, DocumentContent& content) {
  // Reset first, so that after a Stop the content holds only what this read got.
  content = {};
  Reader in(source);
  try {
    return read(in, content);
  } catch (const Stop& stop) {
    return stop.Reading;
  }
}

DocumentReading ReadDocumentFile(std::string_view bytes, DocumentContent& content) {
  MemorySource source(bytes);
  return ReadDocumentFile(source, content);
}

std::string DocumentLimitMessage(const DocumentContent& content) {
  // Route limits apply only when a route exists, as DocumentFileBytes writes no route section
  // otherwise.
  const bool routes = content.RouteCount != 0;
  if (content.Waypoints.size() > kMaximumCount)
    return "Vesk is unable to save this document: it holds more than 65,535 waypoints.";
  if (routes && content.Routes.Rows.size() > kMaximumCount)
    return "Vesk is unable to save this document: its routes hold more than 65,535 records.";
  bool tooLong = false;
  // Waypoint and route row lengths share one message; one oversized record is enough.
  for (const std::string& record : content.Waypoints) tooLong = tooLong || record.size() > kMaximumCount;
  if (routes)
    for (const RouteRow& row : content.Routes.Rows) tooLong = tooLong || rowBytes(row).size() > kMaximumCount;
  if (tooLong) return "Vesk is unable to save this document: it holds a record longer than 65,535 bytes.";
  return {};
}

// One waypoint record of 2 bytes and no routes gives 4 + 4 + 2 + 2 + 2 = 14 bytes.
std::string DocumentFileBytes(const DocumentContent& content) {
  std::string out;
  out.push_back(static_cast<char>(VeskVersionMajor));
  out.push_back(static_cast<char>(VeskVersionMinor));
  out.push_back(static_cast<char>(VeskVersionRevision));
  // The fourth version byte is always 0; read skips all four without checking them.
  out.push_back('\0');
  putCode(out, content.WaypointType);
  putCount(out, content.Waypoints.size());
  for (const std::string& record : content.Waypoints) putCounted(out, record);
  // With RouteCount 0, any rows in Routes are left out and the file ends after the waypoints.
  if (content.RouteCount != 0) {
    putCode(out, content.RouteProtocol);
    putCode(out, content.RouteHeaderType);
    putCount(out, content.Routes.Rows.size());
    for (const RouteRow& row : content.Routes.Rows) {
      const bool header = !row[0].empty();
      // Tag 0 marks a header (slot 0 filled), 1 any other row; read rebuilds the slots from the
      // tag.
      out.push_back(header ? '\0' : '\1');
      putCounted(out, rowBytes(row));
    }
  }
  return out;
}

}  // namespace vesk
