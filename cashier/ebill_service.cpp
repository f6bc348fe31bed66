#include "cashier/ebill_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QThread>

#include "core/base/app_paths.h"
#include "core/base/ini_file.h"
#include "core/devices/peer_library.h"
#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/session_state.h"

namespace his::cashier {

namespace {

const QString kMissing = QStringLiteral("未找到HisCallBillPrint.dll，请拷贝该文件到应用程序目录下！");

// The wait the service has while the caller's work holds rows (0: none).
int boundedWait(Database& db) { return db.holdsWrites() ? PeerWaitInWorkMs() : 0; }

// Passes every result through unchanged and only adds the message for a missing answer. The wait
// is cut to whole seconds, so 15000 shows as 15 and 1500 as 1.
int saidIfNoAnswer(int result, int waitMs) {
  if (result == kPeerNoAnswer)
    ShowCaptionedBox(QStringLiteral("错误"),
                     QStringLiteral("新财政发票服务在%1秒内没有应答,操作已取消,本次操作的数据没有保存!").arg(waitMs / 1000),
                     BoxError);
  return result;
}

// The service as its stand-in plays it: the scripted results, and the send
// records the service keeps, written through the connection it is handed.
class StandInEBillLibrary : public EBillLibrary {
 public:
  explicit StandInEBillLibrary(QString path) : path_(std::move(path)) {}
  int PConnectCallBillService(Database&) override {
    log(QStringLiteral("PConnectCallBillService"));
    return IniFile(path_).intValue(QStringLiteral("CONNECT"), QStringLiteral("RESULT"), 0);
  }
  int PCallBillService(Database& db, const QString& printer, const QString& point, int kind, int one, int operatorId,
                       double patient, double settlement, double paper, const QString& number,
                       double rangeId, int waitMs) override {
    // The ids arrive as double and are cast to qint64 for the log; otherwise 1234567 would be
    // printed as 1.23457e+06.
    log(QStringLiteral("PCallBillService|%1|%2|%3|%4|%5|%6|%7|%8|%9")
            .arg(printer, point)
            .arg(kind)
            .arg(one)
            .arg(operatorId)
            .arg(qint64(patient))
            .arg(qint64(settlement))
            .arg(qint64(paper))
            .arg(number) +
        QStringLiteral("|%1").arg(qint64(rangeId)));
    const IniFile ini(path_);
    // Leaves before the number is advanced or a record is written, so a call without an answer
    // leaves only its log line.
    if (!answersWithin(ini, waitMs)) return kPeerNoAnswer;
    const int result = ini.intValue(QStringLiteral("CALL"), QStringLiteral("RESULT"), 0);
    // Only these three kinds give out a bill number and write detail rows.
    const bool invoice = kind == kEBillInvoice || kind == kEBillEmergencyInvoice || kind == kEBillReprint;
    QString billNo;
    if (result == 0 && invoice) {
      billNo = ini.value(QStringLiteral("CALL"), QStringLiteral("BILLNO"), QStringLiteral("E00000001")).trimmed();
      // Moves the script on at once, so the next successful invoice gets a new number. This is a
      // file write, so a database rollback does not take it back.
      advance(QStringLiteral("CALL"), QStringLiteral("BILLNO"), billNo);
    }
    const qint64 id = db.nextVal(QStringLiteral("SQ_ZY_PJFSXX_ID0000"));
    const QString sent = QStringLiteral("kind=%1;patient=%2;settlement=%3;paper=%4;number=%5")
                             .arg(kind)
                             .arg(qint64(patient))
                             .arg(qint64(settlement))
                             .arg(qint64(paper))
                             .arg(number);
    // A failed call is recorded too, with state '0' and the scripted error text. Selecting from
    // DUAL yields exactly one row, and max() gives null when the settlement has no row, so the
    // insert still succeeds. Nothing is committed here: the record stands or falls with the
    // caller's transaction.
    db.exec(QStringLiteral("insert into ZY_PJFSXX (ID0000, JKLXBH, FSZT00, BRID00, ZYID00, JZDH00, PJH000, PJXH00, "
                           "PJLYID, CZRQ00, CZSJ00, CZY000, CZYXM0, KPDMC0, FHZT00, FHJG00, FHRQ00, FHSJ00, FHPJH0, "
                           "FHPJBH, FHZCH0, PJNR00, PJFHNR) "
                           "select :id, :kind, :state, :brid, (select max(ZYID00) from ZY_JZB000 where JZDH00 = :jzdh), "
                           ":jzdh, :pjh, :pjxh, :pjlyid, SERVER_DATE(), SERVER_TIME(), :czy, "
                           "(select coalesce(ZWXM00, XM0000) from BM_YGBM00 where YGBH00 = :czy), :point, :fhzt, "
                           ":fhjg, SERVER_DATE(), SERVER_TIME(), :fhpjh, :fhpjbh, :fhzch, :sent, :back from DUAL"),
            {{QStringLiteral(":id"), id},
             {QStringLiteral(":kind"), QString::number(kind)},
             {QStringLiteral(":state"), result == 0 ? QStringLiteral("1") : QStringLiteral("0")},
             {QStringLiteral(":brid"), qint64(patient)},
             {QStringLiteral(":jzdh"), qint64(settlement)},
             {QStringLiteral(":pjh"), qint64(paper)},
             {QStringLiteral(":pjxh"), number},
             {QStringLiteral(":pjlyid"), qint64(rangeId)},
             {QStringLiteral(":czy"), operatorId},
             {QStringLiteral(":point"), point.left(60)},
             {QStringLiteral(":fhzt"), result == 0 ? QStringLiteral("成功") : QStringLiteral("失败")},
             {QStringLiteral(":fhjg"), ini.value(QStringLiteral("CALL"), QStringLiteral("ERROR")).left(500)},
             {QStringLiteral(":fhpjh"), billNo},
             {QStringLiteral(":fhpjbh"), billNo.isEmpty() ? QString() : QStringLiteral("EB")},
             {QStringLiteral(":fhzch"), billNo.isEmpty() ? QString() : QStringLiteral("REG-01")},
             {QStringLiteral(":sent"), sent},
             {QStringLiteral(":back"), billNo.isEmpty() ? QString() : QStringLiteral("billNo=") + billNo}});
    // Detail rows need a paper id, since the items are read by it; they are written whatever the
    // result was.
    if (invoice && paper > 0) {
      db.exec(QStringLiteral("insert into ZY_PJFSMX (ID0000, PXXH00, XMMC00, XMLX00, ZFZ000, SZZ000) "
                             "values (:id, 1, 'payer', '0', (select max(XM0000) from ZY_JZB000 where JZDH00 = :jzdh), "
                             "null)"),
              {{QStringLiteral(":id"), id}, {QStringLiteral(":jzdh"), qint64(settlement)}});
      // The left join keeps an item that has no match in BM_FPXM00; its code then stands in for
      // the name.
      db.exec(QStringLiteral("insert into ZY_PJFSFP (ID0000, PXXH00, XMMC00, KPXMMC, SFJE00) "
                             "select :id, 1, M.XMMC00, coalesce(F.KPXMMC, M.XMBH00), M.XMJE00 from ZY_PJSYMX M "
                             "left join BM_FPXM00 F on F.BH0000 = M.XMBH00 where M.PJH000 = :pjh"),
              {{QStringLiteral(":id"), id}, {QStringLiteral(":pjh"), qint64(paper)}});
    }
    return result;
  }
  int PBatchCallBillService(Database& db, const QString& printer, const QString& point, int kind, int one,
                            int operatorId, const QString& ids, int waitMs) override {
    log(QStringLiteral("PBatchCallBillService|%1|%2|%3|%4|%5|%6").arg(printer, point).arg(kind).arg(one).arg(operatorId).arg(ids));
    const IniFile ini(path_);
    if (!answersWithin(ini, waitMs)) return kPeerNoAnswer;
    const int result = ini.intValue(QStringLiteral("BATCH"), QStringLiteral("RESULT"), 0);
    // A scripted failure changes no row at all; there is no partly uploaded batch.
    if (result != 0) return result;
    // Empty parts are skipped, so "5,,7" updates 5 and 7. The state test in the update makes a
    // repeated id harmless: the second pass finds '2' and changes nothing.
    for (const QString& id : ids.split(QLatin1Char(','), Qt::SkipEmptyParts))
      db.exec(QStringLiteral("update ZY_PJFSXX set FSZT00 = '2' where ID0000 = :id and FSZT00 = '1'"),
              {{QStringLiteral(":id"), id.trimmed().toLongLong()}});
    return 0;
  }

 private:
  // The scripted time to answer taken; false when it is longer than the
  // caller can wait (the caller has waited its whole wait by then).
  static bool answersWithin(const IniFile& ini, int waitMs) {
    // The script gives seconds, so 3 becomes 3000 ms. The batch call reads the same CALL section,
    // so one setting delays both.
    const int takes = ini.intValue(QStringLiteral("CALL"), QStringLiteral("WAIT"), 0) * 1000;
    if (takes <= 0) return true;
    // Blocks the calling thread. With 5000 ms to take and a wait of 3000 it sleeps 3000 and
    // returns false; with a wait of 0, meaning no limit, it sleeps the full 5000 and returns true.
    QThread::msleep(waitMs > 0 ? std::min(takes, waitMs) : takes);
    return waitMs <= 0 || takes <= waitMs;
  }
  // Adds one to the trailing digits and keeps their width: E00000009 becomes E00000010. When the
  // digits run out the number grows, so E99 becomes E100.
  void advance(const QString& section, const QString& key, const QString& current) const {
    int digits = 0;
    while (digits < current.size() && current.at(current.size() - 1 - digits).isDigit()) ++digits;
    // Without trailing digits there is nothing to count up; the script stays as it is and the same
    // number is given again.
    if (digits == 0) return;
    const QString head = current.left(current.size() - digits);
    const qint64 n = current.right(digits).toLongLong() + 1;
    IniFile::writeValue(path_, section, key, head + QString::number(n).rightJustified(digits, QLatin1Char('0')));
  }
  void log(const QString& line) const {
    // The log lies beside the script file. If it cannot be opened the line is dropped and the call
    // goes on.
    QFile f(QFileInfo(path_).absoluteDir().filePath(QStringLiteral("ebill_calls.txt")));
    if (f.open(QIODevice::Append | QIODevice::Text)) f.write(line.toUtf8() + "\n");
  }
  QString path_;
};

std::shared_ptr<EBillLibrary>& installedLibrary() {
  // Created on first use, so it does not depend on the initialisation order of other statics. It
  // is returned by reference so that SetEBillLibrary can replace it.
  static std::shared_ptr<EBillLibrary> lib;
  return lib;
}

// The library, or the missing-library message and nullptr.
std::shared_ptr<EBillLibrary> libraryOrSay() {
  std::shared_ptr<EBillLibrary> lib = CurrentEBillLibrary();
  if (!lib) ShowInfoBox(kMissing);
  return lib;
}


}  // namespace

// One record shared by all callers, created on the first call. It keeps the last value written, so
// a reader sees the state of the latest check, not a fresh one.
CallBillRecord& CallBillInfo() {
  static CallBillRecord record;
  return record;
}

void SetEBillLibrary(std::shared_ptr<EBillLibrary> library) { installedLibrary() = std::move(library); }

std::shared_ptr<EBillLibrary> CurrentEBillLibrary() {
  if (installedLibrary()) return installedLibrary();
  const QString path = StandInScript(QStringLiteral("EBILL"));
  return path.isEmpty() ? nullptr : std::make_shared<StandInEBillLibrary>(path);
}

EBillSettings SessionEBillSettings() {
  EBillSettings s;
  // Normalised here to upper case without blanks; an unset parameter counts as "N".
  s.ZY_SFQYXPJJK = StoreParam(QStringLiteral("ZY_SFQYXPJJK"), QStringLiteral("N")).trimmed().toUpper();
  s.invoicePrinter = Session().InvoicePrinter;
  s.billingPoint = Session().BillingPointName;
  s.operatorId = Session().OperatorId;
  return s;
}

int ConnectEBillService(Database& db) {
  const std::shared_ptr<EBillLibrary> lib = libraryOrSay();
  // The -1 for a missing library comes after its message has been shown, so callers need not
  // report it again.
  return lib ? lib->PConnectCallBillService(db) : -1;
}

// -1 means switched off, and the library is then not touched; 0 means connected. After a failed
// connection, a missing library included, the parameter decides: "Y" gives 1, anything else 2.
int GetEBillState(Database& db, const EBillSettings& s) {
  if (!s.on()) return -1;
  if (ConnectEBillService(db) == 0) return 0;
  return s.ZY_SFQYXPJJK.trimmed().toUpper() == QLatin1String("Y") ? 1 : 2;
}

int CallEBillService(Database& db, const EBillSettings& s, const QString& number, int kind, qint64 patient,
                     qint64 settlement, qint64 paper, qint64 rangeId) {
  const std::shared_ptr<EBillLibrary> lib = libraryOrSay();
  if (!lib) return -1;
  // Lives until the function returns, so it covers the whole service call.
  const PrinterScope printer(s.invoicePrinter);
  // Read once before the call and reused for the message, so the seconds shown are those the
  // service was given, even if the call itself writes rows through db.
  const int waitMs = boundedWait(db);
  // The ids travel as double, which holds whole numbers exactly up to 2 to the power of 53.
  return saidIfNoAnswer(lib->PCallBillService(db, s.invoicePrinter, s.billingPoint, kind, 1, s.operatorId,
                                              double(patient), double(settlement), double(paper), number.trimmed(),
                                              double(rangeId), waitMs),
                        waitMs);
}

int CallEBillServiceBatch(Database& db, const EBillSettings& s, const QString& ids, int kind) {
  const std::shared_ptr<EBillLibrary> lib = libraryOrSay();
  if (!lib) return -1;
  const PrinterScope printer(s.invoicePrinter);
  const int waitMs = boundedWait(db);
  return saidIfNoAnswer(
      lib->PBatchCallBillService(db, s.invoicePrinter, s.billingPoint, kind, 1, s.operatorId, ids, waitMs), waitMs);
}

// Marks the paper or range row after a call. A kind not handled below updates nothing, yet the
// commit flag still applies and the return value is still 1.
int SaveEBillResult(Database& db, const QString& number, const QString& commitFlag, int kind, qint64 patient,
                    qint64 settlement, qint64 paper, qint64 rangeId) {
  if (kind == kEBillInvoice || kind == kEBillEmergencyInvoice || kind == kEBillReprint) {
    const QString flag = kind == kEBillEmergencyInvoice ? QStringLiteral("3") : QStringLiteral("1");
    const QString n = number.trimmed();
    // An empty number or "0" means the caller has none; the bill number is then looked up in the
    // send records.
    if (!n.isEmpty() && n != QLatin1String("0")) {
      db.exec(QStringLiteral("update ZY_PJSYQK set FSJKBZ = :lvFSJKBZ where PJH000 = :lvPJH000"),
              {{QStringLiteral(":lvFSJKBZ"), flag}, {QStringLiteral(":lvPJH000"), paper}});
    } else {
      // Only successful records count, and the newest comes first: with ids 10 and 14 for the same
      // paper, the number of 14 is taken.
      QSqlQuery q = db.select(QStringLiteral("select FHPJH0 from ZY_PJFSXX where FSZT00 = '1' and BRID00 = :lvBRID00 "
                                             "and JZDH00 = :lvJZDH00 and PJH000 = :lvPJH000 order by ID0000 desc"),
                              {{QStringLiteral(":lvBRID00"), patient},
                               {QStringLiteral(":lvJZDH00"), settlement},
                               {QStringLiteral(":lvPJH000"), paper}});
      const QString billNo = q.next() ? q.value(0).toString().trimmed() : QString();
      // Without a returned number the paper row stays untouched, so it is not marked as sent
      // either.
      if (!billNo.isEmpty())
        db.exec(QStringLiteral("update ZY_PJSYQK set PJXH00 = :lvPJXH00, FSJKBZ = :lvFSJKBZ where PJH000 = :lvPJH000"),
                {{QStringLiteral(":lvPJXH00"), billNo},
                 {QStringLiteral(":lvFSJKBZ"), flag},
                 {QStringLiteral(":lvPJH000"), paper}});
    }
  } else if (kind == kEBillVoid) {
    db.exec(QStringLiteral("update ZY_PJSYQK set FSJKBZ = '2' where PJH000 = :lvPJH000"),
            {{QStringLiteral(":lvPJH000"), paper}});
  } else if (kind == kEBillIssueRange || kind == kEBillRecallRange) {
    // Ranges are marked by rangeId in their own table; the patient, settlement and paper arguments
    // play no part here.
    db.exec(QStringLiteral("update BM_PJLYQK set FSJKBZ = :lvFSJKBZ where PJLYID = :lvPJLYID"),
            {{QStringLiteral(":lvFSJKBZ"), kind == kEBillIssueRange ? QStringLiteral("1") : QStringLiteral("2")},
             {QStringLiteral(":lvPJLYID"), rangeId}});
  }
  // Commits everything pending on the connection, including what the caller wrote earlier. With
  // any other flag the caller must end the transaction.
  if (commitFlag.trimmed().toUpper() == QLatin1String("Y")) db.commit();
  return 1;
}

}  // namespace his::cashier
