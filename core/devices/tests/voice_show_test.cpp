// The one-slot mailbox of the voice announcer and customer display, with the
// device program of tools/ answering as a real process.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QThread>

#include "core/base/app_paths.h"
#include "core/base/ini_file.h"
#include "core/session/session_state.h"
#include "core/devices/voice_show.h"
#include "testing/db_fixture.h"
#include "testing/test_paths.h"

namespace his {
namespace {

class VoiceShowTest : public ::testing::Test {
 protected:
  // The program folder points at an empty temporary folder and the session starts from defaults,
  // so neither a real Login.INI nor another test's state reaches the calls; the code page
  // therefore stays GBK.
  void SetUp() override {
    testing::ensureApplication();
    ASSERT_TRUE(dir_.isValid());
    setProgramDir(dir_.path());
    Session() = SessionState{};
    Session().VoiceShowOn = "Y";
    Session().HospitalShortName = "市一院";
    Session().LoginUser = "1001";
  }
  // The device process is stopped before the folder it works in is removed with dir_.
  void TearDown() override {
    if (sim_.state() != QProcess::NotRunning) {
      sim_.kill();
      sim_.waitForFinished(5000);
    }
    setProgramDir(QString());
    Session() = SessionState{};
  }
  QString file(const QString& name) const { return dir_.filePath(name); }
  QByteArray bytes(const QString& name) const {
    // A missing file reads as empty bytes, so a comparison fails instead of the test stopping.
    QFile f(file(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  QString text(const QString& name) const {
    QStringDecoder dec("GBK");
    return dec(bytes(name));
  }
  // Polls every 20 ms, since the file comes from another process; false after ms milliseconds lets
  // the caller's ASSERT end the test.
  bool waitForFile(const QString& name, int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
      if (QFile::exists(file(name))) return true;
      QThread::msleep(20);
    }
    return false;
  }
  void startSimulator(int count) {
    // The build tree keeps tools/ beside core/.
    QString program;
    for (const QString& candidate : {QCoreApplication::applicationDirPath() + "/../tools/his_voice_show_sim",
                                     QCoreApplication::applicationDirPath() + "/../../tools/his_voice_show_sim",
                                     his::testing::SourceDir() + "/build/tools/his_voice_show_sim"})
      if (program.isEmpty() && QFile::exists(candidate)) program = candidate;
    ASSERT_FALSE(program.isEmpty()) << "his_voice_show_sim is not built";
    sim_.start(program, {"--dir", dir_.path(), "--count", QString::number(count), "--timeout", "30"});
    ASSERT_TRUE(sim_.waitForStarted(5000));
    // Waiting for the "ready" line makes sure the simulator is up before the test writes a
    // request.
    ASSERT_TRUE(sim_.waitForReadyRead(5000));
    ASSERT_TRUE(sim_.readLine().startsWith("ready"));
  }

  QTemporaryDir dir_;
  QProcess sim_;
};

TEST_F(VoiceShowTest, NoDeviceConfiguredTouchesNoFile) {
  Session().VoiceShowOn = "N";
  // Refused by the VoiceShowOn check, before any exchange file is looked at.
  EXPECT_FALSE(SendVoiceShowRequest("0", QString()));
  EXPECT_TRUE(QDir(dir_.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(VoiceShowTest, LoginActWritesSettingsAndRequestInCodePageWithCrLf) {
  ASSERT_TRUE(SendVoiceShowRequest("0", QString()));
  // No earlier settings file: the port is empty.
  EXPECT_EQ(text("VoiceShow.ini"), "[MAIN]\r\ncomport=\r\nHOSPITAL=市一院\r\nUserNo=1001\r\n");
  EXPECT_EQ(bytes("VoiceShowRequest.ini"), QByteArray("[Request]\r\nAct=0\r\nOutString=\r\n"));
  // GBK, not UTF-8: the hospital's name takes two bytes per character.
  EXPECT_TRUE(bytes("VoiceShow.ini").contains(QByteArray("\xca\xd0\xd2\xbb\xd4\xba")));
}

TEST_F(VoiceShowTest, UnansweredRequestDropsTheNextOne) {
  ASSERT_TRUE(SendVoiceShowRequest("4", "100.00"));
  // Act 4 has no reply file yet, so act 2 is refused and the first request must stay byte for
  // byte.
  EXPECT_FALSE(SendVoiceShowRequest("2", " "));
  EXPECT_EQ(bytes("VoiceShowRequest.ini"), QByteArray("[Request]\r\nAct=4\r\nOutString=100.00\r\n"));
}

TEST_F(VoiceShowTest, DeviceProgramAnswersAndTheNextRequestReplacesBoth) {
  {
    // Port 3 is planted here to see it survive the rewriting of VoiceShow.ini by act "0". The
    // block ends the IniFile's life before the simulator starts.
    IniFile settings(file("VoiceShow.ini"), "GBK");
    settings.setValue("MAIN", "comport", "3");
    ASSERT_TRUE(settings.save());
  }
  // The count matches the two requests sent below; the program is expected to end by itself after
  // the second.
  startSimulator(2);
  ASSERT_TRUE(SendVoiceShowRequest("0", QString()));
  EXPECT_TRUE(text("VoiceShow.ini").contains("comport=3\r\n"));
  ASSERT_TRUE(waitForFile("VoiceShowReply.ini", 10000));
  ASSERT_TRUE(sim_.waitForReadyRead(5000));
  // Operator 1001 appears in the simulator's output, which ties it to the UserNo that act "0"
  // wrote.
  EXPECT_TRUE(QString::fromUtf8(sim_.readAll()).contains("operator 1001"));

  ASSERT_TRUE(SendVoiceShowRequest("2", " "));
  // The single blank is trimmed to an empty OutString.
  EXPECT_EQ(bytes("VoiceShowRequest.ini"), QByteArray("[Request]\r\nAct=2\r\nOutString=\r\n"));
  // The earlier reply was deleted by the second send, so this wait can only be met by a new one.
  ASSERT_TRUE(waitForFile("VoiceShowReply.ini", 10000));
  ASSERT_TRUE(sim_.waitForFinished(10000));
  EXPECT_EQ(sim_.exitCode(), 0);
  EXPECT_TRUE(text("VoiceShowReply.ini").startsWith("[Reply]\r\nAct=2\r\n"));
}

}  // namespace
}  // namespace his
