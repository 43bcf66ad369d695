// Starting a detached program: only by its absolute path, its arguments handed over as they are
// (no shell reads them), and the reason when it cannot start.
#include "platform/program_start.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <string>
#include <vector>

namespace twticker {
namespace {

class ProgramStartTest : public testing::Test {
 protected:
  // A program that writes each argument it gets on a line of its own, then "done".
  std::string writeRecorder() {
    const QString path = m_dir.filePath(QStringLiteral("recorder"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >" + out() +
                ".part\nmv " + out() + ".part " + out() + "\n")
                   .c_str());
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path.toStdString();
  }
  std::string out() const { return m_dir.filePath(QStringLiteral("arguments")).toStdString(); }

  QTemporaryDir m_dir;
};

TEST_F(ProgramStartTest, TheArgumentsArriveAsTheyAreWithNoShellReadingThem) {
  const std::vector<std::string> arguments{"--port", "8190", "two words", "$(touch x)", "*", ";"};
  ASSERT_EQ(startDetachedProgram(writeRecorder(), arguments), "");
  QFile written(QString::fromStdString(out()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return written.exists(); }, 10000)) << "it never ran";
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll().toStdString(), "--port\n8190\ntwo words\n$(touch x)\n*\n;\n");
  EXPECT_FALSE(QDir(m_dir.path()).exists(QStringLiteral("x")));
  EXPECT_FALSE(QDir("/").exists(QStringLiteral("x")));
}

TEST_F(ProgramStartTest, OnlyAnExecutableAtAnAbsolutePathIsStarted) {
  const std::string missing = m_dir.filePath(QStringLiteral("quote-relay")).toStdString();
  EXPECT_EQ(startDetachedProgram(missing, {}), missing + ": No such file or directory");
  EXPECT_EQ(startDetachedProgram("quote-relay", {}), "quote-relay: not an absolute path");
  QFile plain(m_dir.filePath(QStringLiteral("plain")));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  EXPECT_EQ(startDetachedProgram(plain.fileName().toStdString(), {}),
            plain.fileName().toStdString() + ": not an executable file");
  EXPECT_EQ(startDetachedProgram(m_dir.path().toStdString(), {}),
            m_dir.path().toStdString() + ": not an executable file");
}

}  // namespace
}  // namespace twticker
