/*
 * Keeps the terminal's fixed-width record as raw bytes and translates between them and text
 * through one table of positions. FillPOSRequest writes the request fields a transaction type
 * needs, the response bytes are laid in behind them, and field reads any part back.
 * WritePOSRecordFile then turns a finished record into a readable text file. Because every access
 * goes through the table, a wrong offset there would corrupt both directions.
 */
#include "insurance/devices/bank_pos_record.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include "core/base/text_helpers.h"

namespace his::insurance {

namespace {

// The pointer leads into the static table and stays valid for the whole run; an unknown name gives
// null.
const POSField* findField(const QString& name) {
  for (const POSField& f : POSFields())
    if (QLatin1String(f.name) == name) return &f;
  return nullptr;
}

// The longest prefix of the text whose encoding fits the width.
QByteArray encodeWithin(const QString& text, int width) {
  QStringEncoder enc("GBK");
  QByteArray out;
  for (int i = 0; i < text.size();) {
    // A surrogate pair is encoded as one piece, since its halves mean nothing alone.
    const int len = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    const QByteArray piece = enc(text.mid(i, len));
    // With a width of 15, eight two-byte characters stop after the seventh: 14 bytes are used and
    // the next would need 16. Stopping instead of skipping keeps the result a true prefix.
    if (out.size() + piece.size() > width) break;
    out += piece;
    i += len;
  }
  return out;
}

// The transaction record file names the types "00", "01", "02" only.
bool writesRecordFile(const QString& type) { return type == "00" || type == "01" || type == "02"; }

}  // namespace

// The fields join without gaps: each offset is the previous offset plus its width. KTH000 ends at
// byte 73, FHM000 opens the response at 74, and CWSM00 ends the record at 292 + 101 = 393. A
// changed width moves everything behind it.
const QList<POSField>& POSFields() {
  static const QList<POSField> fields = {
      {"JYLX00", 0, 2, "JYLX00(交易类型)="},
      {"SKJE00", 2, 12, "SKJE00(刷卡金额)="},
      {"SKLSH0", 14, 6, "SKLSH0(刷卡MIS流水号)="},
      {"SKZDH0", 20, 6, "SKZDH0(刷卡原交易终端流水)="},
      {"SKRQ00", 26, 4, "SKRQ00(刷卡原交易日期)="},
      {"SKCKH0", 30, 12, "SKCKH0(刷卡原交易参考号)="},
      {"SKQS00", 42, 2, "SKQS00(刷卡期数)="},
      {"CZY000", 44, 15, "CZY000(操作员号)="},
      {"KTH000", 59, 15, "KTH000(款台号)="},
      {"FHM000", 74, 2, "返回码="},
      {"JYJE00", 76, 12, "JYJE00(交易金额)="},
      {"MISLSH", 88, 6, "MISLSH(MIS流水号)="},
      {"JYSJ00", 94, 6, "JYSJ00(交易时间)="},
      {"JYRQ00", 100, 4, "JYRQ00(交易日期)="},
      {"KLX000", 104, 20, "KLX000(卡类型)="},
      {"JYMC00", 124, 20, "JYMC00(交易名称)="},
      {"XTCKH0", 144, 12, "XTCKH0(系统参考号)="},
      {"SQM000", 156, 6, "SQM000(授权码)="},
      {"FKHMC0", 162, 16, "FKHMC0(发卡行名称)="},
      {"ZDH000", 178, 15, "ZDH000(终端号)="},
      {"KHH000", 193, 15, "KHH000(客户号)="},
      {"ZDLSH0", 208, 6, "ZDLSH0(终端流水号)="},
      {"ZDPCH0", 214, 6, "ZDPCH0(终端批次号)="},
      {"ICKXLH", 220, 3, "ICKXLH(IC卡序列号)="},
      {"PBHKH0", 223, 20, "PBHKH0(屏蔽后的卡号)="},
      {"YZDLSH", 243, 6, "YZDLSH(原交易终端流水号)="},
      {"YJYRQ0", 249, 4, "YJYRQ0(原交易日期)="},
      {"YXTCKH", 253, 12, "YXTCKH(原交易参考号)="},
      {"LJJG00", 265, 1, "LJJG00(联机结算结果)="},
      {"XFJFJE", 266, 12, "XFJFJE(消费积分金额)="},
      {"XJYE00", 278, 12, "XJYE00(现金净额)="},
      {"FQQS00", 290, 2, "FQQS00(期数)="},
      {"CWSM00", 292, 101, "CWSM00(错误说明)="},
  };
  return fields;
}

QString POSRecord::field(const QString& name) const {
  const POSField* f = findField(name);
  if (!f) return {};
  QByteArray raw = bytes_.mid(f->offset, f->width);
  const int zero = raw.indexOf('\0');
  // Bytes after the zero can be left over from a longer earlier value: "12" written over "123456"
  // leaves "12", a zero byte and "456", and only "12" may be read.
  if (zero >= 0) raw.truncate(zero);
  QStringDecoder dec("GBK");
  return QString(dec(raw)).trimmed();
}

void POSRecord::setField(const QString& name, const QString& value) {
  const POSField* f = findField(name);
  if (!f) return;
  const QByteArray enc = encodeWithin(value, f->width);
  // Replaces exactly as many bytes as it inserts, so the record keeps its size and later fields
  // stay in place.
  bytes_.replace(f->offset, enc.size(), enc);
  // A text that fills its field gets no zero byte, as that would overwrite the start of the next
  // field.
  if (enc.size() < f->width) bytes_[f->offset + enc.size()] = '\0';
}

void POSRecord::clearResponse() { bytes_.replace(kResponseOffset, kSize - kResponseOffset, QByteArray(kSize - kResponseOffset, '\0')); }

void POSRecord::setResponse(const QByteArray& response) {
  // Cut to the 319 response bytes so that the record cannot grow. A shorter answer replaces only
  // the beginning, and what stood behind it remains unless clearResponse ran before.
  const QByteArray part = response.left(kSize - kResponseOffset);
  bytes_.replace(kResponseOffset, part.size(), part);
}

void FillPOSRequest(POSRecord& r, const POSRequest& q) {
  r.setField("JYLX00", q.type);
  const QString t = q.type;
  // A sale sends the amount; a void the amount, MIS and trace numbers; a refund the amount, MIS
  // number, date and reference; a reprint the MIS and trace numbers. Operator and desk go with
  // every type.
  if (t == "00" || t == "01" || t == "02") r.setField("SKJE00", q.amount);
  if (t == "01" || t == "02" || t == "04") r.setField("SKLSH0", q.mis);
  if (t == "01" || t == "04") r.setField("SKZDH0", q.trace);
  if (t == "02") {
    r.setField("SKRQ00", q.date);
    r.setField("SKCKH0", q.reference);
  }
  r.setField("CZY000", q.operatorId);
  r.setField("KTH000", q.desk);
}

QString POSTypeName(const QString& type) {
  static const QMap<QString, QString> names = {
      {"00", "消费"},     {"01", "撤销"},         {"02", "退款"},         {"03", "查余额"},   {"04", "重打印"},
      {"05", "签到"},     {"06", "结算"},         {"09", "积分查询"},     {"10", "积分消费"}, {"11", "积分撤消"},
      {"12", "分期消费"}, {"13", "分期撤销"},     {"14", "查余额电子现金"}, {"15", "电子现金消费"},
      {"16", "非接退货"}, {"17", "普通消费"},     {"18", "取流水"},       {"19", "打印流水"},
  };
  return names.value(type, type);
}

QString FormatPOSAmount(const QString& amount, int width) {
  const QString text = amount.trimmed();
  const int point = text.indexOf('.');
  const QString whole = point < 0 ? text : text.left(point);
  QString fraction = point < 0 ? QString() : text.mid(point + 1);
  // Works on the text, so no floating-point rounding can creep in. "100" has no fraction and gets
  // "00", and ".5" becomes "50", that is fifty cents. Padding never shortens, so an amount longer
  // than the width comes back longer.
  fraction = fraction.left(2).leftJustified(2, '0');
  return (whole + fraction).rightJustified(width, '0');
}

QString ParsePOSAmount(const QString& cents) {
  const QString text = cents.trimmed();
  if (text.isEmpty()) return "0";
  const QString padded = PadLeft(text, 12, '0');
  const QString yuan = padded.left(padded.size() - 2);
  bool ok = false;
  // The conversion drops the leading zeros: "000000000005" splits into 0 and "05" and gives
  // "0.05". If the front part is not a number, 0 stands before the point.
  const qlonglong n = yuan.toLongLong(&ok);
  return QString::number(ok ? n : 0) + "." + padded.right(2);
}

QString WritePOSRecordFile(const QString& baseDir, const POSRecord& record, const POSFileContext& c,
                           const QDateTime& now) {
  // The type is read from the record, so the request must have been filled before.
  const QString type = record.field("JYLX00");
  if (!writesRecordFile(type)) return {};
  QDir dir(baseDir);
  const QString folder = now.toString("yyyy") + "年" + now.toString("MM") + "月Pos交易记录";
  if (!dir.mkpath(folder)) return {};
  dir.cd(folder);
  QString patient = c.patientName;
  static const QString forbidden = "/\\:*?\"<>|";
  // Only the copy used in the file name is changed; the line inside the file keeps the name as
  // given.
  for (QChar& ch : patient)
    if (forbidden.contains(ch) || ch.unicode() < 32) ch = '_';
  if (patient == "." || patient == "..") patient = "_";
  // The time uses full-width colons, because Windows does not allow the plain colon in a file
  // name.
  const QString stem = now.toString("yyyy-MM-dd ") + now.toString("HH") + "：" + now.toString("mm") + "：" +
                       now.toString("ss") + "(" + patient + "_" + POSTypeName(type) + ")";
  QString path = dir.filePath(stem + ".txt");
  // A second record with the same stem ends in "_2", the next in "_3".
  for (int n = 2; QFile::exists(path); ++n) path = dir.filePath(stem + "_" + QString::number(n) + ".txt");

  QStringList lines;
  lines << "交易类型=" + POSTypeName(type);
  lines << "病人姓名=" + c.patientName << "病人ID=" + c.patientId << "住院号=" + PadRight(c.inpatientNo, 12)
        << "操作员姓名=" + c.operatorName << "操作日期=" + now.toString("yyyy-MM-dd")
        << "操作时间=" + now.toString("HH:mm:ss");
  static const char* const order[] = {"JYLX00", "SKJE00", "SKLSH0", "SKZDH0", "SKRQ00", "SKCKH0", "SKQS00",
                                      "CZY000", "KTH000", "FHM000", "JYJE00", "MISLSH", "JYSJ00", "JYRQ00",
                                      "KLX000", "FKHMC0", "JYMC00", "XTCKH0", "SQM000", "ZDH000", "KHH000",
                                      "ZDLSH0", "ZDPCH0", "ICKXLH", "PBHKH0", "YZDLSH", "YJYRQ0", "YXTCKH",
                                      "LJJG00", "XFJFJE", "XJYE00", "FQQS00", "CWSM00"};
  for (const char* name : order) {
    // The result is used without a null test, so every name in the list above has to exist in
    // POSFields.
    const POSField* f = findField(name);
    QString value = record.field(name);
    // These two are held as cents and written as yuan; all other fields are written as they are
    // read.
    if (QLatin1String(name) == "SKJE00" || QLatin1String(name) == "JYJE00") value = ParsePOSAmount(value);
    lines << QString::fromUtf8(f->label) + value;
  }
  QFile file(path);
  // NewOnly makes the open fail if the file has appeared since the check above, so an existing
  // record is not overwritten; the caller then gets an empty path.
  if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return {};
  QStringEncoder enc("GBK");
  file.write(enc(lines.join("\r\n") + "\r\n"));
  return path;
}

}  // namespace his::insurance
