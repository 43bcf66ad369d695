// Starting another program that outlives the ticker.
#include "platform/program_start.h"

#include <QFileInfo>
#include <QProcess>
#include <QStringList>

namespace twticker {

std::string startDetachedProgram(const std::string& program,
                                 const std::vector<std::string>& arguments) {
  const QString path = QString::fromStdString(program);
  const QFileInfo file(path);
  // A name alone would be looked for on PATH: only the program at this very place is started.
  if (!file.isAbsolute()) return program + ": not an absolute path";
  if (!file.exists()) return program + ": No such file or directory";
  if (!file.isFile() || !file.isExecutable()) return program + ": not an executable file";
  QStringList list;
  for (const std::string& argument : arguments) list << QString::fromStdString(argument);
  QProcess process;
  process.setProgram(path);
  process.setArguments(list);
  process.setWorkingDirectory(QStringLiteral("/"));
  process.setStandardInputFile(QProcess::nullDevice());
  process.setStandardOutputFile(QProcess::nullDevice());
  if (!process.startDetached()) {
    return program + ": " + process.errorString().toStdString();
  }
  return {};
}

}  // namespace twticker
