#pragma once
// A folder path made to fit a label: leading components dropped, then the
// middle cut, each cut marked with "...".
#include <QString>
#include <functional>
#include <string>

namespace vesk {

// The width of a text in pixels.
using TextWidth = std::function<int(const QString&)>;

// path's display text within limit pixels, measured by width. The limit is
// asked anew on every pass.
QString Fit_Folder_Text(const std::string& path, const TextWidth& width, const std::function<int()>& limit);

}  // namespace vesk
