/*
 * Runs a transaction record through a terminal object and provides a scripted one that keeps its
 * own journal. CallBankPos takes the installed terminal, or else builds the configured one for
 * just that call, so the scripted terminal's memory between calls lies in its script and journal
 * files. Each call reads the whole journal, looks up the earlier sale for a void or refund, and
 * rewrites the journal when a sale, void or refund is approved. The scripted terminal returns 0 on
 * every path, so the outcome has to be read from the response code in FHM000.
 */
#include "insurance/devices/bank_pos_terminal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/base/app_paths.h"
#include "core/base/ini_file.h"
#include "core/messages/messages.h"

namespace his::insurance {

namespace {

// Not owned: an installed terminal must outlive the calls that use it, or be replaced with nullptr
// first.
BankTerminal* g_terminal = nullptr;

struct JournalRow {
  // For a sale, state is "ok" or "void". For a refund it holds the reference of the refunded sale,
  // which is how earlier refunds are added up.
  QString type, mis, trace, date, reference, cents, state;
  QString line() const { return QStringList{type, mis, trace, date, reference, cents, state}.join('|'); }
};

QList<JournalRow> readJournal(const QString& path) {
  QList<JournalRow> rows;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return rows;
  for (const QString& line : QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts)) {
    const QStringList p = line.trimmed().split('|');
    // Lines with fewer than seven fields are skipped. They also do not count towards the next
    // serial, which comes from the number of rows read.
    if (p.size() < 7) continue;
    rows << JournalRow{p[0], p[1], p[2], p[3], p[4], p[5], p[6]};
  }
  return rows;
}

bool writeJournal(const QString& path, const QList<JournalRow>& rows) {
  QFile f(path);
  // The whole file is replaced because a void changes the state of an earlier row.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) return false;
  for (const JournalRow& r : rows) f.write((r.line() + "\n").toUtf8());
  return true;
}

// "622202******0123": the bank's masked form of a card number.
QString maskCard(const QString& card) {
  // At ten characters or fewer, the first six and last four would reveal the whole number, so
  // everything is masked.
  if (card.size() <= 10) return QString(card.size(), '*');
  return card.left(6) + QString(card.size() - 10, '*') + card.right(4);
}

}  // namespace

StandInBankTerminal::StandInBankTerminal(QString scriptPath) : script_(std::move(scriptPath)) {
  const IniFile ini(script_);
  QString journal = ini.value("SCRIPT", "JOURNAL").trimmed();
  if (journal.isEmpty()) journal = "pos_journal.txt";
  // A relative journal path is taken from the script's folder, not from the working directory.
  if (QDir::isRelativePath(journal)) journal = QFileInfo(script_).absoluteDir().filePath(journal);
  journal_ = journal;
}

int StandInBankTerminal::bankcbc(const QByteArray& request, QByteArray* response) {
  IniFile ini(script_);
  QStringList next = ini.value("SCRIPT", "NEXT").split(',', Qt::SkipEmptyParts);
  QString answer = next.isEmpty() ? QStringLiteral("approve") : next.takeFirst().trimmed().toLower();
  if (ini.exists()) {
    // The shortened list is saved before the answer is acted on, so "silent" and "decline" use up
    // their entry too. NEXT=approve,decline answers approve now and leaves decline for the next
    // call.
    ini.setValue("SCRIPT", "NEXT", next.join(','));
    ini.save();
  }
  if (answer == "silent") return 0;

  POSRecord r;
  r.bytes().replace(0, POSRecord::kRequestSize, request.left(POSRecord::kRequestSize));
  const QString type = r.field("JYLX00");
  const QString cents = r.field("SKJE00");
  const QDateTime now = clock();
  QList<JournalRow> rows = readJournal(journal_);
  const QString serial = QString("%1").arg(rows.size() + 1, 6, 10, QChar('0'));

  // Declines return before the journal is written, so they leave no row and use no serial.
  auto decline = [&](const QString& code, const QString& text) {
    r.setField("FHM000", code);
    r.setField("JYMC00", POSTypeName(type));
    r.setField("CWSM00", text);
    *response = r.response();
    return 0;
  };
  if (answer == "decline")
    return decline(ini.value("SCRIPT", "CODE", "51").trimmed(), ini.value("SCRIPT", "CWSM00", "交易失败").trimmed());

  // With four rows in the journal on 5 March, the serial is "000005" and the reference
  // "030500000005".
  JournalRow row{type, serial, serial, now.toString("MMdd"), now.toString("MMdd") + QString("%1").arg(rows.size() + 1, 8, 10, QChar('0')),
                 cents, "ok"};
  if (type == "01") {
    auto it = std::find_if(rows.begin(), rows.end(), [&](const JournalRow& j) {
      return j.type == "00" && j.mis == r.field("SKLSH0") && j.trace == r.field("SKZDH0");
    });
    // A sale that is already void is declined with the same code as an unknown one.
    if (it == rows.end() || it->state != "ok") return decline("25", "原交易不存在");
    // Comparing as numbers makes zero padding irrelevant: "000000010000" equals "10000".
    if (it->cents.toLongLong() != cents.toLongLong()) return decline("64", "原交易金额不符");
    // The iterator points into rows, so it must not be used after the new row is appended below.
    it->state = "void";
    r.setField("YZDLSH", it->trace);
    r.setField("YJYRQ0", it->date);
    r.setField("YXTCKH", it->reference);
  } else if (type == "02") {
    auto it = std::find_if(rows.begin(), rows.end(), [&](const JournalRow& j) {
      return j.type == "00" && j.reference == r.field("SKCKH0") && j.date == r.field("SKRQ00");
    });
    if (it == rows.end() || it->state != "ok") return decline("25", "原交易不存在");
    qlonglong refunded = 0;
    for (const JournalRow& j : rows)
      if (j.type == "02" && j.state == it->reference) refunded += j.cents.toLongLong();
    // With a sale of 10000, earlier refunds of 3000 and a request for 8000, the sum of 11000 is
    // declined; 7000 would still pass.
    if (refunded + cents.toLongLong() > it->cents.toLongLong()) return decline("61", "退货金额超限");
    row.state = it->reference;
    r.setField("YZDLSH", it->trace);
    r.setField("YJYRQ0", it->date);
    r.setField("YXTCKH", it->reference);
  }
  r.setField("FHM000", "00");
  r.setField("JYJE00", cents.isEmpty() ? QString(12, '0') : cents);
  r.setField("MISLSH", row.mis);
  r.setField("JYSJ00", now.toString("HHmmss"));
  r.setField("JYRQ00", row.date);
  r.setField("KLX000", "借记卡");
  r.setField("JYMC00", POSTypeName(type));
  r.setField("XTCKH0", row.reference);
  r.setField("SQM000", QString("%1").arg((rows.size() * 7919 + 1) % 1000000, 6, 10, QChar('0')));
  r.setField("FKHMC0", ini.value("SCRIPT", "BANK", "演示银行").trimmed());
  r.setField("ZDH000", "12345678");
  r.setField("KHH000", "898000000000001");
  r.setField("ZDLSH0", row.trace);
  r.setField("ZDPCH0", "000001");
  r.setField("ICKXLH", "001");
  r.setField("PBHKH0", maskCard(ini.value("SCRIPT", "CARD", "6222021234567890123").trimmed()));
  r.setField("LJJG00", "0");
  r.setField("XFJFJE", QString(12, '0'));
  r.setField("XJYE00", QString(12, '0'));
  r.setField("FQQS00", "00");
  r.setField("CWSM00", "");
  // Other types, such as "04", get an approved answer but no journal row.
  if (type == "00" || type == "01" || type == "02") {
    rows << row;
    writeJournal(journal_, rows);
  }
  *response = r.response();
  return 0;
}

std::unique_ptr<BankTerminal> CreateBankTerminal() {
  const IniFile ini(programFile("Login.INI"));
  QString path = ini.value("POS", "STANDIN").trimmed();
  if (path.isEmpty()) return nullptr;
  // A relative script path is resolved against the program folder.
  if (QDir::isRelativePath(path)) path = QDir(programDir()).filePath(path);
  return std::make_unique<StandInBankTerminal>(path);
}

void SetBankTerminal(BankTerminal* terminal) { g_terminal = terminal; }

int CallBankPos(POSRecord& record) {
  record.clearResponse();
  std::unique_ptr<BankTerminal> owned;
  BankTerminal* terminal = g_terminal;
  if (!terminal) {
    owned = CreateBankTerminal();
    terminal = owned.get();
  }
  if (!terminal) {
    ShowMessageBox("未找到BankPos.dll，请拷贝该文件到应用程序目录下！", BoxPlain);
    return -1;
  }
  // The buffer starts as zero bytes, so a terminal that fills nothing leaves no response code from
  // an earlier transaction in the record.
  QByteArray response(POSRecord::kSize - POSRecord::kResponseOffset, '\0');
  const int result = terminal->bankcbc(record.request(), &response);
  record.setResponse(response);
  return result;
}

}  // namespace his::insurance
