#pragma once
// The document file: the waypoints and routes of one download with their
// record types, in the program's own binary format. Counts and lengths are
// 2-byte big-endian.
#include <string>

namespace vesk {

// Asks for a name (File > Save As) and writes the document to a new file.
// False when it was saved; true when the dialog was cancelled or the save
// failed (the user has been told).
bool Save_File();
// Reads the document file at path into the document and the main window.
// False when it was loaded; true when not.
bool Open_File(const std::string& path);
// Asks whether unsaved changes are to be saved first. True: the caller drops
// its action.
bool Save_Changes_Prompt();

// A document's name ends with ".Vesk", taken in any letter case: "Trip.vesk"
// names a document as "Trip.Vesk" does.
constexpr const char* kDocumentEnding = ".Vesk";
bool HasDocumentEnding(const std::string& path);
// The filter of the open and save dialogs.
constexpr const char* kDocumentFilter = "Vesk document (*.Vesk)";

}  // namespace vesk
