#pragma once
// The automatic update check of start-up: when the update share holds newer
// program files than the program folder, the updater is started and this
// instance ends.
//
// AutoUpdate.ini (program folder): [Option] AutoUpdateMode ("1" on),
// DefaultServer (key of [ServerList], default "server"), UpdaterCommand (the
// updater, relative to the program folder, default "QVAutoUpdate"), ExeName
// (written for the updater). [ServerList] <key> = share folder, or
// folder@user/password with the password in the stored-value format.
//
// UpdateFileList.ini (on the share): [ExeIDList] <system code> = section;
// that section and [PublicFile] list files relative to the program folder;
// [FileDigest] <same relative path> = SHA-256 of the file in hex. A changed
// file without a matching digest stops the update.

#include <QString>
#include <QStringList>

namespace his {

struct UpdateShare {
  QString path;
  QString user;
  QString password;
};

// Splits "path@user/password" (the password may be in the stored-value format).
UpdateShare ParseShareSpec(const QString& spec);
// The share text as it may be shown: the password never appears.
QString MaskedShareSpec(const QString& spec);

// How the workstation reaches the share. The default takes the share as an
// already mounted folder: it is reachable when the folder exists.
class UpdateShareConnector {
 public:
  virtual ~UpdateShareConnector() = default;
  virtual bool connect(const QString& path, const QString& user, const QString& password) = 0;
  virtual void disconnect(const QString& path) = 0;
};
void SetUpdateShareConnector(UpdateShareConnector* connector);  // nullptr: the default

bool ConnectUpdateShare(const QString& spec, UpdateShare* used);
void DisconnectUpdateShare(const QString& path);
bool CopyFileIfChanged(const QString& source, const QString& target);
// True when a file of the section in the local list differs in time from the
// share's copy (a missing local file counts as different). The changed files'
// relative paths are appended to `changed`.
bool SectionFilesChanged(const QString& section, const QString& localDir, const QString& serverDir,
                         QStringList* changed = nullptr);
// Checks the share's copies of the changed files against [FileDigest] of the
// local list; false (with the offending file in `bad`) on a missing or wrong digest.
bool VerifyUpdateFiles(const QStringList& files, const QString& localDir, const QString& serverDir,
                       QString* bad);
bool StartUpdater(const QString& programId, int mode);
QString ExeBaseName(const QString& path);

// The check itself; true when the updater was started and this process must end.
bool CheckForUpdates(const QString& programId, int mode);
// What start-up calls: this system's code, mode 1.
bool CheckForUpdate();

}  // namespace his
