/*
 * Carries calls to the non-tax bill platform and runs the queries and saves behind its window. A
 * call travels in a NonTaxCallRecord: SendNonTaxBill makes the invoice printer current,
 * CallHisNonTaxSend encodes the texts, calls the current library and copies the replies back into
 * the record. That library is the one set through SetNonTaxLibrary, otherwise a scripted one named
 * in the settings. Sending neither commits nor rolls back, so the caller must act on the result,
 * as SyncNonTaxRegistrations does. The Save functions commit themselves and would also commit
 * earlier work pending on the same connection.
 */
#include "cashier/nontax_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QThread>

#include "cashier/hand_in_grids.h"
#include "core/base/app_paths.h"
#include "core/base/code_page.h"
#include "core/base/crypto.h"
#include "core/base/ini_file.h"
#include "core/base/small_routines.h"
#include "core/devices/peer_library.h"
#include "core/messages/messages.h"
#include "core/rights/rights.h"
#include "core/session/session_state.h"

namespace his::cashier {

namespace {

const QByteArray kGbk = "GBK";

// The platform as its stand-in plays it: the scripted result, and the call
// log the platform keeps, written through the connection it is handed.
class StandInNonTaxLibrary : public NonTaxLibrary {
 public:
  explicit StandInNonTaxLibrary(QString path) : path_(std::move(path)) {}
  int His_NonTax_Send_ZY(Database& db, double operatorId, double deptId, double stay, double settlement,
                         const QByteArray& code, const QByteArray& text, const QByteArray& flag, QByteArray* reply1,
                         QByteArray* reply2, QByteArray* reply3, QByteArray* reply4, int waitMs) override {
    // The codes are compared with QString constants below, so the GBK bytes are decoded first.
    const QString c = DecodeCodePage(code, kGbk), t = DecodeCodePage(text, kGbk), f = DecodeCodePage(flag, kGbk);
    // Logged before the wait and the result, so a call that times out is listed too. The doubles
    // pass through qint64 to print as whole numbers, and the texts are joined on after arg(), so a
    // "%1" inside them is not replaced. Example: His_NonTax_Send_ZY|7|12|0|0|100020|45|Y.
    log(QStringLiteral("His_NonTax_Send_ZY|%1|%2|%3|%4|").arg(qint64(operatorId)).arg(qint64(deptId)).arg(qint64(stay)).arg(qint64(settlement)) +
        QStringList{c, t, f}.join(QLatin1Char('|')));
    const IniFile ini(path_);
    const int takes = ini.intValue(QStringLiteral("SEND"), QStringLiteral("WAIT"), 0) * 1000;
    if (takes > 0) {
      // With WAIT=5 and waitMs 3000 this sleeps 3 seconds and gives kPeerNoAnswer; a wait exactly
      // equal to the limit still answers, and waitMs 0 sleeps the full time. The return must stay
      // ahead of the bill number and the inserts, because an unanswered call may leave nothing
      // written.
      QThread::msleep(waitMs > 0 ? std::min(takes, waitMs) : takes);
      if (waitMs > 0 && takes > waitMs) return kPeerNoAnswer;
    }
    const int result = ini.intValue(QStringLiteral("SEND"), QStringLiteral("RESULT"), 0);
    // The scripted error is read only for a non-zero result, so a text left in the file does not
    // show up on a success.
    const QString error = result == 0 ? QString() : ini.value(QStringLiteral("SEND"), QStringLiteral("ERROR"));
    QString bill;
    if (result == 0 && (c == kNonTaxPrintY || c == kNonTaxPrintM)) {
      bill = ini.value(QStringLiteral("SEND"), QStringLiteral("BILLNO"), QStringLiteral("N00000001")).trimmed();
      // Only the digits at the end are counted up, keeping their width: "N00000001" has 8 of them
      // and is followed by "N00000002", while "N99" grows to "N100". A number without final digits
      // is given again unchanged. The next number is kept in the file, so a database rollback does
      // not take it back.
      int digits = 0;
      while (digits < bill.size() && bill.at(bill.size() - 1 - digits).isDigit()) ++digits;
      if (digits > 0)
        IniFile::writeValue(path_, QStringLiteral("SEND"), QStringLiteral("BILLNO"),
                            bill.left(bill.size() - digits) +
                                QString::number(bill.right(digits).toLongLong() + 1).rightJustified(digits, QLatin1Char('0')));
    }
    // Everything after the first "|" is the number. A sync text has no "|", so its number is
    // empty; its range id goes into PJLYID instead, where an empty text becomes 0.
    const QString number = t.section(QLatin1Char('|'), 1);
    const qint64 id = db.nextVal(QStringLiteral("SQ_ZY_FSFP00_ID0000"));
    // One statement looks up the operator's name (ZWXM00, or XM0000 when that is null) and the
    // amount. The max() keeps the amount to a single value when a settlement has several rows, and
    // coalesce gives 0 when it has none.
    db.exec(QStringLiteral("insert into ZY_FSFP00 (ID0000, CZRQ00, CZSJ00, CZY000, CZYXM0, ZYID00, JZDH00, PJLYID, "
                           "JKLXBH, FPXH00, HJJE00, PJZT00, SFFSJK, FHJG00, FHXX00, JDPH00) "
                           "select :id, SERVER_DATE(), SERVER_TIME(), :czy, "
                           "(select coalesce(ZWXM00, XM0000) from BM_YGBM00 where YGBH00 = :czy), :zyid, :jzdh, "
                           ":pjlyid, :code, :fpxh, coalesce((select max(ZFJE00) from ZY_JZB000 where JZDH00 = :jzdh), 0), "
                           ":pjzt, :flag, :result, :error, :bill from DUAL"),
            {{QStringLiteral(":id"), id},
             {QStringLiteral(":czy"), qint64(operatorId)},
             {QStringLiteral(":zyid"), qint64(stay)},
             {QStringLiteral(":jzdh"), qint64(settlement)},
             {QStringLiteral(":pjlyid"), c == kNonTaxSync ? t.trimmed().toLongLong() : 0},
             {QStringLiteral(":code"), c},
             {QStringLiteral(":fpxh"), number.left(50)},
             {QStringLiteral(":pjzt"), c == kNonTaxVoid || c == kNonTaxBlankVoid ? QStringLiteral("1") : QStringLiteral("0")},
             {QStringLiteral(":flag"), f.left(1)},
             {QStringLiteral(":result"), result},
             {QStringLiteral(":error"), error.left(255)},
             {QStringLiteral(":bill"), bill}});
    // The three detail rows share the header's id and are numbered 1 to 3 in the order listed. The
    // value is escaped so that a "<" in it cannot break the element, and the two-argument arg()
    // leaves a "%1" inside it alone.
    int n = 0;
    for (const auto& [field, value, meaning] : {std::tuple{QStringLiteral("JKLXBH"), c, QStringLiteral("接口类型")},
                                                std::tuple{QStringLiteral("CZSM00"), t, QStringLiteral("操作说明")},
                                                std::tuple{QStringLiteral("SFFSJK"), f, QStringLiteral("是否发送")}})
      db.exec(QStringLiteral("insert into ZY_FSFPMX (ID0000, MXID00, ZDBH00, VALUE0, ZDSM00, XML000) "
                             "values (:id, :n, :field, :value, :meaning, :xml)"),
              {{QStringLiteral(":id"), id},
               {QStringLiteral(":n"), ++n},
               {QStringLiteral(":field"), field},
               {QStringLiteral(":value"), value},
               {QStringLiteral(":meaning"), meaning},
               {QStringLiteral(":xml"), QStringLiteral("<%1>%2</%1>").arg(field, value.toHtmlEscaped())}});
    *reply1 = EncodeExactly(bill, kGbk).value_or(QByteArray());
    *reply2 = QByteArray();
    *reply3 = EncodeExactly(CutToBytes(error, kNonTaxShortText, kGbk), kGbk).value_or(QByteArray());
    *reply4 = QByteArray();
    // A failure has written its log rows as well; whether they stay depends on the caller's commit
    // or rollback.
    return result;
  }

 private:
  // When the file cannot be opened the line is dropped and the call goes on.
  void log(const QString& line) const {
    QFile f(QFileInfo(path_).absoluteDir().filePath(QStringLiteral("nontax_calls.txt")));
    if (f.open(QIODevice::Append | QIODevice::Text)) f.write(line.toUtf8() + "\n");
  }
  QString path_;
};

// Returned by reference because SetNonTaxLibrary assigns through it. An empty pointer means that
// no library was set.
std::shared_ptr<NonTaxLibrary>& installedLibrary() {
  static std::shared_ptr<NonTaxLibrary> lib;
  return lib;
}

QString replyOf(const QByteArray& bytes) {
  return DecodeCodePage(bytes.left(kNonTaxShortText), kGbk);
}

}  // namespace

// The record keeps its values from one call to the next, so whoever starts a new operation must
// reset it first.
NonTaxCallRecord& NonTaxCallInfo() {
  static NonTaxCallRecord record;
  return record;
}

// Setting a null pointer returns to the choice made by the settings.
void SetNonTaxLibrary(std::shared_ptr<NonTaxLibrary> library) { installedLibrary() = std::move(library); }

// A library that was set wins over the script. The scripted one is built anew on each request and
// keeps its state in its file. The shared pointer keeps the library alive through a call even if
// another is set meanwhile.
std::shared_ptr<NonTaxLibrary> CurrentNonTaxLibrary() {
  if (installedLibrary()) return installedLibrary();
  const QString path = StandInScript(QStringLiteral("NONTAX"));
  return path.isEmpty() ? nullptr : std::make_shared<StandInNonTaxLibrary>(path);
}

NonTaxSettings SessionNonTaxSettings() {
  NonTaxSettings s;
  s.NonTaxBillOn = Session().NonTaxBillOn;
  s.invoicePrinter = Session().InvoicePrinter;
  s.operatorId = Session().OperatorId;
  s.deptId = Session().DeptId;
  return s;
}

// The result is only returned, not stored in call.Result; that is left to the caller.
int CallHisNonTaxSend(Database& db, const NonTaxSettings& s, NonTaxCallRecord& call) {
  const std::shared_ptr<NonTaxLibrary> lib = CurrentNonTaxLibrary();
  if (!lib) {
    ShowInfoBox(QStringLiteral("未找到HisQtwNonTax.dll请拷贝该文件到应用程序目录下！"));
    return -1;
  }
  // All three texts are encoded before the library is called, so a refused one means the platform
  // has seen nothing. The cut comes first and counts GBK bytes: 200 Chinese characters take 400
  // bytes and are cut to 127 characters, 254 bytes.
  std::optional<QByteArray> in[3];
  const QString* texts[3] = {&call.Code, &call.Text, &call.Flag};
  for (int i = 0; i < 3; ++i) {
    in[i] = EncodeExactly(CutToBytes(*texts[i], kNonTaxShortText, kGbk), kGbk);
    if (!in[i]) {
      call.ErrorText = QStringLiteral("[") + *texts[i] + QStringLiteral("]含有非税平台不能识别的字符");
      ShowWarningBox(call.ErrorText);
      return -1;
    }
  }
  QByteArray r1, r2, r3, r4;
  // Uncommitted writes hold rows that others may be waiting for, so the wait is limited only in
  // that case.
  const int waitMs = db.holdsWrites() ? PeerWaitInWorkMs() : 0;
  const int result = lib->His_NonTax_Send_ZY(db, s.operatorId, s.deptId, double(call.StayId),
                                             double(call.SettlementNo), *in[0], *in[1], *in[2], &r1, &r2, &r3, &r4,
                                             waitMs);
  // Leaves before the replies are copied, so the record's reply fields keep their former values.
  // The message says nothing was saved, which becomes true once the caller rolls back.
  if (result == kPeerNoAnswer) {
    call.ErrorText = QStringLiteral("非税平台在%1秒内没有应答,操作已取消,本次操作的数据没有保存!").arg(waitMs / 1000);
    ShowWarningBox(call.ErrorText);
    return result;
  }
  call.Reply1 = replyOf(r1);
  call.Reply2 = replyOf(r2);
  call.ErrorText = replyOf(r3);
  call.Reply4 = replyOf(r4);
  return result;
}

int SendNonTaxBill(Database& db, const NonTaxSettings& s, NonTaxCallRecord& call) {
  // The scope must be a named local: it lasts until the function returns and so covers the call,
  // where an unnamed temporary would end before it.
  const PrinterScope printer(s.invoicePrinter);
  return CallHisNonTaxSend(db, s, call);
}

QString GetNonTaxMonitorText(const QString& title, const QString& nonTaxBillOn) {
  if (nonTaxBillOn != QLatin1String("Y") && nonTaxBillOn != QLatin1String("M")) return title;
  return title + QStringLiteral("-->") +
         (IsProcessRunning(kNonTaxMonitorProgram) ? QStringLiteral("非税医疗票据监管系统[启动]")
                                                  : QStringLiteral("非税医疗票据监管系统[未启动]"));
}

QString GetNonTaxMonitorText(const QString& title) { return GetNonTaxMonitorText(title, Session().NonTaxBillOn); }

QList<QVariantMap> NonTaxAccounts(Database& db, bool allCashiers, int operatorId) {
  // The condition that is always true lets each filter be appended with "and"; the other filtered
  // lists are built the same way.
  QString sql = QStringLiteral("select YGBH00, ZWXM00, XB0000, XKH000, BMMC00, FPUSER, FPMMBZ from VW_SF_SFY000 "
                               "where 1 = 1");
  Binds binds;
  // The flag is taken as given; HoldsNonTaxKeeperRight answers whether the operator may see
  // everyone.
  if (!allCashiers) {
    sql += QStringLiteral(" and YGBH00 = :lvygbh00");
    binds.push_back({QStringLiteral(":lvygbh00"), operatorId});
  }
  return RowsByName(db.select(sql + QStringLiteral(" order by YGBH00"), binds));
}

bool HoldsNonTaxKeeperRight(Database& db, const QString& systemCode, int operatorId) {
  // The module code is looked up by its action name within the given system. Without such a module
  // the answer is false and no right is asked for.
  const QString module = db.scalar(QStringLiteral("select MKDM00 from XT_XTMK00 where XTDM00 = :xt "
                                                  "and MKNBMC = 'Action_XT_PJGL00'"),
                                   {{QStringLiteral(":xt"), systemCode}})
                             .toString()
                             .trimmed();
  return !module.isEmpty() && HoldsModuleRight(db, systemCode, operatorId, module);
}

void SaveNonTaxAccount(Database& db, int employee, const QString& user, const QString& typedPassword) {
  // Input of spaces alone counts as empty and leaves FPPWD0 out of the update. Any other password
  // is stored without its outer spaces.
  if (typedPassword.trimmed().isEmpty()) {
    db.exec(QStringLiteral("update BM_YGBM00 set FPUSER = :lvFPUSER where YGBH00 = :lvYGBH00"),
            {{QStringLiteral(":lvFPUSER"), user.trimmed()}, {QStringLiteral(":lvYGBH00"), employee}});
  } else {
    db.exec(QStringLiteral("update BM_YGBM00 set FPUSER = :lvFPUSER, FPPWD0 = :lvFPPWD0 where YGBH00 = :lvYGBH00"),
            {{QStringLiteral(":lvFPUSER"), user.trimmed()},
             {QStringLiteral(":lvFPPWD0"), EncodeStoredValue(QString::number(employee), typedPassword.trimmed())},
             {QStringLiteral(":lvYGBH00"), employee}});
  }
  db.commit();
}

QList<QVariantMap> NonTaxRanges(Database& db, bool allCashiers, int operatorId) {
  QString sql = QStringLiteral("select a.* from VW_BM_PJLYQK a where 1 = 1 and PJLXBM in (3) and SYBZ00 = 'Y'");
  Binds binds;
  if (!allCashiers) {
    sql += QStringLiteral(" and PJSYR0 = :lvPJSYR0");
    binds.push_back({QStringLiteral(":lvPJSYR0"), operatorId});
  }
  return RowsByName(db.select(sql + QStringLiteral(" order by a.PJSYR0, a.PJLYID"), binds));
}

void SaveNonTaxRange(Database& db, qint64 rangeId, const QString& code, const QString& name,
                     const QString& registration) {
  // The list reads the view VW_BM_PJLYQK, while the save writes the table BM_PJLYQK by its PJLYID.
  // An id that matches no row changes nothing and raises no message here.
  db.exec(QStringLiteral("update BM_PJLYQK set FSPJLX = :lvFSPJLX, FSPJMC = :lvFSPJMC, FSZCH0 = :LvFSZCH0 "
                         "where PJLYID = :lvPJLYID"),
          {{QStringLiteral(":lvFSPJLX"), code.trimmed()},
           {QStringLiteral(":lvFSPJMC"), name.trimmed()},
           {QStringLiteral(":LvFSZCH0"), registration.trimmed()},
           {QStringLiteral(":lvPJLYID"), rangeId}});
  db.commit();
}

QList<QVariantMap> NonTaxInvoiceItems(Database& db) {
  return RowsByName(db.select(QStringLiteral("select a.* from BM_FPXM00 a where 1 = 1 order by a.FPXMID")));
}

QList<QVariantMap> NonTaxItemCodes(Database& db) {
  return RowsByName(db.select(QStringLiteral("select a.* from BM_TYZD00 a where 1 = 1 "
                                             "and ZDMC00 = '非税收入医疗票据发票说明' order by a.XSXH00")));
}

void SaveNonTaxItemCode(Database& db, qint64 itemId, const QString& code) {
  // " AB01 " is stored as "ab01"; an empty code replaces the stored one.
  db.exec(QStringLiteral("update BM_FPXM00 set KPXMMC = :lvKPXMMC where FPXMID = :lvFPXMID"),
          {{QStringLiteral(":lvKPXMMC"), code.trimmed().toLower()}, {QStringLiteral(":lvFPXMID"), itemId}});
  db.commit();
}

QList<QVariantMap> NonTaxLog(Database& db, const NonTaxLogFilter& f) {
  QString sql = QStringLiteral("select a.* from VW_ZY_FSFP00 a where 1 = 1");
  Binds binds;
  if (!f.patientName.trimmed().isEmpty()) {
    sql += QStringLiteral(" and BRXM00 like :lvBRXM00");
    binds.push_back({QStringLiteral(":lvBRXM00"), QStringLiteral("%") + f.patientName + QStringLiteral("%")});
  }
  // Both days are included. Dates written as yyyyMMdd sort as text in calendar order: "20240131"
  // comes before "20240201".
  sql += QStringLiteral(" and CZRQ00 >= :lvksrq00 and CZRQ00 <= :lvJSrq00");
  binds.push_back({QStringLiteral(":lvksrq00"), f.from});
  binds.push_back({QStringLiteral(":lvJSrq00"), f.to});
  // The operator's name must match in full, unlike the patient's.
  if (!f.operatorName.trimmed().isEmpty()) {
    sql += QStringLiteral(" and CZYXM0 = :lvCZYXM0");
    binds.push_back({QStringLiteral(":lvCZYXM0"), f.operatorName.trimmed()});
  }
  // Only the exact text "全部" lifts this filter; an empty name would be compared like any other.
  if (f.interfaceName != QStringLiteral("全部")) {
    sql += QStringLiteral(" and JKLXMC = :lvJKLXMC");
    binds.push_back({QStringLiteral(":lvJKLXMC"), f.interfaceName});
  }
  return RowsByName(db.select(sql + QStringLiteral(" order by ID0000"), binds));
}

QList<QVariantMap> NonTaxLogDetails(Database& db, qint64 id) {
  return RowsByName(db.select(QStringLiteral("select a.* from VW_ZY_FSFPMX a where 1 = 1 and ID0000 = :lvID0000 "
                                             "order by MXID00"),
                              {{QStringLiteral(":lvID0000"), id}}));
}

int SyncNonTaxRegistrations(Database& db, const NonTaxSettings& s, const QString& rangeId) {
  NonTaxCallRecord& call = NonTaxCallInfo();
  // Clears the stay, settlement and replies of the previous call, which would otherwise be sent or
  // shown with this one.
  call = NonTaxCallRecord{};
  call.Result = -1;
  call.Code = kNonTaxSync;
  call.Flag = QStringLiteral("Y");
  call.Text = rangeId;
  try {
    call.Result = SendNonTaxBill(db, s, call);
  } catch (...) {
    // The transaction is ended before the exception goes on, so the connection is not left with
    // half-done work. call.Result is still -1 then, as the assignment never took place.
    if (db.inTransaction()) db.rollback();
    throw;
  }
  // Only a synchronisation the platform confirmed is kept.
  if (call.Result == 0)
    db.commit();
  else
    db.rollback();
  // The commit or rollback has covered the whole transaction on this connection, so callers should
  // have no unrelated work pending when they start a sync.
  return call.Result;
}

}  // namespace his::cashier
