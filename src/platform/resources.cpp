/*
 * ResourcesFolder takes the test folder when one is set, otherwise Resources beside the
 * executable. It returns that folder as an absolute path ending in "/", and only when it is a
 * directory.
 */
#include "platform/resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace vesk {

namespace {
std::optional<std::string>& testFolder() {
  static std::optional<std::string> folder;
  return folder;
}
}  // namespace

std::optional<std::string> ResourcesFolder() {
  QString path = testFolder() ? QString::fromStdString(*testFolder())
                              : QCoreApplication::applicationDirPath() + QStringLiteral("/Resources");
  QFileInfo info(path);
  if (!info.isDir()) return std::nullopt;
  // absolutePath ends without a slash, so one is appended.
  return QDir(info.absoluteFilePath()).absolutePath().toStdString() + "/";
}

void SetResourcesFolderForTesting(std::optional<std::string> folder) { testFolder() = std::move(folder); }

}  // namespace vesk
