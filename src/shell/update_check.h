#pragma once
// Help > Check for Update: the version file on the update server against the
// program's own version.
#include <optional>
#include <string>

namespace vesk {

// The update server, plain HTTP, without a trailing "/".
extern const char* const kUpdateServer;
// The version file and the download, on the update server.
extern const char* const kUpdateVersionPath;
extern const char* const kUpdateDownloadPath;

// The menu handler of HelpCheckforUpdate; true on every path.
bool HelpCheckforUpdate_Action();

// Whether a reply has the form of a version number: 5 to 8 digits and full
// stops, major "." minor "." revision, the major not empty, neither full stop
// last.
bool Update_Reply_Is_Good(const std::string& reply);
// The version number of a good reply: (major x 100 + minor) x 100 + revision.
double Update_Version_Number(const std::string& reply);
// The program's own: major x 10000 + minor x 100 + revision.
double Own_Version_Number();

// Test seam: a server to ask instead ("http://127.0.0.1:port"); nothing
// restores the real one.
void SetUpdateServerForTesting(std::optional<std::string> server);

}  // namespace vesk
