/*
 * Checks how Fit_Folder_Text shortens a folder path to a pixel width, using a measure of ten
 * pixels per code point and a limit of ten pixels per allowed character.
 */
#include "documents/folder_text.h"

#include <gtest/gtest.h>

#include <QList>

namespace vesk {
namespace {

// Ten pixels a character, so a limit of 250 holds 25 characters.
std::string Fit(const std::string& path, int characters = 25) {
  // toUcs4 counts code points, so a character that takes several UTF-8 bytes still measures as one
  // character.
  return Fit_Folder_Text(
      path, [](const QString& text) { return 10 * static_cast<int>(text.toUcs4().size()); },
      [characters] { return 10 * characters; })
      .toStdString();
}

TEST(FolderText, FitsByDroppingComponentsThenCuttingTheMiddle) {
  struct Case {
    std::string path;
    int characters;
    std::string text;
  };
  // A trailing slash is dropped before fitting, and an empty path stays empty even at zero width,
  // while a non-empty one that cannot fit gives "..." alone.
  const Case cases[] = {
      {"/home/ann/", 25, "/home/ann"},
      {"/home/ann", 25, "/home/ann"},
      {"/", 25, "/"},
      {"", 25, ""},
      {"", 0, ""},
      {"/home/ann/Documents/GPS Data/", 25, "...ann/Documents/GPS Data"},
      {"/home/ann/Documents/GPS Data/", 18, "...Documents/GPS Data"},
      {"/home/ann/Documents/GPS Data/", 17, "...GPS Data"},
      // A single component keeps the root's "/" that goes with it.
      {"/ABCDEFGHIJ", 4, "/A...IJ"},
      {"ABCDEFGHIJ", 4, "AB...IJ"},
      {"/home/ABCDEFGHI/", 4, "AB...HI"},
      {"/data/\xC3\x84\xC3\x96\xC3\x9C\xC3\x84\xC3\x96\xC3\x9C/", 4, "\xC3\x84\xC3\x96...\xC3\x96\xC3\x9C"},
      {"/a/b", 0, "..."},
  };
  for (const Case& c : cases) EXPECT_EQ(Fit(c.path, c.characters), c.text) << c.path << " " << c.characters;
}

}  // namespace
}  // namespace vesk
