#include "insurance/devices/payer_libraries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include "core/base/app_paths.h"
#include "core/base/ini_file.h"
#include "core/base/text_helpers.h"
#include "core/base/trace_log.h"
#include "core/devices/card_reader.h"
#include "core/messages/messages.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"

namespace his::insurance {

namespace {

BloodFeeService* g_bloodFee = nullptr;
RecordSender* g_sender = nullptr;

QString standInFile(const QString& section) {
  const IniFile ini(programFile("Login.INI"));
  QString path = ini.value(section, "STANDIN").trimmed();
  if (path.isEmpty()) return {};
  if (QDir::isRelativePath(path)) path = QDir(programDir()).filePath(path);
  return path;
}

// The blood service as its stand-in plays it: the result it is told to give,
// and the reply file it writes as the service would.
class StandInBloodFeeService : public BloodFeeService {
 public:
  explicit StandInBloodFeeService(QString path) : path_(std::move(path)) {}
  int WebQueryXYBXCX(const QString& zyh, const QDate&, const QDate&, const QString&, const QString&) override {
    return answer("QUERY", zyh);
  }
  int WebUpdateXYJSZT(const QString&, const QDate&, const QString&, const QString& zyh) override {
    return answer("UPDATE", zyh);
  }

 private:
  // Writes the reply before returning the result, as a caller may look for the file right after
  // the call. The order of the first two lines matters: IsXFBXReplyReady looks at the second line
  // for TRUE, and ReadXFBXReply finds the values under [reply]. The text is encoded as GBK because
  // both readers decode it so.
  int answer(const QString& section, const QString& zyh) {
    const IniFile ini(path_);
    QStringList lines = {"[reply]", "reply=TRUE"};
    for (const char* key : {"ZYH000", "FHRQ00", "FHID00", "BXJE00", "CZJG00", "DLLBZ0"}) {
      QString v = ini.value(section, key);
      // Without a scripted number the caller's own inpatient number is echoed, so the reply
      // belongs to the stay asked about.
      if (QLatin1String(key) == "ZYH000" && v.isEmpty()) v = zyh;
      lines << QString::fromLatin1(key) + "=" + v;
    }
    QDir().mkpath(QFileInfo(XFBXReplyFile()).absolutePath());
    QFile f(XFBXReplyFile());
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      QStringEncoder enc("GBK");
      f.write(enc(lines.join("\r\n") + "\r\n"));
    }
    return ini.intValue(section, "RESULT", 1);
  }
  QString path_;
};

// The record sender's stand-in: records the call and gives the scripted answer.
class StandInRecordSender : public RecordSender {
 public:
  explicit StandInRecordSender(QString path) : path_(std::move(path)) {}
  int send(const QString& connection, const QString& operation, int operatorId, const QString& param, QString* b1,
           QString* b2, QString* b3) override {
    // The call is logged before the answer is read; if the log cannot be opened, the scripted
    // answer is still given. The buffers are cut to 255 characters.
    const IniFile ini(path_);
    QFile log(QFileInfo(path_).absoluteDir().filePath("send_calls.txt"));
    if (log.open(QIODevice::Append | QIODevice::Text))
      log.write(QStringList{connection, operation, QString::number(operatorId), param}.join('|').toUtf8() + "\n");
    *b1 = ini.value("SEND", "BUF1").left(255);
    *b2 = ini.value("SEND", "BUF2").left(255);
    *b3 = ini.value("SEND", "BUF3").left(255);
    return ini.intValue("SEND", "RESULT", 1);
  }

 private:
  QString path_;
};

// What the trace may keep of a card's text: the ID number and the phone masked.
QString maskForTrace(const QString& text) {
  // Positions 5 and 11, counted from 0, are the ID number and the phone, which ParseSBKCardInfo
  // reads as fields 6 and 12. An 18-character number keeps its first 3 and last 2 characters with
  // 13 stars between; up to 4 characters become stars entirely. A text with fewer fields is left
  // without the missing masks. If the field order changes, these two positions must follow.
  QStringList f = text.split('#');
  auto mask = [](const QString& v) {
    const QString t = v.trimmed();
    return t.size() <= 4 ? QString(t.size(), '*') : t.left(3) + QString(t.size() - 5, '*') + t.right(2);
  };
  if (f.size() > 5) f[5] = mask(f[5]);
  if (f.size() > 11) f[11] = mask(f[11]);
  return f.join('#');
}

// A failing trace is swallowed so that it cannot stop the card read it reports on.
void trace(const QString& kind, const QString& text) {
  try {
    WriteTraceLog(kind, text, "社保卡");
  } catch (const std::exception&) {
  }
}

}  // namespace

// --- the social-security card -----------------------------------------------------

int CallSBKICGetInfo(const QString& hospitalId, int kind, QString* text, int* length) {
  const std::shared_ptr<CardLibrary> lib = CurrentCardLibrary();
  // Returns before text and length are touched, so they keep the caller's values. On the normal
  // path length counts QString characters, not bytes.
  if (!lib) return -1;
  QString out;
  const int status = lib->readSocialSecurityCard(hospitalId, kind, &out);
  if (text) *text = out;
  if (length) *length = out.size();
  return status;
}

// The checks run in the order of the codes: form first, then date, then check character. A
// 15-digit number has a two-digit year and no check character, so "19" is put before its six date
// digits and it passes once the date exists. A lower-case x at the end is accepted because the
// text is upper-cased first.
int CheckSFZHCode(const QString& idNo) {
  const QString id = idNo.trimmed().toUpper();
  QString birth;
  if (id.size() == 15) {
    for (QChar c : id)
      if (!c.isDigit()) return -1;
    birth = "19" + id.mid(6, 6);
  } else if (id.size() == 18) {
    for (int i = 0; i < 17; ++i)
      if (!id[i].isDigit()) return -1;
    if (!id[17].isDigit() && id[17] != 'X') return -1;
    birth = id.mid(6, 8);
  } else {
    return -1;
  }
  if (!QDate::fromString(birth, "yyyyMMdd").isValid()) return -2;
  if (id.size() == 18) {
    static const int weights[] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    static const char checks[] = "10X98765432";
    // The first 17 digits are multiplied by their weights and summed; the remainder of 11 picks
    // the expected character. A sum of 167 leaves 2, and checks[2] is X.
    int sum = 0;
    for (int i = 0; i < 17; ++i) sum += (id[i].unicode() - '0') * weights[i];
    if (id[17] != QLatin1Char(checks[sum % 11])) return -3;
  }
  return 1;
}

int ParseSBKCardInfo(const QString& text, int status, SBKCardInfo* o, const QDate& today) {
  *o = SBKCardInfo{};
  trace("读取社保卡芯片上信息-->开始", "状态=" + QString::number(status) + " 返回信息=" + maskForTrace(text.trimmed()));
  // The record has already been emptied, so a failed or empty read gives the caller blank fields,
  // not the previous patient's.
  if (status != 0 || text.trimmed().isEmpty()) return status;
  const QString t = text.trimmed();
  auto field = [&](int n) { return GetNthField(t, "#", n).trimmed(); };
  o->region = field(1);
  o->issuer = field(2);
  o->cardType = field(3);
  o->cardNo = field(4);
  o->documentType = field(5);
  o->idNo = field(6);
  o->name = field(7);
  // Just "2" gives 女; an empty or undefined code becomes 男.
  o->sex = field(8) == "2" ? QStringLiteral("女") : QStringLiteral("男");
  o->birth = field(9);
  o->employer = field(10);
  o->address = field(11);
  o->phone = field(12);
  // A valid ID number overrides the birth date the chip gave in field 9; with an invalid one the
  // chip's date stays. The check below comes after this choice, so today's date is used when
  // neither source gives a real date.
  if (CheckSFZHCode(o->idNo) != 1)
    o->idNo.clear();
  else
    o->birth = o->idNo.size() == 18 ? o->idNo.mid(6, 8) : "19" + o->idNo.mid(6, 6);
  if (!QDate::fromString(o->birth, "yyyyMMdd").isValid()) o->birth = today.toString("yyyyMMdd");
  const QString masked = maskForTrace(QStringList{o->region, o->issuer, o->cardType, o->cardNo, o->documentType,
                                                  o->idNo, o->name, o->sex, o->birth, o->employer, o->address,
                                                  o->phone}
                                          .join('#'));
  // The record is joined in the chip's field order, so the same masking positions fit. The values
  // were split at "#" and hold none themselves, which keeps the twelve positions intact here.
  const QStringList m = masked.split('#');
  trace("读取社保卡芯片上信息-->结束", "地区编码=" + m.value(0) + " 发卡机构编码=" + m.value(1) +
                                         " 卡类型(2社保卡)=" + m.value(2) + " 卡号=" + m.value(3) +
                                         " 证件类型(01身份证)=" + m.value(4) + " 身份证号=" + m.value(5) +
                                         " 姓名=" + m.value(6) + " 性别(1男2女 3未定义)=" + m.value(7) +
                                         " 出生日期8位=" + m.value(8) + " 单位名称=" + m.value(9) +
                                         " 通讯地址=" + m.value(10) + " 联系电话=" + m.value(11));
  return status;
}

// --- the blood-fee reimbursement ---------------------------------------------------

Money GetUnsettledXFAmount(Database& db, const QString& mode, const QString& cutoff, const QString& inpatientNo,
                           qint64 stayId, qint64 accountType, qint64 patientId) {
  const QVariant on = db.scalar("select VALUE0 from XT_XTCS00 where NAME00 = 'ZY_SFQYXYBXJK' limit 1");
  // A missing parameter row reads as empty text and so counts as switched off, giving zero before
  // the charges are queried.
  if (on.toString().trimmed().toUpper() != "Y") return Money();
  QString sql =
      " select nvl(sum(A.HJJE00),0) JE0000  from  zy_fymx00 A,bm_yysfxm B,bm_fpxm00 C,zy_brfy00 D "
      "  where  A.XMBH00 = B.SFXMID   and  B.ZYFPID = C.FPXMID   and  A.DJH000 = D.DJH000  and  D.JZDH00+0 = 0 "
      "    and  D.BRID00 = :lvBRID00"
      "    and  D.JFLBID = :lvJFLBID"
      "    and  D.ZYID00 = :lvZYID00"
      "    and  C.FPXMID in (18)";
  // Inpatient numbers are stored without trailing blanks; a padded value
  // would match nothing here.
  Binds binds = {{":lvBRID00", patientId}, {":lvJFLBID", accountType}, {":lvZYID00", stayId},
                 {":lvZYH000", inpatientNo.trimmed()}};
  // The condition and its bind are added together so that placeholders and values stay matched.
  // The cut-off itself is included.
  if (mode == "中途结算") {
    sql += " and  D.CZRQ00 <= :lvCZRQ00";
    binds.push_back({":lvCZRQ00", cutoff});
  }
  // The charge lines carry an inpatient number too: the document's is meant.
  sql += "    and (D.ZYH000= :lvZYH000 or  D.ZYH000 = '0' ) ";
  // With no matching charge lines the sum is null, and nvl in the query turns that into 0.
  return Money::fromVariant(db.scalar(sql, binds));
}

void SetBloodFeeService(BloodFeeService* service) { g_bloodFee = service; }

namespace {
template <typename Call>
int callBloodFee(Call call) {
  std::unique_ptr<BloodFeeService> owned;
  BloodFeeService* service = g_bloodFee;
  if (!service) {
    const QString path = standInFile("XFBX");
    if (path.isEmpty()) return -1;
    owned = std::make_unique<StandInBloodFeeService>(path);
    service = owned.get();
  }
  try {
    return call(*service);
  } catch (const std::exception&) {
    return -1;
  }
}
}  // namespace

int QueryXFBX(const QString& zyh, const QString& start, const QString& end, const QString& kind, const QString& idNo) {
  return callBloodFee([&](BloodFeeService& s) {
    return s.WebQueryXYBXCX(zyh, ParseDateYMD(start).date(), ParseDateYMD(end).date(), kind, idNo);
  });
}

int UpdateXFBXState(const QString& recordId, const QString& date, const QString& state, const QString& zyh) {
  return callBloodFee(
      [&](BloodFeeService& s) { return s.WebUpdateXYJSZT(recordId, ParseDateYMD(date).date(), state, zyh); });
}

XFBXReply& XFBXReplyValues() {
  static XFBXReply reply;
  return reply;
}

QString XFBXReplyFile() { return QDir(programDir()).filePath("血费报销日志/reply.txt"); }

// Ready means that the second line has TRUE after its "=", in capitals; the key before it is not
// checked. A file that is absent, or so far holds a single line, is simply not ready yet, so the
// timer can ask again. Trimming removes the carriage return left by splitting at the line feed.
bool IsXFBXReplyReady() {
  QFile f(XFBXReplyFile());
  if (!f.open(QIODevice::ReadOnly)) return false;
  QStringDecoder dec("GBK");
  const QStringList lines = QString(dec(f.readAll())).split('\n');
  if (lines.size() < 2) return false;
  const QString second = lines[1].trimmed();
  const int eq = second.indexOf('=');
  return eq >= 0 && second.mid(eq + 1).trimmed() == "TRUE";
}

void ReadXFBXReply() {
  XFBXReply& r = XFBXReplyValues();
  // Emptied before the file is looked for, so a missing reply cannot leave the values of an
  // earlier stay.
  r = XFBXReply{};
  if (!QFile::exists(XFBXReplyFile())) return;
  const IniFile ini(XFBXReplyFile(), "GBK");
  r.zyh = ini.value("reply", "ZYH000").trimmed();
  r.date = ini.value("reply", "FHRQ00").trimmed();
  r.ownerId = ini.value("reply", "FHID00").trimmed();
  r.refundable = ini.value("reply", "BXJE00").trimmed();
  r.queryState = ini.value("reply", "CZJG00").trimmed();
  r.waitOk = ini.value("reply", "DLLBZ0").trimmed();
}

bool TimerXFBX() {
  if (!IsXFBXReplyReady()) {
    XFBXReplyValues() = XFBXReply{};
    return false;
  }
  ReadXFBXReply();
  return true;
}

// Codes count from 1 and the tables from 0, so "2" with kind "0" gives 没有登记报销, while with another
// kind it gives 成功冲销. Anything that is not a number from 1 to 5 gives the unknown-error text; this
// check also guards the array index.
QString GetXFBXResultText(const QString& code, const QString& kind) {
  static const char* const query[] = {"查询成功", "没有登记报销", "登记报销审核中", "失败：已成功报销", "失败：未知错误"};
  static const char* const update[] = {"成功报销", "成功冲销", "失败：已成功报销", "失败：已进行冲销", "未进行成功报销"};
  bool ok = false;
  const int n = code.trimmed().toInt(&ok);
  if (!ok || n < 1 || n > 5) return "失败：未知错误";
  return QString::fromUtf8(kind == "0" ? query[n - 1] : update[n - 1]);
}

// --- the record sender ---------------------------------------------------------------

void SetRecordSender(RecordSender* sender) { g_sender = sender; }

// When no sender is found, the user sees a message and the three buffers stay untouched.
int SendHisYBJKInfo(const QString& operation, const QString& param, QString* b1, QString* b2, QString* b3) {
  std::unique_ptr<RecordSender> owned;
  RecordSender* sender = g_sender;
  if (!sender) {
    const QString path = standInFile("YBJKSEND");
    if (!path.isEmpty()) {
      owned = std::make_unique<StandInRecordSender>(path);
      sender = owned.get();
    }
  }
  if (!sender) {
    ShowMessageBox("未找到HisYBJKSendInfo.dll请拷贝该文件到应用程序目录下！", BoxPlain);
    return -1;
  }
  // The sender writes into local texts, so it gets valid pointers even when the caller passes null
  // for a buffer it does not need.
  QString x1, x2, x3;
  // The library reads the database through the session's connection.
  const int result = sender->send(QStringLiteral("His_DB"), operation, Session().OperatorId, param, &x1, &x2, &x3);
  if (b1) *b1 = x1;
  if (b2) *b2 = x2;
  if (b3) *b3 = x3;
  return result;
}

}  // namespace his::insurance
