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
}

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

std::unique_ptr<CardReader> CreateCardReader() {
  const IniFile ini(programFile("Login.INI"));
  QString path = ini.value("ICK", "STANDIN").trimmed();
  if (path.isEmpty()) return nullptr;
  if (QDir::isRelativePath(path)) path = QDir(programDir()).filePath(path);
  return std::make_unique<StandInCardReader>(path);
}

void SetCardReader(CardReader* reader) { g_reader = reader; }

bool ReadICCardValid(const QString& kind, QString* cardNo, int* employeeNo) {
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
  Session().LastCardNo = card.cardNo;
  Session().CardReadCount++;
  if (cardNo) *cardNo = card.cardNo;
  return true;
}

}  // namespace his
