/*
 * Connects the program to an external invoicing library, which issues and voids the invoices of
 * settlements. Issuing runs through ConnectKP, BuildKPInvoiceText and PZrPj, then RecordKPTransfer
 * logs the attempt and, on success, WriteBackKPNumber stores the number; voiding connects, sends a
 * short text through PDelPj and logs likewise. Texts cross the border as GBK bytes, and a reply
 * counts as success when it contains 成功, whatever its length. The library in use and the login
 * values are shared by the whole process. InstallInvoicingLink hands these functions to the
 * invoice print and the shell.
 */
#include "printing/invoicing_link.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <vector>

#include "core/base/app_paths.h"
#include "core/base/code_page.h"
#include "core/base/crypto.h"
#include "core/base/ini_file.h"
#include "core/base/trace_log.h"
#include "core/devices/peer_library.h"
#include "core/db/money.h"
#include "core/db/transaction_end.h"
#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"
#include "core/session/invoice_texts.h"
#include "core/session/session_state.h"
#include "core/shell/main_services.h"
#include "printing/invoice_checks.h"
#include "printing/settlement_invoice_print.h"

namespace his::printing {

namespace {

const QByteArray kGbk = "GBK";
// Looked for anywhere in a reply. The default replies below, 开票成功 and 作废成功, both contain it, so a
// script without those entries answers with success.
const QString kSucceeded = QStringLiteral("成功");

// The stand-in of the invoicing system: answers from its script and keeps a
// line per call beside it.
class StandInKpLibrary : public KpLibrary {
 public:
  explicit StandInKpLibrary(QString path) : path_(std::move(path)) {}
  int PConnect() override {
    log(QStringLiteral("PConnect"));
    // Defaults to 1, the result GetKPStatusText takes for connected; a script can set 0 to play a
    // failed connection.
    return IniFile(path_).intValue(QStringLiteral("CONNECT"), QStringLiteral("RESULT"), 1);
  }
  int PAdvConnect(const QByteArray& user, const QByteArray& password, const QByteArray& account) override {
    // The password is checked for presence only; it never reaches the calls file.
    log(QStringLiteral("PAdvConnect|") + DecodeCodePage(user, kGbk) + QLatin1Char('|') + DecodeCodePage(account, kGbk) +
        (password.isEmpty() ? QStringLiteral("|no password") : QStringLiteral("|password given")));
    return IniFile(path_).intValue(QStringLiteral("CONNECT"), QStringLiteral("RESULT"), 1);
  }
  void PDisConnect() override { log(QStringLiteral("PDisConnect")); }
  int PGetCardh(char* reply, int size) override {
    log(QStringLiteral("PGetCardh"));
    return fill(IniFile(path_).value(QStringLiteral("CARD"), QStringLiteral("CARDNO")), reply, size);
  }
  int PGetCurPh(const QByteArray& kind, char* reply, int size) override {
    log(QStringLiteral("PGetCurPh|") + DecodeCodePage(kind, kGbk));
    return fill(IniFile(path_).value(QStringLiteral("NUMBER"), QStringLiteral("CURRENT")), reply, size);
  }
  int PZrPj(const QByteArray& text, int mode, const QByteArray& kind, const QByteArray&, char* reply,
            int size) override {
    log(QStringLiteral("PZrPj|%1|%2|").arg(mode).arg(DecodeCodePage(kind, kGbk)) + DecodeCodePage(text, kGbk));
    const IniFile ini(path_);
    const QString answer = ini.value(QStringLiteral("ISSUE"), QStringLiteral("REPLY"), QStringLiteral("开票成功"));
    if (answer.contains(kSucceeded)) {
      // The system moves on to its next number, as a real one does.
      const QString current = ini.value(QStringLiteral("NUMBER"), QStringLiteral("CURRENT")).trimmed();
      bool ok = false;
      const qint64 n = current.toLongLong(&ok);
      // The width is kept: 00000099 becomes 00000100, while 999 grows to 1000. A current number
      // that is not numeric stays as it is.
      if (ok)
        IniFile::writeValue(path_, QStringLiteral("NUMBER"), QStringLiteral("CURRENT"),
                            QString::number(n + 1).rightJustified(current.size(), QLatin1Char('0')));
    }
    return fill(answer, reply, size);
  }
  int PDelPj(const QByteArray& text, char* reply, int size) override {
    log(QStringLiteral("PDelPj|") + DecodeCodePage(text, kGbk));
    return fill(IniFile(path_).value(QStringLiteral("VOID"), QStringLiteral("REPLY"), QStringLiteral("作废成功")), reply,
                size);
  }

 private:
  // Cuts the text to the buffer's size in GBK bytes before copying, so the copy stays inside it.
  // No terminating zero is written: the returned count tells the caller how much to read. A text
  // GBK cannot carry gives 0 bytes.
  static int fill(const QString& text, char* reply, int size) {
    const QByteArray bytes = EncodeExactly(CutToBytes(text, size, kGbk), kGbk).value_or(QByteArray());
    std::copy(bytes.begin(), bytes.end(), reply);
    return int(bytes.size());
  }
  // Appends to a file in the script's own folder. If that file cannot be opened the line is
  // dropped and the call goes on.
  void log(const QString& line) const {
    QFile f(QFileInfo(path_).absoluteDir().filePath(QStringLiteral("kpjk_calls.txt")));
    if (f.open(QIODevice::Append | QIODevice::Text)) f.write(line.toUtf8() + "\n");
  }
  QString path_;
};

// Empty until SetKpLibrary is called; CurrentKpLibrary then falls back to the script.
std::shared_ptr<KpLibrary>& installedLibrary() {
  static std::shared_ptr<KpLibrary> lib;
  return lib;
}

// Holds the password in its stored form only. The values last until the next ReadKPLogin that
// finds some, or until ClearKPLogin.
KPLogin& loginValues() {
  static KPLogin login;
  return login;
}

// What the library wrote into a reply buffer of `size`, as text.
QString replyText(const std::vector<char>& buffer, int count) {
  // The count comes from the library, so it is forced into the buffer: -1 gives an empty text, and
  // a count beyond the size reads the whole buffer and no further.
  const int n = std::clamp(count, 0, int(buffer.size()));
  return DecodeCodePage(QByteArray(buffer.data(), n), kGbk);
}

void errorBox(const QString& caption, const QString& text) { ShowCaptionedBox(caption, text, BoxError); }

// A value of the invoice view as the text the invoice carries: an amount in
// its shortest form (12.5, 0), a text as stored.
QString amountText(const QVariant& v) {
  // Null becomes an empty field and not 0; a text that is no amount is passed on unchanged.
  if (v.isNull()) return QString();
  const std::optional<Money> m = Money::parse(v.toString().trimmed());
  if (!m) return v.toString();
  QString t = m->toString(4);
  // Zeros go only when there is a decimal point, so 100 keeps its own: "12.5000" becomes "12.5",
  // and "100.0000" becomes "100." and then "100".
  if (t.contains(QLatin1Char('.'))) {
    while (t.endsWith(QLatin1Char('0'))) t.chop(1);
    if (t.endsWith(QLatin1Char('.'))) t.chop(1);
  }
  return t;
}
QString storedText(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// Gives an invalid date for fewer than eight characters or an impossible day, which the caller
// must test. Characters after the eighth are ignored.
QDate dayOf(const QString& yyyymmdd) {
  const QString t = yyyymmdd.trimmed();
  if (t.size() < 8) return {};
  // Rebuilt as "YYYY.MM.DD" and read as a date, as the system reads it.
  return QDate::fromString(t.left(4) + QLatin1Char('.') + t.mid(4, 2) + QLatin1Char('.') + t.mid(6, 2),
                           QStringLiteral("yyyy.MM.dd"));
}

// Sends one text to the library; nullopt (said) when the code page cannot carry it.
std::optional<QByteArray> peerBytes(const QString& text) {
  const std::optional<QByteArray> b = EncodeExactly(text, kGbk);
  if (!b) errorBox(QStringLiteral("操作失败"), QStringLiteral("开票信息含有开票系统不能识别的字符，不能发送！"));
  return b;
}

}  // namespace

void SetKpLibrary(std::shared_ptr<KpLibrary> library) { installedLibrary() = std::move(library); }

// An installed library wins over the script. nullptr means there is no invoicing system at all, so
// callers have to test for it. A script library is made anew on each call, which loses nothing
// because its running number is kept in the script file.
std::shared_ptr<KpLibrary> CurrentKpLibrary() {
  if (installedLibrary()) return installedLibrary();
  const QString path = StandInScript(QStringLiteral("KPJK"));
  return path.isEmpty() ? nullptr : std::make_shared<StandInKpLibrary>(path);
}

KPSettings SessionKPSettings() {
  KPSettings s;
  const auto param = [](const char* name, const char* def) {
    return StoreParam(QString::fromLatin1(name), QString::fromLatin1(def)).trimmed();
  };
  // Falls back to the default when the parameter is empty or not a whole number; a stored "0" is a
  // real value and is kept.
  const auto number = [&](const char* name, int def) {
    bool ok = false;
    const int v = param(name, "").toInt(&ok);
    return ok ? v : def;
  };
  s.ZY_SFQYCZPJKPJK = param("ZY_SFQYCZPJKPJK", "N");
  s.QYKPXT = Params().InvoicingSystemOn;
  s.ZY_KP_KPYHDYFS = param("ZY_KP_KPYHDYFS", "0");
  s.ZY_KP_LJDLKPXTFS = number("ZY_KP_LJDLKPXTFS", 0);
  // Untrimmed: the system gets the kind as it is set, the number query trims it.
  s.ZY_KP_ZYFPDYPLBH = StoreParam(QStringLiteral("ZY_KP_ZYFPDYPLBH"), QString());
  s.ZY_KP_FPZRDYMS = number("ZY_KP_FPZRDYMS", 1);
  s.ZY_KP_CXZRSFZFYFP = param("ZY_KP_CXZRSFZFYFP", "Y");
  s.ZY_FPGE00 = param("ZY_FPGE00", "0");
  s.ZY_CSBSYBFPSFFKCL = param("ZY_CSBSYBFPSFFKCL", "N");
  s.SF_FPBHCSBSJK = param("SF_FPBHCSBSJK", "0");
  s.operatorId = Session().OperatorId;
  s.operatorName = Session().OperatorName;
  s.operatorBadge = Session().OperatorBadge;
  return s;
}

const KPLogin& CurrentKPLogin() { return loginValues(); }
void ClearKPLogin() { loginValues() = KPLogin(); }

bool ReadKPLogin(Database& db, const KPSettings& s) {
  KPLogin& login = loginValues();
  // Any setting but "0" looks the login up by the operator's badge, among rows with SYZT00 '1' and
  // in upper case on both sides. With "0" it comes from kpjklogin.ini for the whole installation.
  if (s.ZY_KP_KPYHDYFS.trimmed() != QLatin1String("0")) {
    QSqlQuery q = db.select(QStringLiteral("select USER00, TZH000, PWS000 from BM_KPYHDY where SYZT00 = '1' "
                                           "and upper(XKH000) = :lvXKH000"),
                            {{QStringLiteral(":lvXKH000"), s.operatorBadge.trimmed().toUpper()}});
    if (q.next())
      login = KPLogin{storedText(q.value(0)), storedText(q.value(1)), storedText(q.value(2)).trimmed()};
    return true;
  }
  const QString path = programFile(QStringLiteral("kpjklogin.ini"));
  const IniFile ini(path);
  // Separates a file that is there but cannot be read, which is an error, from one that is absent,
  // which is allowed and leads to the defaults below.
  if (QFileInfo::exists(path) && !ini.exists()) {
    ShowErrorBox(QStringLiteral("不能读取文件") + path);
    return false;
  }
  // The installation's default password, in its stored form.
  const QString defaultPassword =
      IniFile(programFile(QStringLiteral("Security.INI"))).value(QStringLiteral("KPJK"), QStringLiteral("PSD")).trimmed();
  login = KPLogin{ini.value(QStringLiteral("MAIN"), QStringLiteral("User"), QStringLiteral("001")),
                  ini.value(QStringLiteral("MAIN"), QStringLiteral("Tzh"), QStringLiteral("001")),
                  ini.value(QStringLiteral("MAIN"), QStringLiteral("psd"), defaultPassword).trimmed()};
  return true;
}

// Returns 0 for a failure on this side and otherwise what the library answered. Callers read it
// differently: issuing and voiding stop at 0, the status text wants exactly 1.
int ConnectKP(Database& db, const KPSettings& s) {
  const auto failed = [] {
    errorBox(QStringLiteral("错误"), QStringLiteral("连接开票系统发生错误"));
    return 0;
  };
  try {
    // No further box here, since ReadKPLogin shows its own before it returns false.
    if (!ReadKPLogin(db, s)) return 0;
    const std::shared_ptr<KpLibrary> lib = CurrentKpLibrary();
    if (!lib) return failed();
    // This mode connects without handing over the login values, yet they have been read above, so
    // an unreadable login file stops it too.
    if (s.ZY_KP_LJDLKPXTFS != 0) return lib->PConnect();
    const KPLogin& login = CurrentKPLogin();
    const std::optional<QByteArray> user = EncodeExactly(login.user, kGbk);
    const std::optional<QByteArray> account = EncodeExactly(login.account, kGbk);
    // Deciphered for this call only.
    const std::optional<QByteArray> password = EncodeExactly(DecodePassword(login.storedPassword), kGbk);
    // A user, account or password that GBK cannot represent ends here; nothing altered is sent in
    // its place.
    if (!user || !account || !password) return failed();
    return lib->PAdvConnect(*user, *password, *account);
  } catch (const std::exception&) {
    return failed();
  }
}

// Keeps no record of whether a connection was made, and swallows failures, so a caller that is
// closing down is not held up.
void DisconnectKP() {
  try {
    if (const std::shared_ptr<KpLibrary> lib = CurrentKpLibrary()) lib->PDisConnect();
  } catch (const std::exception&) {
  }
}

// Does not connect by itself. A missing library, a kind GBK cannot carry and an exception all fall
// through to the one message at the end; an empty answer from the library is returned without it.
QString GetKPCurrentNumber(const QString& receiptKind) {
  try {
    const std::shared_ptr<KpLibrary> lib = CurrentKpLibrary();
    const std::optional<QByteArray> kind = EncodeExactly(receiptKind, kGbk);
    if (lib && kind) {
      std::vector<char> buffer(kKpNumberBuffer, '\0');
      return replyText(buffer, lib->PGetCurPh(*kind, buffer.data(), kKpNumberBuffer));
    }
  } catch (const std::exception&) {
  }
  errorBox(QStringLiteral("错误"), QStringLiteral("取得开票系统当前票据号时发生错误，当前票据号为空"));
  return QString();
}

// Silent in contrast to GetKPCurrentNumber: with no library or after an exception the caller just
// gets an empty text.
QString GetKPCardNo() {
  try {
    if (const std::shared_ptr<KpLibrary> lib = CurrentKpLibrary()) {
      std::vector<char> buffer(kKpNumberBuffer, '\0');
      return replyText(buffer, lib->PGetCardh(buffer.data(), kKpNumberBuffer));
    }
  } catch (const std::exception&) {
  }
  return QString();
}

QString GetKPStatusText(Database& db, const KPSettings& s, int mode) {
  QString text;
  try {
    if (ConnectKP(db, s) != 1) {
      errorBox(QStringLiteral("错误"), QStringLiteral("连接开票系统失败！"));
      return QStringLiteral("-连接开票系统失败！");
    }
    if (mode == 0) return QStringLiteral("-连接开票系统成功！");
    text = QStringLiteral("-连接开票系统成功!");
    // Mode 0 has returned already, mode 1 adds the current number alone, and any other mode puts
    // the card number before it.
    if (mode != 1) text += QStringLiteral("开票卡号:") + GetKPCardNo();
    text += QStringLiteral(",当前可用票号:") + GetKPCurrentNumber(s.ZY_KP_ZYFPDYPLBH.trimmed());
  } catch (const std::exception&) {
    // The text built so far is still returned, so a failure while asking for the numbers keeps the
    // note that the connection succeeded.
    errorBox(QStringLiteral("错误"), QStringLiteral("连接并取开票系统信息时发生错误!"));
  }
  return text;
}

QString BuildKPInvoiceText(Database& db, const KPSettings& s, qint64 settlement, QString* why) {
  // Shows the reason, stores it for the caller if wanted and returns an empty text. IssueKPInvoice
  // takes the empty text as failure and files the reason with the attempt.
  const auto fail = [why](const QString& caption, const QString& text) {
    ShowCaptionedBox(caption, text, BoxPlain);
    if (why) *why = text;
    return QString();
  };
  QSqlQuery v = db.select(QStringLiteral("select * from VW_ZY_FP0000 where JZDH00 = :lvJZDH00"),
                          {{QStringLiteral(":lvJZDH00"), settlement}});
  if (!v.next())
    return fail(QStringLiteral(" 系统提示"),
                QStringLiteral("系统查找不到满足条件的发票信息!select * from vw_zy_fp0000 where jzdh00 = ") +
                    QString::number(settlement));
  const QSqlRecord r = v.record();
  // Finds columns by name, because "select *" fixes no order. A name the view lacks gives index -1
  // and so a null value, which ends as an empty field. The query must stay on this row until the
  // last call of col.
  const auto col = [&](const char* name) { return v.value(r.indexOf(QLatin1String(name))); };
  const qint64 stay = col("ZYID00").toLongLong();
  const QString bzfpgs = storedText(col("BZFPGS")).trimmed();
  const qint64 paper = col("PJH000").toLongLong();
  // Amounts that cannot be parsed go in as zero. The result feeds the total field further down, in
  // place of the view's HJJE00 itself.
  const Money total = GetFPTotalAmount(db, bzfpgs, stay, settlement, Money::parse(col("HJJE00").toString()).value_or(Money()),
                                       Money::parse(col("BZFPJE").toString()).value_or(Money()));
  const QString insuranceText = GetYBInvoiceText(db, QStringLiteral("2"), QString::number(settlement)).trimmed();
  QString cardId;
  int feeCategory = 0;
  {
    // Without a patient row the card field is empty and the category stays 0, so the leading zero
    // for category 3 is not added to the item codes later.
    QSqlQuery b = db.select(QStringLiteral("select YBID00, FBBH00 from BM_BRXXB0 where BRID00 = :lvBRID00"),
                            {{QStringLiteral(":lvBRID00"), col("BRID00")}});
    if (b.next()) {
      cardId = storedText(b.value(0));
      feeCategory = b.value(1).toInt();
    }
  }
  QString t = QStringLiteral("<&票据><&票据头>");
  // Every entry is name=value followed by a tab, the last one before a closing tag too: settlement
  // 1234 gives "流水号=1234" and a tab.
  const auto field = [&t](const QString& name, const QString& value) {
    t += name + QLatin1Char('=') + value + QLatin1Char('\t');
  };
  const auto amount = [&](const QString& name, const char* column) { field(name, amountText(col(column))); };
  field(QStringLiteral("流水号"), QString::number(settlement));
  field(QStringLiteral("姓名"), storedText(col("XM0000")));
  field(QStringLiteral("住院号"), storedText(col("ZYH000")));
  field(QStringLiteral("科室"), storedText(col("DQKSMC")));
  field(QStringLiteral("保险号"), cardId);
  field(QStringLiteral("医保流水号"), storedText(col("YBZYH0")));
  field(QStringLiteral("ICK状态"), QStringLiteral("正常"));
  amount(QStringLiteral("帐户余额"), "YBZHYE");
  amount(QStringLiteral("帐户支付"), "GRZHZF");
  amount(QStringLiteral("统筹基金"), "TCJJZF");
  // These entries exist only in format "1" and sit between the fund and the cash amounts; in other
  // formats they are left out altogether, not sent empty.
  if (s.ZY_FPGE00.trimmed() == QLatin1String("1")) {
    amount(QStringLiteral("公务员补助"), "GWYBZ0");
    amount(QStringLiteral("乙类自付"), "YLZFJE");
    amount(QStringLiteral("保健基金支付"), "JJZFE0");
    amount(QStringLiteral("超封顶线"), "CFDXJE");
    field(QStringLiteral("委托代扣"), QString());
    amount(QStringLiteral("非医保费用"), "FYBJE0");
    // A count sent through the amount formatter, which does no harm to whole numbers: 3 stays "3".
    amount(QStringLiteral("就诊次数"), "BCKBCS");
    // The clock of this machine, whereas RecordKPTransfer takes its time from the database.
    const QDateTime now = QDateTime::currentDateTime();
    field(QStringLiteral("打印时间"), now.toString(QStringLiteral("yyyy:MM:dd hh:mm:ss")));
    amount(QStringLiteral("减免金额"), "JMJE00");
  }
  amount(QStringLiteral("现金合计"), "ZFJE00");
  // Reads the same column as the line above, so the two cash entries agree.
  amount(QStringLiteral("其中:个人自付"), "ZFJE00");
  field(QStringLiteral("合计金额"), amountText(total.toString(4)));
  const char* const extra[][2] = {{"民政救助", "YBYL01"},         {"计生救助", "YBYL02"},
                                  {"残联救助", "YBYL03"},         {"单病种限额", "YBYL04"},
                                  {"医院支付", "YBYL05"},         {"低保基金支付", "YBYL06"},
                                  {"诊疗费补偿金额", "YBYL07"},   {"诊疗费费支付金额", "YBYL08"},
                                  {"特殊门诊起付线累计", "YBYL09"}, {"特殊门诊基金累计", "YBYL10"},
                                  {"健康账户支付", "YBYL11"},     {"健康账户余额", "YBYL12"},
                                  {"共济账户支付", "YBYL13"}};
  // The labels are UTF-8 literals and need fromUtf8; the column names are plain ASCII. A further
  // amount of the view needs just another pair in the table.
  for (const auto& e : extra) amount(QString::fromUtf8(e[0]), e[1]);
  const Money cash = Money::parse(col("YSZJE0").toString()).value_or(Money());
  const Money transfer = Money::parse(col("ZZZJE0").toString()).value_or(Money());
  const Money selfPaid = Money::parse(col("ZFJE00").toString()).value_or(Money());
  const auto notBelowZero = [](const Money& m) { return m < Money() ? Money() : m; };
  field(QStringLiteral("预交金额"), amountText((cash + transfer).toString(4)));
  // Deposits of 500 cash and 300 transfer against 1000 to pay give 800 paid in and 200 to add;
  // against 600 the amount to add is 0. The refunds below come from their own columns and not from
  // this subtraction.
  field(QStringLiteral("出院补款"), amountText(notBelowZero(selfPaid - (cash + transfer)).toString(4)));
  field(QStringLiteral("出院退现金"),
        amountText(notBelowZero(Money::parse(col("XJYE00").toString()).value_or(Money())).toString(4)));
  field(QStringLiteral("出院退转款"),
        amountText(notBelowZero(Money::parse(col("ZZYE00").toString()).value_or(Money())).toString(4)));
  {
    const QVariant pos = col("YHTKJE");
    // Only a parsable amount is sent. The test is needed because amountText alone would pass any
    // other text through.
    field(QStringLiteral("退POS"), Money::parse(pos.toString().trimmed()) ? amountText(pos) : QString());
  }
  field(QStringLiteral("住院次数"), storedText(col("BRRYCS")));
  field(QStringLiteral("单病种编码"), storedText(col("DBZBM0")));
  const QString admitted = storedText(col("RYRQ00")).trimmed();
  const QString discharged = storedText(col("CYDJRQ")).trimmed();
  field(QStringLiteral("住院起始日期年"), admitted.mid(0, 4));
  field(QStringLiteral("住院起始日期月"), admitted.mid(4, 2));
  field(QStringLiteral("住院起始日期日"), admitted.mid(6, 2));
  field(QStringLiteral("住院结束日期年"), discharged.mid(0, 4));
  field(QStringLiteral("住院结束日期月"), discharged.mid(4, 2));
  field(QStringLiteral("住院结束日期日"), discharged.mid(6, 2));
  {
    const QDate from = dayOf(admitted), to = dayOf(discharged);
    // Counts the days between the two dates, so discharge on the third day after admission gives 3
    // and on the same day 0. Without a discharge date, or with an invalid one, the entry is empty.
    field(QStringLiteral("住院天数"),
          discharged.isEmpty() || !from.isValid() || !to.isValid() ? QString() : QString::number(from.daysTo(to)));
  }
  field(QStringLiteral("站点开票人"), s.operatorName);
  {
    // min and max return one row even when nothing matches; both are null then and the period is
    // the bare "至".
    QSqlQuery d = db.select(QStringLiteral("select min(JZKSRQ) KSRQ, max(JZJSRQ) JSRQ from VW_ZY_JZXX00 "
                                           "where JZDH00 = :lvJZDH00"),
                            {{QStringLiteral(":lvJZDH00"), settlement}});
    QString period;
    if (d.next()) period = storedText(d.value(0)) + QStringLiteral("至") + storedText(d.value(1));
    field(QStringLiteral("结算日期"), period);
  }
  amount(QStringLiteral("商业保险支付"), "SYBXZF");
  amount(QStringLiteral("共济账户余额"), "YBYL14");
  amount(QStringLiteral("医保减免金额"), "YBYL17");
  amount(QStringLiteral("民政补助金额"), "YBYL18");
  amount(QStringLiteral("大病补偿金额"), "YBYL26");
  amount(QStringLiteral("择日门诊费用"), "YBYL28");
  field(QStringLiteral("是否单病种发票"), bzfpgs);
  field(QStringLiteral("发票附加信息"), insuranceText);
  t += QStringLiteral("</&票据头><&收费项目>");

  int items = 0;
  // Such an invoice has its own lines in ZY_BZFPMX, and its codes are mapped to fixed ones: YBYL04
  // to DBZ01, YBYL33 to DBZ02, the rest to DBZ03.
  if (bzfpgs == QLatin1String("Y")) {
    QSqlQuery q = db.select(QStringLiteral("select XMBH00, XMJE00 from ZY_BZFPMX where JZDH00 = :lvJZDH00 "
                                           "order by XMBH00"),
                            {{QStringLiteral(":lvJZDH00"), settlement}});
    while (q.next()) {
      const QString code = storedText(q.value(0)).trimmed();
      field(QStringLiteral("收费项目"), code == QLatin1String("YBYL04")   ? QStringLiteral("DBZ01")
                                        : code == QLatin1String("YBYL33") ? QStringLiteral("DBZ02")
                                                                          : QStringLiteral("DBZ03"));
      // Item amounts keep two decimals (12.50), while the header amounts go out in their shortest
      // form (12.5).
      field(QStringLiteral("金额"), Money::parse(q.value(1).toString()).value_or(Money()).toString(2));
      ++items;
    }
  } else {
    // The paper's own lines; a paper this desk printed keeps none, and then
    // the settlement's lines by invoice item are the invoice's.
    const bool paperLines =
        db.scalar(QStringLiteral("select count(*) from ZY_PJSYMX where PJH000 = :lvPJH000 and XMJE00 <> 0"),
                  {{QStringLiteral(":lvPJH000"), paper}})
            .toInt() > 0;
    QSqlQuery q =
        paperLines
            ? db.select(QStringLiteral("select XMBH00, XMJE00 from ZY_PJSYMX where PJH000 = :lvPJH000 "
                                       "and XMJE00 <> 0 order by XMBH00"),
                        {{QStringLiteral(":lvPJH000"), paper}})
            : db.select(QStringLiteral("select XMBH00, sum(XMJE00) from ZY_JZMX00 where JZDH00 = :lvJZDH00 "
                                       "group by XMBH00 having sum(XMJE00) <> 0 order by XMBH00"),
                        {{QStringLiteral(":lvJZDH00"), settlement}});
    bool offsetGiven = false;
    // With an offset of 100, code "05" becomes "105". A setting that is no number shifts by 0 but
    // still passes the code through a number, so "05" becomes "5". With "0" the code goes out as
    // stored.
    const qint64 offset = s.SF_FPBHCSBSJK.trimmed().toLongLong(&offsetGiven);
    const bool shifted = s.SF_FPBHCSBSJK.trimmed() != QLatin1String("0");
    // The extra zero is put on after the shift, since converting to a number would drop it again.
    const bool leadingZero = s.ZY_CSBSYBFPSFFKCL.trimmed() == QLatin1String("Y") && feeCategory == 3;
    while (q.next()) {
      QString code = storedText(q.value(0));
      if (shifted) code = QString::number(code.trimmed().toLongLong() + (offsetGiven ? offset : 0));
      field(QStringLiteral("收费项目"), (leadingZero ? QStringLiteral("0") : QString()) + code);
      field(QStringLiteral("金额"), Money::parse(q.value(1).toString()).value_or(Money()).toString(2));
      ++items;
    }
  }
  // Checked only after the whole header is built, because the lines are read last; the header is
  // then thrown away and no invoice without lines reaches the library.
  if (items == 0) return fail(QStringLiteral("发票显示"), QStringLiteral("系统无法找到该发票对应的项目的信息!"));
  t += QStringLiteral("</&收费项目></&票据>");
  try {
    // The trace is a by-product: if it cannot be written, the invoice is sent all the same.
    WriteTraceLog(t, QString(), QStringLiteral("开票系统发票信息"));
  } catch (const std::exception&) {
  }
  return t;
}

// Logs one attempt. The callers here pass state "0" for issuing and "1" for voiding, and mark "1"
// for success and "0" for failure. It returns nothing: a failed insert shows a box and does not
// reach the caller.
void RecordKPTransfer(Database& db, const KPSettings& s, const QString& receiptKind, const QString& number,
                      const QString& state, qint64 settlement, const QString& mark, const QString& note) {
  const Binds binds{{QStringLiteral(":plbh00"), receiptKind},
                    {QStringLiteral(":jzdh00"), settlement},
                    {QStringLiteral(":pjxh00"), number},
                    {QStringLiteral(":czy000"), s.operatorId},
                    {QStringLiteral(":czyxm0"), s.operatorName},
                    {QStringLiteral(":pjzt00"), state},
                    {QStringLiteral(":cgbz00"), mark},
                    {QStringLiteral(":bz0000"), note.left(200)}};
  // Takes the values by copy because it may run after this function has returned; the database
  // object must still exist at that time. The note has been cut to 200 characters by then.
  const auto write = [binds](Database& on) {
    try {
      Binds b = binds;
      b.push_back({QStringLiteral(":zrkpid"), on.nextVal(QStringLiteral("SQ_ZY_ZRKPQK_ZRKPID"))});
      on.exec(QStringLiteral("insert into ZY_ZRKPQK (ZRKPID, PLBH00, JZDH00, PJXH00, ZRRQ00, ZRSJ00, CZY000, CZYXM0, "
                             "PJZT00, CGBZ00, BZ0000) values (:zrkpid, :plbh00, :jzdh00, :pjxh00, SERVER_DATE(), "
                             "SERVER_TIME(), :czy000, :czyxm0, :pjzt00, :cgbz00, :bz0000)"),
              b);
      // Ends the transaction of the connection it writes on, so it must not run while the caller's
      // work is open on that connection. The two ways of calling it below see to that.
      on.commit();
    } catch (const DbError&) {
      if (on.inTransaction()) on.rollback();
      ShowCaptionedBox(QStringLiteral("错误！"), QStringLiteral("记录转入开票信息时发生错误"), BoxError);
    }
  };
  // A second connection keeps the row apart from the caller's transaction, so it stays even if the
  // caller rolls back.
  if (db.engine() == Engine::PostgreSQL) {
    write(db.autonomousConnection());
    return;
  }
  // SQLite holds one writer: the row follows once the caller's work has ended.
  WhenTransactionEnds(db, [&db, write] { write(db); });
}

void WriteBackKPNumber(Database& db, const QString& number, qint64 settlement) {
  // Asked before the update, so that it speaks of the caller's work and not of this method's. With
  // work pending the commit is left to the caller; otherwise the update is committed here.
  const bool ownWork = !db.holdsWrites();
  const QVariant paper = db.scalar(QStringLiteral("select PJH000 from ZY_JZB000 where JZDH00 = :lvJZDH00"),
                                   {{QStringLiteral(":lvJZDH00"), settlement}});
  // The invoice's own paper too: a paper filed under no other keeps FZPJH0 empty.
  db.exec(QStringLiteral("update ZY_PJSYQK set PJXH00 = :lvPJXH00 where PJZT00 = '0' "
                         "and (FZPJH0 = :lvPJH000 or PJH000 = :lvPJH001)"),
          {{QStringLiteral(":lvPJXH00"), number}, {QStringLiteral(":lvPJH000"), paper}, {QStringLiteral(":lvPJH001"), paper}});
  if (ownWork) db.commit();
}

void IssueKPInvoice(Database& db, const KPSettings& s, const QString& receiptKind, const QString& number,
                    int printMode, qint64 settlement) {
  // ConnectKP may have shown its own message already; this one adds that the invoice was not
  // transferred. No attempt is recorded in this case.
  if (ConnectKP(db, s) == 0) {
    errorBox(QStringLiteral("操作失败"), QStringLiteral("开票系统未连接,转入开票终止!"));
    return;
  }
  try {
    QString why;
    const QString text = BuildKPInvoiceText(db, s, settlement, &why);
    // Nothing to print is not sent: the attempt waits failed, with the reason.
    if (text.isEmpty()) {
      RecordKPTransfer(db, s, receiptKind, number, QStringLiteral("0"), settlement, QStringLiteral("0"), why);
      return;
    }
    const std::optional<QByteArray> bytes = peerBytes(text);
    const std::optional<QByteArray> kind = EncodeExactly(receiptKind, kGbk);
    const std::shared_ptr<KpLibrary> lib = CurrentKpLibrary();
    // peerBytes has told the operator when the text cannot be encoded. A bad kind or a missing
    // library is seen only in the recorded attempt.
    if (!bytes || !kind || !lib) {
      RecordKPTransfer(db, s, receiptKind, number, QStringLiteral("0"), settlement, QStringLiteral("0"),
                       QStringLiteral("开票信息未能发送"));
      return;
    }
    std::vector<char> buffer(kKpIssueBuffer, '\0');
    const QString reply =
        replyText(buffer, lib->PZrPj(*bytes, printMode, *kind, QByteArray(), buffer.data(), kKpIssueBuffer));
    if (reply.contains(kSucceeded)) {
      // Recorded before the number is written back, because the invoice exists in the other system
      // by now, whatever becomes of the update.
      RecordKPTransfer(db, s, receiptKind, number, QStringLiteral("0"), settlement, QStringLiteral("1"), reply);
      // A number the system did not give leaves the papers' serial as it is.
      if (!number.trimmed().isEmpty()) WriteBackKPNumber(db, number, settlement);
    } else {
      RecordKPTransfer(db, s, receiptKind, number, QStringLiteral("0"), settlement, QStringLiteral("0"), reply);
      errorBox(QStringLiteral("开票系统错误提示"), reply);
    }
  } catch (const DbError& e) {
    ShowErrorBox(QStringLiteral("读取开票所需的信息时失败！") + e.text());
  }
}

QString PadLeftZeros(const QString& text, int length) {
  // Too long a text loses its front: "123456789" at length 8 gives "23456789".
  if (text.size() > length) return text.right(length);
  // "1234" at length 8 gets four zeros and becomes "00001234". At most 16 zeros are added, so a
  // larger gap leaves the text shorter than asked.
  const int add = std::min(16, length - int(text.size()));
  return QString(add, QLatin1Char('0')) + text;
}

QString BuildKPVoidText(const QString& receiptKind, const QString& number) {
  return QStringLiteral("票据类型=") + receiptKind + QStringLiteral("|票据号=") + PadLeftZeros(number, 8);
}

bool VoidKPInvoice(Database& db, const KPSettings& s, const QString& receiptKind, const QString& number,
                   qint64 settlement) {
  // With "N" nothing is voided in the invoicing system and true is returned, so for the caller
  // this counts as done.
  if (s.ZY_KP_CXZRSFZFYFP.trimmed() == QLatin1String("N")) return true;
  if (ConnectKP(db, s) == 0) {
    errorBox(QStringLiteral("操作失败"), QStringLiteral("开票系统连接未成功,作废发票失败!"));
    return false;
  }
  try {
    const std::optional<QByteArray> text = peerBytes(BuildKPVoidText(receiptKind, number));
    const std::shared_ptr<KpLibrary> lib = CurrentKpLibrary();
    // Returns without recording an attempt, since no text has been sent.
    if (!text || !lib) return false;
    std::vector<char> buffer(kKpVoidBuffer, '\0');
    const QString reply = replyText(buffer, lib->PDelPj(*text, buffer.data(), kKpVoidBuffer));
    const bool done = reply.contains(kSucceeded);
    // Recorded for both outcomes with the library's reply as the note, so a refused void can be
    // traced later.
    RecordKPTransfer(db, s, receiptKind, number, QStringLiteral("1"), settlement,
                     done ? QStringLiteral("1") : QStringLiteral("0"), reply);
    if (!done) errorBox(QStringLiteral("开票系统错误提示"), reply);
    return done;
  } catch (const std::exception&) {
    // No message is shown here; the caller has just the false to go by.
    return false;
  }
}

namespace {

// PrintJSFP's road to the system: the session's connection and switches.
class SessionInvoicingSystem : public InvoicingSystem {
 public:
  QString GetKPCurrentNumber(const QString& receiptKind) override {
    // The qualifier is needed: the bare name would find this member, and the call would recurse.
    return printing::GetKPCurrentNumber(receiptKind);
  }
  void IssueKPInvoice(const QString& receiptKind, const QString& number, int printMode, qint64 settlement) override {
    // Settings are gathered for each invoice and not kept from installation, so the attempt is
    // filed under the operator signed in at that moment.
    printing::IssueKPInvoice(HisDb(), SessionKPSettings(), receiptKind, number, printMode, settlement);
  }
};

}  // namespace

// Until this has run, the print and the shell have no way into the functions above. The hooks
// capture nothing: library, session and database are looked up when they are called.
void InstallInvoicingLink() {
  SetInvoicingSystem(std::make_shared<SessionInvoicingSystem>());
  Services().invoicingDisconnect = [] { DisconnectKP(); };
  Services().invoicingStatusText = [](int mode) { return GetKPStatusText(HisDb(), SessionKPSettings(), mode); };
}

}  // namespace his::printing
