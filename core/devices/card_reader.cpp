#include "core/devices/card_reader.h"

#include <QDir>
#include <QFile>

#include "core/base/app_paths.h"
#include "core/session/data_module.h"
#include "core/base/ini_file.h"
#include "core/messages/messages.h"
#include "core/session/session_state.h"

namespace his {

namespace {
CardReader* g_reader = nullptr;
CardLibrary* g_library = nullptr;
ICCardValidReader g_fullReader = nullptr;

// The library's code for "no card of the kind asked".
constexpr int kNotThisKind = 24;

// A relative path counts from the program folder, not the working directory. Existence is not
// checked here, so a missing file still yields a reader, whose readCard then answers that no card
// is there.
QString standInPath() {
  const IniFile ini(programFile("Login.INI"));
  QString path = ini.value("ICK", "STANDIN").trimmed();
  if (path.isEmpty()) return {};
  if (QDir::isRelativePath(path)) path = QDir(programDir()).filePath(path);
  return path;
}
}  // namespace

bool StandInCardReader::readCard(CardData* card, QString* message) {
  if (!QFile::exists(path_)) {
    if (message) message->clear();  // no card presented
    return false;
  }
  const IniFile ini(path_);
  const QString no = ini.value("CARD", "NO").trimmed();
  if (no.isEmpty()) {
    if (message) message->clear();  // no card presented
    return false;
  }
  card->cardNo = no;
  card->cardPassword = ini.value("CARD", "PASSWORD").trimmed();
  return true;
}

int StandInCardReader::decodeStripe(const QString&, const QString&, const QString& track, QString* cardNo) {
  const IniFile ini(path_);
  for (int i = 1; i <= 9; ++i) {
    const QString n = QString::number(i);
    // A gap in the numbering is skipped rather than ending the search, so TRACK1 and TRACK3 work
    // without TRACK2. Without this test an absent entry could match an empty track.
    if (!ini.has("STRIPE", "TRACK" + n)) continue;
    if (ini.value("STRIPE", "TRACK" + n) == track) {
      if (cardNo) *cardNo = ini.value("STRIPE", "NO" + n).trimmed();
      return 0;
    }
  }
  return 1;
}

int StandInCardReader::readChip(const QString&, int port, const QString&, const QString& kind, QString* data1,
                                QString* data2) {
  const IniFile ini(path_);
  const QString section = "PORT" + QString::number(port);
  if (ini.sections().contains(section, Qt::CaseInsensitive)) {
    const QString code = ini.value(section, "CODE").trimmed();
    // CODE wins over KIND: with CODE=5 the port returns 5 whichever kind is asked, and both data
    // texts stay untouched.
    if (!code.isEmpty()) return code.toInt();
    if (ini.value(section, "KIND").trimmed() != kind) return kNotThisKind;
    *data1 = ini.value(section, "DATA1").trimmed();
    *data2 = ini.value(section, "DATA2").trimmed();
    return 0;
  }
  const QString no = ini.value("CARD", "NO").trimmed();
  if (no.isEmpty()) return kNotThisKind;
  *data1 = no;
  *data2 = no;
  return 0;
}

int StandInCardReader::version() { return IniFile(path_).intValue("CARD", "VERSION", 1); }

QString StandInCardReader::errorText(int code, const QString&, const QString&) {
  const QString text = IniFile(path_).value("ERRORS", QString::number(code)).trimmed();
  return text.isEmpty() ? "读卡错误" + QString::number(code) : text;
}

int StandInCardReader::readSocialSecurityCard(const QString&, int, QString* text) {
  const IniFile ini(path_);
  // A missing section gives -1, while a section without STATUS counts as success with 0.
  if (!ini.sections().contains("SBK", Qt::CaseInsensitive)) return -1;
  if (text) *text = ini.value("SBK", "TEXT");
  return ini.intValue("SBK", "STATUS", 0);
}

std::unique_ptr<CardReader> CreateCardReader() {
  const QString path = standInPath();
  if (path.isEmpty()) return nullptr;
  return std::make_unique<StandInCardReader>(path);
}

void SetCardReader(CardReader* reader) { g_reader = reader; }

std::shared_ptr<CardLibrary> CurrentCardLibrary() {
  // The empty deleter keeps the last shared_ptr from deleting a library that belongs to its
  // installer.
  if (g_library) return std::shared_ptr<CardLibrary>(g_library, [](CardLibrary*) {});
  const QString path = standInPath();
  if (path.isEmpty()) return nullptr;
  return std::make_shared<StandInCardReader>(path);
}

void SetCardLibrary(CardLibrary* library) { g_library = library; }

void SetICCardValidReader(ICCardValidReader reader) { g_fullReader = reader; }

bool ReadICCardValid(const QString& kind, QString* cardNo, int* employeeNo) {
  // The full reader shows its own failures, so a false result is passed on without a second box.
  // The account and patient values are dropped here.
  if (g_fullReader) {
    QString no, account, patient;
    int employee = 0;
    if (!g_fullReader(kind, &no, &employee, &account, &patient)) return false;
    if (kind == "0") Session().OperatorId = employee;
    if (employeeNo) *employeeNo = employee;
    Session().LastCardNo = no;
    Session().CardReadCount++;
    if (cardNo) *cardNo = no;
    return true;
  }
  std::unique_ptr<CardReader> owned;
  CardReader* reader = g_reader;
  if (!reader) {
    owned = CreateCardReader();
    reader = owned.get();
  }
  if (!reader) {
    ShowErrorBox("未配置读卡器！");
    return false;
  }
  CardData card;
  QString message;
  if (!reader->readCard(&card, &message)) {
    if (!message.isEmpty()) ShowErrorBox(message);
    return false;
  }
  if (kind == "0") {
    QVariant id;
    try {
      // A card with no matching row and one without an employee number both end as a null id,
      // refused below.
      id = HisDb().scalar("select YGBH00 from IC_YHXX00 where ICKH00=:kh and ZT0000='1' and YGBH00 is not null",
                          {{":kh", card.cardNo}});
    } catch (const DbError& e) {
      ShowErrorBox("读取员工卡失败！" + e.text());
      return false;
    }
    if (id.isNull()) {
      ShowErrorBox("不是合法的员工卡！");
      return false;
    }
    if (employeeNo) *employeeNo = id.toInt();
    Session().OperatorId = id.toInt();
  }
  // The session is written only after the checks have passed, so a refused card leaves the last
  // number and the count as they were.
  Session().LastCardNo = card.cardNo;
  Session().CardReadCount++;
  if (cardNo) *cardNo = card.cardNo;
  return true;
}

}  // namespace his
