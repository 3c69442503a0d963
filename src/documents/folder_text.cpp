/*
 * Shortens a path for display until width says it fits limit: leading folders are dropped first
 * and marked with a leading "...", and a last component still too wide loses characters from its
 * middle, where "..." is then put.
 */
#include "documents/folder_text.h"

#include <QList>

#include "platform/text.h"

namespace vesk {

QString Fit_Folder_Text(const std::string& path, const TextWidth& width, const std::function<int()>& limit) {
  // Whole characters, so a cut never falls inside one.
  QList<uint> text = ToScreenText(path).toUcs4();
  auto asString = [](const QList<uint>& chars) {
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.data()), chars.size());
  };
  // A trailing '/' is dropped, but a lone root "/" stays.
  if (!text.isEmpty() && text.back() == '/' && text.size() > 1) text.removeLast();

  bool leadingDropped = false;
  bool middleCut = false;
  while (width(asString(text)) > limit()) {
    // The root's "/" goes with the first component.
    qsizetype slash = text.indexOf('/', text.startsWith('/') ? 1 : 0);
    if (slash >= 0) {
      text.remove(0, slash + 1);
      leadingDropped = true;
    } else {
      if (text.isEmpty()) break;
      text.removeAt(text.size() / 2);
      middleCut = true;
    }
  }

  QString fitted = asString(text);
  if (middleCut) {
    qsizetype n = text.size();
    // "Trips" loses index 2 to become "Trps", shown as "Tr...ps".
    fitted = asString(text.mid(0, n / 2 + n % 2)) + QStringLiteral("...") + asString(text.mid(n / 2 + n % 2));
  } else if (leadingDropped) {
    fitted.prepend(QStringLiteral("..."));
  }
  return fitted;
}

}  // namespace vesk
