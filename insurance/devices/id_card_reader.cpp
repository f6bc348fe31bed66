/*
 * Reads one identity card through a replaceable reader library into a single static record, which
 * callers share through IDCardInfo(). LoadIDCardDLL must have returned true before library() may
 * be used, because until then it can be null; both OpenIDCardReader and ReadIDCard go through it
 * first. A read then opens the port, authenticates, reads the content, copies the texts and photo,
 * and closes the port. The photo goes to disk and the record holds just its path, so emptying the
 * record also deletes that file.
 */
#include "insurance/devices/id_card_reader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include "core/base/app_paths.h"
#include "core/base/ini_file.h"
#include "core/session/session_state.h"

namespace his::insurance {

namespace {

// Not owned. While it is set it wins over g_loaded, and LoadIDCardDLL returns at once without
// looking at Login.INI.
IdCardLibrary* g_installed = nullptr;
std::unique_ptr<IdCardLibrary> g_loaded;

IdCardLibrary* library() { return g_installed ? g_installed : g_loaded.get(); }

// The photos of the cards read: a folder only this process's user can open,
// removed with the process.
QString photoDir() {
  static QTemporaryDir dir(QDir::tempPath() + "/his_idcard_XXXXXX");
  return dir.isValid() ? dir.path() : QString();
}

// Deletes the photo while its path is still known; clearing photoFile first would leave the
// picture on disk until the process ends.
void clearTexts(TIcdInfo& i) {
  i.name.clear();
  i.sex.clear();
  i.birth.clear();
  i.nation.clear();
  i.idNo.clear();
  i.address.clear();
  i.authority.clear();
  i.validFrom.clear();
  i.validTo.clear();
  if (!i.photoFile.isEmpty()) QFile::remove(i.photoFile);
  i.photoFile.clear();
}

}  // namespace

int StandInIdCardLibrary::InitComm(int port) {
  const IniFile ini(path_);
  return ini.exists() && ini.intValue("READER", "PORT", 1) == port ? 1 : 0;
}

// A card counts as present by default, but an empty IDNO still makes the read fail.
int StandInIdCardLibrary::Read_Content(int) {
  const IniFile ini(path_);
  return ini.value("READER", "CARD", "Y").trimmed().toUpper() == "Y" && !ini.value("CARD", "IDNO").isEmpty() ? 1 : 0;
}

QString StandInIdCardLibrary::text(const QString& what) {
  static const QMap<QString, QString> keys = {{"name", "NAME"},       {"sex", "SEX"},          {"nation", "NATION"},
                                              {"address", "ADDRESS"}, {"birthday", "BIRTH"},   {"idcode", "IDNO"},
                                              {"department", "DEPT"}, {"startdate", "START"},  {"enddate", "END"},
                                              {"reserve", "RESERVE"}};
  return IniFile(path_).value("CARD", keys.value(what)).trimmed();
}

QByteArray StandInIdCardLibrary::photoBmp() {
  QString photo = IniFile(path_).value("CARD", "PHOTO").trimmed();
  if (photo.isEmpty()) return {};
  if (QDir::isRelativePath(photo)) photo = QFileInfo(path_).absoluteDir().filePath(photo);
  QFile f(photo);
  return f.open(QIODevice::ReadOnly) ? f.read(102400) : QByteArray();
}

TIcdInfo& IDCardInfo() {
  static TIcdInfo info;
  return info;
}

void SetIdCardLibrary(IdCardLibrary* library) { g_installed = library; }

bool LoadIDCardDLL() {
  if (library()) return true;
  const IniFile ini(programFile("Login.INI"));
  QString path = ini.value("IDCARD", "STANDIN").trimmed();
  if (path.isEmpty()) return false;
  if (QDir::isRelativePath(path)) path = QDir(programDir()).filePath(path);
  g_loaded = std::make_unique<StandInIdCardLibrary>(path);
  return true;
}

bool OpenIDCardReader() {
  if (Session().IDCardReaderOn != "Y") return false;
  if (!LoadIDCardDLL()) return false;
  if (library()->InitComm(Session().IDCardReaderPort) != 1) return false;
  // Reached once the port has opened, so a failed open leaves the record as it was.
  ClearIDCardFields();
  return true;
}

bool ReadIDCard(int port) {
  TIcdInfo& info = IDCardInfo();
  IdCardLibrary* lib = LoadIDCardDLL() ? library() : nullptr;
  if (!lib || lib->InitComm(port) != 1) {
    clearTexts(info);
    info.error = "窜口打开失败";
    return false;
  }
  lib->Authenticate();
  if (lib->Read_Content(1) != 1) {
    clearTexts(info);
    info.error = "读取失败，请检查卡片是否正确放置";
    lib->CloseComm();
    return false;
  }
  // Lets pending repaints and other events run while clicks and keys are held back, so a second
  // press of a button cannot start another read in the middle of this one.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  // Must come before the new values are stored: it removes the previous photo through the path
  // that is overwritten below.
  clearTexts(info);
  info.name = lib->text("name");
  info.sex = lib->text("sex");
  info.nation = lib->text("nation");
  info.address = lib->text("address");
  info.birth = lib->text("birthday");
  info.idNo = lib->text("idcode");
  info.authority = lib->text("department");
  info.validFrom = lib->text("startdate");
  info.validTo = lib->text("enddate");
  info.reserve = lib->text("reserve");
  const QByteArray photo = lib->photoBmp();
  const QString dir = photoDir();
  if (!dir.isEmpty()) {
    QTemporaryFile file(dir + "/photo_XXXXXX.bmp");
    // The file has to outlive this QTemporaryFile object, since the record hands out its path. It
    // goes with the next clearing or with the temporary folder.
    file.setAutoRemove(false);
    if (file.open()) {
      file.write(photo);
      info.photoFile = file.fileName();
    }
  }
  lib->CloseComm();
  return true;
}

void ClearIDCardFields() {
  clearTexts(IDCardInfo());
  const QString zp = programFile("ZP.BMP");
  if (QFile::exists(zp)) QFile::remove(zp);
}

}  // namespace his::insurance
