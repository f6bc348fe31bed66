/*
 * Compares the program folder with an update share and, when listed files differ and their digests
 * match, starts an external updater and asks this process to end. CheckForUpdates drives the
 * sequence: read AutoUpdate.ini, connect, refresh the local copy of UpdateFileList.ini, compare
 * file times, verify digests, start the updater. The order matters because comparison and
 * verification both read the local list. Share access goes through a replaceable connector, and a
 * connected share is released on every way out of the check.
 */
#include "core/shell/auto_update.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "core/session/app_control.h"
#include "core/base/app_paths.h"
#include "core/base/crypto.h"
#include "core/base/ini_file.h"
#include "core/messages/messages.h"
#include "core/session/session_state.h"

namespace his {

namespace {

// Ignores the account, since mounting happened elsewhere; connecting only tests that the folder
// exists, and disconnecting leaves the mount alone.
class MountedFolderConnector : public UpdateShareConnector {
 public:
  bool connect(const QString& path, const QString&, const QString&) override {
    return !path.isEmpty() && QFileInfo(path).isDir();
  }
  void disconnect(const QString&) override {}
};

// Not owned here: whoever sets a connector must keep it alive while it is installed.
UpdateShareConnector* g_connector = nullptr;

UpdateShareConnector& connector() {
  static MountedFolderConnector mounted;
  return g_connector ? *g_connector : mounted;
}

// Normalises a folder so that a relative path can be appended directly: " C:\app " becomes
// "C:/app/". An empty folder stays empty, as a lone slash would point at the root.
QString withSlash(const QString& dir) {
  QString d = QString(dir.trimmed()).replace('\\', '/');
  if (!d.isEmpty() && !d.endsWith('/')) d += '/';
  return d;
}

// List entries are written with either separator.
QString relativePath(const QString& entry) { return QString(entry.trimmed()).replace('\\', '/'); }

// Returns an empty text when the file can't be opened or read, which VerifyUpdateFiles treats as a
// failed check.
QString sha256Of(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QCryptographicHash h(QCryptographicHash::Sha256);
  if (!h.addData(&f)) return {};
  return QString::fromLatin1(h.result().toHex());
}

}  // namespace

void SetUpdateShareConnector(UpdateShareConnector* c) { g_connector = c; }

// Splits at the first '@' and then at the first '/' after it, so "share@joe/a/b" gives path
// "share", user "joe" and stored password "a/b". A path containing '@' can't be expressed. Without
// '@' the whole text is the path and the account stays empty.
UpdateShare ParseShareSpec(const QString& spec) {
  UpdateShare s;
  const int at = spec.indexOf('@');
  if (at < 0) {
    s.path = spec;
    return s;
  }
  s.path = spec.left(at);
  const QString account = spec.mid(at + 1);
  const int slash = account.indexOf('/');
  if (slash < 0) {
    s.user = account;
    return s;
  }
  s.user = account.left(slash);
  const QString stored = account.mid(slash + 1);
  // The password is kept enciphered in AutoUpdate.ini; an old clear one still works.
  const auto decoded = DecodeStoredValue(stored);
  // A value that doesn't decode is taken literally as the password.
  s.password = decoded ? decoded->text : stored;
  return s;
}

QString MaskedShareSpec(const QString& spec) {
  const UpdateShare s = ParseShareSpec(spec);
  if (spec.indexOf('@') < 0) return spec;
  return s.path + "@" + s.user + (spec.mid(spec.indexOf('@') + 1).contains('/') ? "/******" : QString());
}

// Tries the given account first and then once more without one. `used` is filled only on success
// and holds the credentials that worked, so they are empty after the second attempt. When both
// attempts fail the user is told here, and callers need no message of their own.
bool ConnectUpdateShare(const QString& spec, UpdateShare* used) {
  UpdateShare s = ParseShareSpec(spec);
  bool ok = connector().connect(s.path, s.user, s.password);
  if (!ok) {
    s.user.clear();
    s.password.clear();
    ok = connector().connect(s.path, QString(), QString());
  }
  if (!ok) {
    ShowCaptionedBox("错误提示", MaskedShareSpec(spec) + "无法连接;无效的连接字符串；或者用户名/口令不正确！！！!!!",
                     BoxError);
    return false;
  }
  if (used) *used = s;
  return true;
}

void DisconnectUpdateShare(const QString& path) { connector().disconnect(path); }

// Returns true when the target is up to date, whether or not a copy was needed. Only the
// modification time decides, so an equal time skips the copy even if the contents differ.
bool CopyFileIfChanged(const QString& source, const QString& target) {
  const QFileInfo src(source);
  if (!src.exists() || !src.isFile()) return false;
  const QFileInfo dst(target);
  if (dst.exists() && dst.lastModified() == src.lastModified()) return true;
  if (!QDir().mkpath(dst.absolutePath())) return false;
  // Copy beside the target and rename over it, so a failed copy leaves the old file.
  const QString temp = target + ".part";
  // QFile::copy doesn't overwrite, so a leftover from an interrupted copy would make this one
  // fail.
  QFile::remove(temp);
  if (!QFile::copy(source, temp)) return false;
  {
    QFile t(temp);
    if (t.open(QIODevice::ReadWrite)) {
      // The copy keeps the source's time, so the next check finds it unchanged.
      t.setFileTime(src.lastModified(), QFileDevice::FileModificationTime);
    }
  }
  // QFile::rename doesn't replace an existing file either, so the old target has to go first. If
  // it can't be removed, it stays and the temporary copy is dropped.
  if (dst.exists() && !QFile::remove(target)) {
    QFile::remove(temp);
    return false;
  }
  return QFile::rename(temp, target);
}

bool SectionFilesChanged(const QString& section, const QString& localDir, const QString& serverDir,
                         QStringList* changed) {
  const IniFile list(withSlash(localDir) + "UpdateFileList.ini");
  bool any = false;
  for (const QString& key : list.keys(section)) {
    const QString rel = relativePath(list.value(section, key));
    if (rel.isEmpty()) continue;
    const QFileInfo server(withSlash(serverDir) + rel);
    // A file that is listed but absent from the share can't be fetched, so it isn't counted as a
    // change.
    if (!server.exists()) continue;
    const QFileInfo local(withSlash(localDir) + rel);
    // Any difference in time counts, not just a newer share copy, so putting an older file on the
    // share also rolls workstations back.
    if (!local.exists() || local.lastModified() != server.lastModified()) {
      any = true;
      if (changed) changed->append(rel);
    }
  }
  return any;
}

// Hashes the share's copies, because those are what the updater would bring in. Stops at the first
// failure; an empty file list passes.
bool VerifyUpdateFiles(const QStringList& files, const QString& localDir, const QString& serverDir, QString* bad) {
  const IniFile list(withSlash(localDir) + "UpdateFileList.ini");
  const QStringList digestKeys = list.keys("FileDigest");
  for (const QString& rel : files) {
    QString expected;
    // Digest keys are paths written with either separator and in any case, so they are normalised
    // and compared one by one instead of looked up directly. If several keys match, the last one
    // counts.
    for (const QString& k : digestKeys)
      if (relativePath(k).compare(rel, Qt::CaseInsensitive) == 0) expected = list.value("FileDigest", k).trimmed();
    const QString actual = sha256Of(withSlash(serverDir) + rel);
    if (expected.isEmpty() || actual.isEmpty() || expected.compare(actual, Qt::CaseInsensitive) != 0) {
      if (bad) *bad = rel;
      return false;
    }
  }
  return true;
}

// Cuts at the last dot: "ward.main.exe" gives "ward.main". A name without a dot gives an empty
// text, which StartUpdater replaces with the full file name.
QString ExeBaseName(const QString& path) {
  const QFileInfo f(path);
  const QString name = f.fileName();
  const int dot = name.lastIndexOf('.');
  if (dot < 0) return {};
  return name.left(dot);
}

bool StartUpdater(const QString& programId, int mode) {
  const QString local = withSlash(programDir());
  const QString iniPath = local + "AutoUpdate.ini";
  const IniFile ini(iniPath);
  QString updater = ini.value("Option", "UpdaterCommand", "QVAutoUpdate").trimmed();
  // Covers an entry that is present but blank, which the default above may not replace.
  if (updater.isEmpty()) updater = "QVAutoUpdate";
  if (QDir::isRelativePath(updater)) updater = local + updater;

  // System "01" with mode 1 gives the arguments "01 a"; an empty id asks for "ALL".
  QStringList args{programId.isEmpty() ? QStringLiteral("ALL") : programId};
  if (mode == 1) args << "a";
  const QFileInfo exe(updater);
  if (!exe.isFile() || !exe.isExecutable() || !QProcess::startDetached(updater, args, local)) {
    ShowCaptionedBox("错误更新", "更新文件：" + updater + "不存在！！！", BoxError);
    return false;
  }
  // Program files on this platform carry no extension; the updater still
  // needs the name to start the program again.
  const QString self = QCoreApplication::applicationFilePath();
  QString exeName = ExeBaseName(self);
  if (exeName.isEmpty()) exeName = QFileInfo(self).fileName();
  IniFile::writeValue(iniPath, "Option", "ExeName", exeName);
  // Reached only once the updater is running; a failed start returns earlier and leaves this
  // instance working.
  RequestTerminate();
  return true;
}

// False covers both "nothing to do" and "could not update"; the caller carries on with start-up in
// either case.
bool CheckForUpdates(const QString& programId, int mode) {
  const QString local = withSlash(programDir());
  const IniFile ini(local + "AutoUpdate.ini");
  // A Boolean of the initialisation file: any number but 0 is true.
  if (ini.intValue("Option", "AutoUpdateMode", 0) == 0) return false;
  // The server is found in two steps: DefaultServer names a key, and that key in [ServerList]
  // holds the share text.
  const QString serverKey = ini.value("Option", "DefaultServer", "server");
  const QString spec = ini.value("ServerList", serverKey).trimmed();
  if (spec.isEmpty()) return false;
  UpdateShare share;
  if (!ConnectUpdateShare(spec, &share)) return false;

  // The destructor releases the share on each return below, including the one after the updater
  // was started.
  struct Disconnect {
    QString path;
    ~Disconnect() { DisconnectUpdateShare(path); }
  } disconnectAtEnd{share.path};

  const QString server = withSlash(share.path);
  if (!QFileInfo::exists(server + "UpdateFileList.ini")) {
    ShowCaptionedBox("错误提示",
                     "服务器连接失败，无法完成" + server + "UpdateFileList.ini" + "的更新！！\r无法从服务器:" + server +
                         ";取得升级信息!!!",
                     BoxError);
    return false;
  }
  // The list has to be current before anything is compared, since the steps below read the local
  // copy.
  if (!CopyFileIfChanged(server + "UpdateFileList.ini", local + "UpdateFileList.ini")) return false;
  const IniFile list(local + "UpdateFileList.ini");
  const QString section = list.value("ExeIDList", programId).trimmed();
  if (section.isEmpty()) return false;

  // Both lists are looked at: the updater brings every changed file of
  // either, so every one of them must be vouched for.
  QStringList changedFiles;
  // Two separate calls, not one joined with ||, which would skip the public files once the
  // system's own had changed and leave them out of the digest check.
  const bool ownChanged = SectionFilesChanged(section, local, server, &changedFiles);
  const bool publicChanged = SectionFilesChanged("PublicFile", local, server, &changedFiles);
  if (!ownChanged && !publicChanged) return false;

  // Nothing is handed to the updater that the list does not vouch for.
  QString bad;
  if (!VerifyUpdateFiles(changedFiles, local, server, &bad)) {
    ShowCaptionedBox("错误提示", "更新文件：" + server + bad + "的校验值与更新列表不符，本次更新已取消！", BoxError);
    return false;
  }
  return StartUpdater(programId, mode);
}

bool CheckForUpdate() { return CheckForUpdates(Session().SystemCode, 1); }

}  // namespace his
