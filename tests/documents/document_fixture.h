#pragma once
// Shared set-up of the document tests: the record state start-up makes, an
// empty document in a fresh main window, scripted dialogs and a document
// folder of its own.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <string>
#include <vector>

#include "records/module_state.h"
#include "support/scripted_presenter.h"

namespace vesk::test {

class DocumentTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Makes these waypoints of this type the document, as a download leaves it.
  void SetWaypoints(const std::string& type, std::vector<std::string> records);
  // Makes these rows the document's routes ("" in column 0: a column-1 row).
  void SetRoutes(const std::string& protocol, const std::string& headerType, RouteTable rows);

  std::string Folder() const { return folder.path().toStdString(); }
  std::string PathOf(const std::string& name) const { return Folder() + "/" + name; }
  std::string ReadBytes(const std::string& path) const;
  void WriteBytes(const std::string& path, const std::string& bytes) const;
  // The names in the document folder.
  std::vector<std::string> FolderNames() const;

  QTemporaryDir folder;
  ScriptedPresenter presenter;
};

// 2-byte big-endian count.
std::string Count(size_t value);
// A count, then the bytes.
std::string Counted(const std::string& bytes);

}  // namespace vesk::test
