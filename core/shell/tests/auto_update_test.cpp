// The update check: time stamps decide, digests vouch, the updater is started
// only for a verified change, and the share's password never shows.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "core/session/app_control.h"
#include "core/base/app_paths.h"
#include "core/shell/auto_update.h"
#include "core/base/crypto.h"
#include "core/base/ini_file.h"
#include "testing/db_fixture.h"
#include "testing/recording_presenter.h"
#include "testing/test_paths.h"

namespace his {
namespace {

// Both stamps are whole seconds, so a file system that keeps coarse times still gives them back
// equal. Files start as kOld on both sides, and kNew marks a change on the share.
const QDateTime kOld(QDate(2026, 1, 5), QTime(8, 0, 0));
const QDateTime kNew(QDate(2026, 3, 9), QTime(9, 30, 0));

// ASSERT_TRUE needs a void function and returns only from this one; the calling test runs on after
// a failed open.
void writeFile(const QString& path, const QByteArray& data, const QDateTime& time) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(data);
  // Buffered data must reach the file before the stamp is set; written out later, on closing, it
  // would give the file the present time.
  f.flush();
  f.setFileTime(time, QFileDevice::FileModificationTime);
}

// Gives 64 lower-case hex digits, the form in which the list's FileDigest section holds its
// digests here.
QString sha(const QByteArray& data) {
  return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

// Two temporary directories play the program folder and the share, and a shell script plays the
// updater. The tests change the share, run CheckForUpdates and then look at the recorded messages,
// the terminate request and the script's mark.
class AutoUpdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::ensureApplication();
    // The request is kept outside the fixture, so one left by an earlier test or loop round would
    // spoil the checks.
    ClearTerminateRequest();
    ASSERT_TRUE(prog.isValid() && share.isValid());
    setProgramDir(prog.path());
    // QFile::copy does not overwrite: when a test calls SetUp again, the copy of the first call
    // simply stays. The settings are reloaded only after the program folder is set and the file
    // lies in it.
    QFile::copy(his::testing::SourceDir() + "/config/Security.INI", prog.filePath("Security.INI"));
    ReloadCryptoSettings();
    IniFile ini(prog.filePath("AutoUpdate.ini"));
    ini.setValue("Option", "AutoUpdateMode", "1");
    // DefaultServer holds a key of the ServerList section, and the path of the share stands under
    // that key.
    ini.setValue("Option", "DefaultServer", "server");
    ini.setValue("Option", "UpdaterCommand", "fake_updater.sh");
    ini.setValue("ServerList", "server", share.path());
    ini.save();
    // The updater stands in for the real one: it records its arguments.
    const QString script = prog.filePath("fake_updater.sh");
    // The updater's mark appears whole (renamed into place), so a test that sees it never reads it half-written.
    writeFile(script,
              "#!/bin/sh\nd=\"$(dirname \"$0\")\"\necho \"$@\" > \"$d/updater_ran.tmp\" && mv \"$d/updater_ran.tmp\" \"$d/updater_ran.txt\"\n",
              kOld);
    // writeFile leaves the script without the right to execute, and the updater could not be
    // started.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // The same program files on both sides.
    for (const auto& [rel, data] : files) {
      // Equal content and equal time on both sides make the unchanged state. A repeated SetUp also
      // takes back what the previous loop round changed on the share.
      writeFile(share.filePath(rel), data, kOld);
      writeFile(prog.filePath(rel), data, kOld);
    }
    writeList(share.filePath("UpdateFileList.ini"), {});
  }
  void TearDown() override {
    setProgramDir(QString());
    ClearTerminateRequest();
  }

  // The share's list, with digests of the share's files unless overridden.
  void writeList(const QString& path, const QMap<QString, QString>& digestOverride) {
    // The list is built from nothing, since a digest left out on purpose would otherwise survive
    // from the previous list.
    QFile::remove(path);
    IniFile list(path);
    list.setValue("ExeIDList", "5", "ZYSF");
    list.setValue("ExeIDList", "7", "MZSF");
    list.setValue("ZYSF", "1", "his_zysf.bin");
    // List entries use backslashes while the files lie under forward slashes.
    list.setValue("ZYSF", "2", "lib\\libreport.so");
    // Listed without a file on the share and without a digest, for the case of a missing file.
    list.setValue("ZYSF", "3", "only_listed.dat");
    list.setValue("PublicFile", "1", "common\\dict.dat");
    for (const QString& rel : {QString("his_zysf.bin"), QString("lib\\libreport.so"), QString("common\\dict.dat")}) {
      // Only the path to open is converted: lib\libreport.so is read from lib/libreport.so, but
      // its FileDigest key keeps the backslash.
      QFile f(share.filePath(QString(rel).replace('\\', '/')));
      QString digest;
      if (f.open(QIODevice::ReadOnly)) digest = sha(f.readAll());
      // An override with an empty text leaves the file without any digest entry, because the next
      // line skips empty digests.
      if (digestOverride.contains(rel)) digest = digestOverride.value(rel);
      if (!digest.isEmpty()) list.setValue("FileDigest", rel, digest);
    }
    list.save();
    QFile lf(path);
    // ReadWrite, because opening with WriteOnly alone would truncate the list just saved.
    lf.open(QIODevice::ReadWrite);
    // Every edit of the share's list gets a time of its own, as on a real share.
    static int edits = 0;
    // The counter runs on across the tests: the first list gets kNew plus one second, the next
    // plus two. A rewritten list therefore differs in time from the copy already in the program
    // folder.
    lf.setFileTime(kNew.addSecs(++edits), QFileDevice::FileModificationTime);
  }

  // The updater is a process of its own, so its mark may come after CheckForUpdates has returned;
  // the wait ends as soon as the file exists, at the latest after ten seconds.
  bool updaterRan() {
    return QTest::qWaitFor([&] { return QFileInfo::exists(prog.filePath("updater_ran.txt")); }, 10000);
  }
  QString updaterArgs() {
    QFile f(prog.filePath("updater_ran.txt"));
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll()).trimmed();
  }

  QTemporaryDir prog, share;
  testing::RecordingPresenter messages;
  const std::vector<std::pair<QString, QByteArray>> files{
      {"his_zysf.bin", "program v1"}, {"lib/libreport.so", "report v1"}, {"common/dict.dat", "dict v1"}};
};

TEST_F(AutoUpdateTest, UnchangedFilesStartNothing) {
  EXPECT_FALSE(CheckForUpdates("5", 1));
  EXPECT_TRUE(messages.shown.isEmpty());
  EXPECT_FALSE(TerminateRequested());
  EXPECT_FALSE(QFileInfo::exists(prog.filePath("updater_ran.txt")));
  // The list itself was brought over and keeps the share's time.
  EXPECT_EQ(QFileInfo(prog.filePath("UpdateFileList.ini")).lastModified(),
            QFileInfo(share.filePath("UpdateFileList.ini")).lastModified());
}

TEST_F(AutoUpdateTest, VerifiedChangeStartsTheUpdaterAndEndsThisInstance) {
  struct Case {
    const char* what;
    QString rel;
  } cases[] = {{"own file", "lib/libreport.so"}, {"public file only", "common/dict.dat"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Called again inside the loop to put files, list and terminate request back to the unchanged
    // state for this case.
    SetUp();
    writeFile(share.filePath(c.rel), "new version", kNew);
    // The list must be rewritten after the file, so that its digest is the one of the new content.
    writeList(share.filePath("UpdateFileList.ini"), {});
    EXPECT_TRUE(CheckForUpdates("5", 1)) << messages.texts().join("|").toStdString();
    EXPECT_TRUE(TerminateRequested());
    ASSERT_TRUE(updaterRan());
    // The first argument is the program id that was handed to CheckForUpdates.
    EXPECT_EQ(updaterArgs(), "5 a");
    EXPECT_FALSE(IniFile(prog.filePath("AutoUpdate.ini")).value("Option", "ExeName").isEmpty());
    EXPECT_TRUE(messages.shown.isEmpty());
    // A mark left behind would let the next case pass without a new start of the updater.
    QFile::remove(prog.filePath("updater_ran.txt"));
  }
}

TEST_F(AutoUpdateTest, ChangeWithoutMatchingDigestIsRefused) {
  struct Case {
    const char* what;
    QString digest;
  } cases[] = {{"wrong digest", sha("something else")}, {"no digest", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    // SetUp does not empty the recorder, and each case expects exactly one message.
    messages.clear();
    writeFile(share.filePath("his_zysf.bin"), "tampered program", kNew);
    // Only this file's digest is overridden; the others stay true, so the refusal can come from
    // this one alone.
    writeList(share.filePath("UpdateFileList.ini"), {{"his_zysf.bin", c.digest}});
    EXPECT_FALSE(CheckForUpdates("5", 1));
    EXPECT_FALSE(TerminateRequested());
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown[0].text.contains("his_zysf.bin"));
    EXPECT_TRUE(messages.shown[0].text.contains("校验值"));
    EXPECT_FALSE(QFileInfo::exists(prog.filePath("updater_ran.txt")));
  }
}

TEST_F(AutoUpdateTest, QuietRefusalsLetStartUpGoOn) {
  // A file listed but missing on the share is no change.
  EXPECT_FALSE(CheckForUpdates("5", 1));
  // An unknown program id.
  EXPECT_FALSE(CheckForUpdates("9", 1));
  // No share entry at all.
  IniFile::writeValue(prog.filePath("AutoUpdate.ini"), "ServerList", "server", "");
  EXPECT_FALSE(CheckForUpdates("5", 1));
  // Switched off.
  IniFile::writeValue(prog.filePath("AutoUpdate.ini"), "ServerList", "server", share.path());
  IniFile::writeValue(prog.filePath("AutoUpdate.ini"), "Option", "AutoUpdateMode", "0");
  // The list still holds the digest of the first content, so a check that went on would report a
  // mismatch. That nothing is shown proves that mode 0 stops it before.
  writeFile(share.filePath("his_zysf.bin"), "program v2", kNew);
  EXPECT_FALSE(CheckForUpdates("5", 1));
  EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(AutoUpdateTest, MissingUpdaterIsNamedAndStartUpGoesOn) {
  IniFile::writeValue(prog.filePath("AutoUpdate.ini"), "Option", "UpdaterCommand", "QVAutoUpdate");
  writeFile(share.filePath("his_zysf.bin"), "program v2", kNew);
  // With a matching digest the change itself is accepted, which leaves the absent updater as the
  // only obstacle.
  writeList(share.filePath("UpdateFileList.ini"), {});
  EXPECT_FALSE(CheckForUpdates("5", 1));
  ASSERT_EQ(messages.shown.size(), 1);
  EXPECT_EQ(messages.shown[0].caption, "错误更新");
  EXPECT_EQ(messages.shown[0].text, "更新文件：" + QDir(prog.path()).filePath("QVAutoUpdate") + "不存在！！！");
  // Nothing would take over from this instance, so it must not end.
  EXPECT_FALSE(TerminateRequested());
}

TEST_F(AutoUpdateTest, MissingListOnTheShareIsReported) {
  QFile::remove(share.filePath("UpdateFileList.ini"));
  EXPECT_FALSE(CheckForUpdates("5", 1));
  ASSERT_EQ(messages.shown.size(), 1);
  EXPECT_TRUE(messages.shown[0].text.startsWith("服务器连接失败，无法完成"));
}

TEST_F(AutoUpdateTest, UnreachableShareNeverShowsThePassword) {
  // An account is written as path@user/password, with the password in its encoded form.
  const QString stored = EncodeStoredValue("UPDSHAR", "S3cret!");
  IniFile::writeValue(prog.filePath("AutoUpdate.ini"), "ServerList", "server", "/no/such/share@upd/" + stored);
  EXPECT_FALSE(CheckForUpdates("5", 1));
  ASSERT_EQ(messages.shown.size(), 1);
  EXPECT_EQ(messages.shown[0].caption, "错误提示");
  EXPECT_TRUE(messages.shown[0].text.startsWith("/no/such/share@upd/******"));
  EXPECT_FALSE(messages.shown[0].text.contains("S3cret"));
  // The encoded form must stay out of the message too, since the program can turn it back into the
  // password.
  EXPECT_FALSE(messages.shown[0].text.contains(stored));
}

// A share that refuses the account but lets the workstation in without one.
class RefusingAccountConnector : public UpdateShareConnector {
 public:
  // Keeps user and password joined by a slash, so an attempt without an account reads "/".
  QStringList attempts;
  bool connect(const QString& path, const QString& user, const QString& password) override {
    attempts << user + "/" + password;
    return user.isEmpty() && QFileInfo(path).isDir();
  }
  void disconnect(const QString& path) override { disconnected << path; }
  QStringList disconnected;
};

TEST_F(AutoUpdateTest, RefusedAccountTriesAgainWithoutOneAndDisconnectsAtTheEnd) {
  RefusingAccountConnector connector;
  // The connector is a local object known to the program by pointer, so it has to be taken out
  // again before the test ends.
  SetUpdateShareConnector(&connector);
  IniFile::writeValue(prog.filePath("AutoUpdate.ini"), "ServerList", "server",
                      share.path() + "@upd/" + EncodeStoredValue("UPDSHAR", "pw1"));
  writeFile(share.filePath("his_zysf.bin"), "program v2", kNew);
  writeList(share.filePath("UpdateFileList.ini"), {});
  EXPECT_TRUE(CheckForUpdates("5", 1));
  SetUpdateShareConnector(nullptr);
  // The first attempt carries the decoded password; after its refusal the second goes without user
  // and password.
  EXPECT_EQ(connector.attempts, (QStringList{"upd/pw1", "/"}));
  // The connection is closed by the bare path, without the account part, and only once.
  EXPECT_EQ(connector.disconnected, QStringList{share.path()});
  EXPECT_TRUE(messages.shown.isEmpty());
  EXPECT_TRUE(updaterRan());
}

TEST(UpdateShareSpec, SplitsPathUserAndPassword) {
  testing::ensureApplication();
  // The path ends at the @, and the user ends at the first slash after it. In /mnt/update@upd/p/w
  // the password is therefore p/w, slash included.
  struct Case {
    QString spec, path, user, password;
  } cases[] = {
      {"/mnt/update", "/mnt/update", "", ""},
      {"/mnt/update@upd", "/mnt/update", "upd", ""},
      {"/mnt/update@upd/pw", "/mnt/update", "upd", "pw"},
      {"/mnt/update@upd/p/w", "/mnt/update", "upd", "p/w"},
  };
  for (const Case& c : cases) {
    const UpdateShare s = ParseShareSpec(c.spec);
    EXPECT_EQ(s.path, c.path) << c.spec.toStdString();
    EXPECT_EQ(s.user, c.user) << c.spec.toStdString();
    EXPECT_EQ(s.password, c.password) << c.spec.toStdString();
  }
  // A two-letter password becomes six stars, so the mask does not give away the length; without a
  // password nothing is masked.
  EXPECT_EQ(MaskedShareSpec("/mnt/update@upd/pw"), "/mnt/update@upd/******");
  EXPECT_EQ(MaskedShareSpec("/mnt/update@upd"), "/mnt/update@upd");
}

TEST(UpdateFiles, ExeBaseNameAndCopyKeepingTheTime) {
  EXPECT_EQ(ExeBaseName("/opt/his/his_zysf.exe"), "his_zysf");
  // A name that does not end in .exe gives an empty text, not the name itself.
  EXPECT_EQ(ExeBaseName("/opt/his/his_zysf"), "");
  QTemporaryDir dir;
  writeFile(dir.filePath("a.txt"), "one", kOld);
  EXPECT_FALSE(CopyFileIfChanged(dir.filePath("missing.txt"), dir.filePath("b.txt")));
  // The target folder sub does not exist yet and is made by the copy.
  EXPECT_TRUE(CopyFileIfChanged(dir.filePath("a.txt"), dir.filePath("sub/b.txt")));
  EXPECT_EQ(QFileInfo(dir.filePath("sub/b.txt")).lastModified(), kOld);
  // Same time: left alone even when the content differs.
  writeFile(dir.filePath("sub/b.txt"), "local", kOld);
  // True means that the target is up to date, not that something was copied.
  EXPECT_TRUE(CopyFileIfChanged(dir.filePath("a.txt"), dir.filePath("sub/b.txt")));
  QFile b(dir.filePath("sub/b.txt"));
  ASSERT_TRUE(b.open(QIODevice::ReadOnly));
  EXPECT_EQ(b.readAll(), "local");
}

}  // namespace
}  // namespace his
