/*
 * Builds the printed texts of the cash-income audit sheet for one hand-in, as a map from template
 * field name to value. HandInAuditSheet reads the insurance settlements, card payments, hand-in
 * times and audit lines one after another; it only selects and keeps no state between calls. One
 * amount ties the parts together: with both insurance switches on, the sum of the code 91 lines is
 * added to the city scheme and then shifts several of the audit lines. AuditSheetLines returns
 * those same audit lines unformatted, and AuditSheetTemplate names the template for the sheet.
 */
#include "cashier/hand_in_audit_sheet.h"

#include <QSqlQuery>

#include "cashier/hand_in_grids.h"
#include "core/base/text_helpers.h"
#include "core/db/money.h"

namespace his::cashier {

namespace {

// The shortest decimal form: "100", "12.5", "-0.25".
QString Shortest(Money m) {
  // Works down from four decimals: 12.5 goes from "12.5000" to "12.5", and 100 from "100.0000"
  // over "100." to "100". Zeros are stripped only behind a point, since a bare "100" would
  // otherwise shrink to "1".
  QString s = m.toString(4);
  if (s.contains('.')) {
    while (s.endsWith('0')) s.chop(1);
    if (s.endsWith('.')) s.chop(1);
  }
  // If the text was "-0.0000", the stripping leaves "-0", which is printed as a plain zero.
  return s == "-0" ? QStringLiteral("0") : s;
}

// "#.00": two decimals without a leading zero before the point.
QString NoLeadingZero(Money m) {
  QString s = m.toString(2);
  // 0.50 becomes ".50", -0.50 becomes "-.50" and zero becomes ".00"; 10.50 does not start with
  // "0." and stays whole.
  if (s.startsWith(QStringLiteral("0."))) s.remove(0, 1);
  if (s.startsWith(QStringLiteral("-0."))) s.remove(1, 1);
  return s;
}

// Insurance settlements of the hand-in's invoices by scheme; `scheme` picks
// the city scheme ("=") or the others ("<>") or every one (empty).
QString SettlementsByScheme(Database& db, qint64 handIn, const QString& op, const QString& scheme,
                            QString* firstName = nullptr, Money* firstAmount = nullptr) {
  // Where YBBHSB is 'Y' two of the columns count, otherwise (null included) all four. With 100,
  // 200, 30 and 40 in the four columns a settlement adds 300 in the first case and 370 in the
  // second.
  QString sql = QStringLiteral(
      "select D.YBMC00, sum(case when trim(D.YBBHSB) = 'Y' then A.GRZHZF + A.TCJJZF "
      "else A.GRZHZF + A.TCJJZF + A.SBGRZH + A.SBTCJJ end) from ZY_JZB000 A "
      "join ZY_PJSYQK B on B.PJH000 = A.PJH000 join BM_BRXXB0 C on C.BRID00 = A.BRID00 "
      "join IC_YBBRLB D on D.YBLB00 = C.YBLB00 and D.FBBH00 = C.FBBH00 "
      "where D.YBLB00 <> '0' and B.JKDID0 = :jk");
  Binds binds{{QStringLiteral(":jk"), handIn}};
  if (op == "=") sql += QStringLiteral(" and D.YBMC00 = :scheme");
  if (op == "<>") sql += QStringLiteral(" and D.YBMC00 <> :scheme");
  // The placeholder is in the statement only for "=" and "<>", so the value is bound only then;
  // another non-empty op would bind a name the statement lacks.
  if (!op.isEmpty()) binds.push_back({QStringLiteral(":scheme"), scheme});
  sql += QStringLiteral(" group by D.YBMC00 order by D.YBMC00");
  QSqlQuery q = db.select(sql, binds);
  QString text;
  bool first = true;
  while (q.next()) {
    const Money amount = Money::fromVariant(q.value(1));
    // Only the first row reaches the out-parameters, and firstName alone is tested, so both
    // pointers must be passed together. Without rows they keep their values, which is how the
    // caller learns that the scheme had no settlement.
    if (first && firstName) {
      *firstName = q.value(0).toString().trimmed();
      *firstAmount = amount;
    }
    first = false;
    text += q.value(0).toString().trimmed() + " " + amount.toString(2) + QStringLiteral("元");
  }
  return text;
}

}  // namespace

QList<QVariantMap> AuditSheetLines(Database& db, qint64 handIn) {
  return RowsByName(db.select(QStringLiteral("select * from BM_JKKJMX where JKDH00 = :jk and BZ0000 = '1' order by XMXH00"),
                              {{QStringLiteral(":jk"), handIn}}));
}

QString AuditSheetTemplate(bool itemInsurance) {
  return itemInsurance ? QStringLiteral("住院收费员缴款单信息(Quessan中医院).fr3")
                       : QStringLiteral("住院收费员缴款单信息.fr3");
}

QMap<QString, QString> HandInAuditSheet(Database& db, qint64 handIn, const AuditSheetOptions& o) {
  QMap<QString, QString> f;
  f["qrlbRPName"] = o.hospitalShortName + QStringLiteral("住院现金收入审核表");
  f["qrlbJKXH00"] = QStringLiteral("查询浏览");
  f["QRLabel1"] = f["QRLabel7"] = f["QRRichText1"] = QString();
  const Binds jk{{QStringLiteral(":jk"), handIn}};

  // The insurance line; D is the distribution the internal share adds.
  Money d;
  const bool split = o.itemInsurance && o.showInternalShare;
  if (!split) {
    const QString text = SettlementsByScheme(db, handIn, QString(), QString());
    f["QRRichText1"] = text.isEmpty() ? QStringLiteral("其中：医保结算:0.00元") : text;
  } else {
    d = Money::fromVariant(db.scalar(QStringLiteral("select sum(XMJE00) from BM_JKKJMX where XMBH00 = '91' and "
                                                    "JKDH00 = :jk and BZ0000 = '1'"),
                                     jk));
    QString name;
    Money amount;
    SettlementsByScheme(db, handIn, QStringLiteral("="), o.cityScheme, &name, &amount);
    // With 20.00 in d and city settlements of 100.00 the text shows 120.00; without city
    // settlements it shows d alone under the configured scheme name.
    const QString city = name.isEmpty() ? o.cityScheme + ":" + d.toString(2) + QStringLiteral("元")
                                        : name + ":" + (amount + d).toString(2) + QStringLiteral("元");
    f["QRRichText1"] = city + " " + SettlementsByScheme(db, handIn, QStringLiteral("<>"), o.cityScheme);
  }

  // One entry per ZPKHYH value, each led by a space, so the text is empty when there were no such
  // payments.
  QSqlQuery cards = db.select(QStringLiteral("select ZPKHYH, sum(JFJE00) from ZY_BRJFB0 where ZFFS00 = 8 and "
                                             "JKBID0 = :jk group by ZPKHYH order by ZPKHYH"),
                              jk);
  QString banks;
  while (cards.next())
    banks += " " + cards.value(0).toString().trimmed() + " " + NoLeadingZero(Money::fromVariant(cards.value(1))) +
             QStringLiteral("元");
  f["QRLabel7"] = banks;

  QSqlQuery own = db.select(QStringLiteral("select JKRQ00 || ' ' || JKSJ00, SFY000 from BM_JKB000 where "
                                           "JKDH00 = :jk and MZBZ00 = 1"),
                            jk);
  // Without a matching row the period field is not put in the map at all.
  if (own.next()) {
    const QString end = own.value(0).toString();
    const QVariant cashier = own.value(1);
    own.finish();
    // Date and time are compared as joined text, so the largest is the latest only while both are
    // stored in a fixed-width form. A previous hand-in at 17:00:00 gives a start of 17:00:01; with
    // no previous one, nothing stands before the "至".
    const QVariant previous = db.scalar(QStringLiteral("select max(JKRQ00 || ' ' || JKSJ00) from BM_JKB000 where "
                                                       "JKDH00 < :jk and MZBZ00 = 1 and SFY000 = :c"),
                                        {{QStringLiteral(":jk"), handIn}, {QStringLiteral(":c"), cashier}});
    f["qrlbCZRQ00"] = (previous.isNull() || previous.toString().isEmpty() ? QString()
                                                                           : AddOneSecond(previous.toString())) +
                      QStringLiteral("至 ") + end;
  }
  f["qrlb_SFY000"] = db.scalar(QStringLiteral("select max(SFYXM0) from VW_ZY_JKB000 where JKDH00 = :jk"), jk)
                         .toString()
                         .trimmed();

  // Each audit line by its code; I (income) and O (cash out) run in the
  // order of the lines.
  f["qrlbsyjj"] = f["qrlbtyjj"] = QStringLiteral("0.00");
  static const QMap<QString, QString> fields{
      {"01", "qrlbYJJSR"}, {"02", "qrlbYSKSH"},   {"03", "qrlbCYSK"},    {"04", "qrlbCYSJ"},   {"05", "qrlbBJXJ"},
      {"06", "qrlbBJZP"},  {"08", "qrlbYBJS"},    {"09", "qrlbSGPJ"},    {"10", "qrlbBKXSJ"},  {"12", "qrlbJZJE"},
      {"13", "qrlbYJJTC"}, {"14", "qrlbCZYFY"},   {"15", "qrlbXJTC"},    {"16", "qrlbYTHZZ"},  {"17", "qrlbXJZC"},
      {"19", "qrlbSHJSJ"}, {"20", "qrlbTKSJ"},    {"21", "qrlbTFYBK"},   {"22", "qrlbTYBK"},   {"23", "qrlbTJZK"},
      {"24", "qrlbYJJE"},  {"25", "qrlbZPSR"},    {"26", "qrlbYHKSR"},   {"27", "qrlbBZZZQD"}, {"28", "qrlbYHK"},
      {"29", "qrlbYB"},    {"30", "qrlbFZZFY"},   {"31", "qrlbJMYYF"},   {"32", "qrlbJZYSK"},  {"33", "qrlbcyysk01"},
      {"34", "sswrje"},    {"35", "qrlbXJJE00"},  {"36", "qrlbHJJE00"},  {"38", "qrlbTSJS"},   {"39", "QRLbtjmk"},
      {"40", "qrlbsyjj"},  {"41", "qrlbtyjj"},    {"42", "M_YYZFJE"},    {"44", "QRLbtcyysk"}, {"45", "qrlbcyysk"},
      {"54", "M_WXZF00"},  {"55", "M_ZFBZF0"},    {"77", "qrlbyTPOS"},   {"91", "M_FPNBPFJE"}, {"92", "M_NBPFJE"}};
  Money income, cashOut;
  QSqlQuery lines = db.select(QStringLiteral("select XMBH00, XMMC00, XMJE00, BEIZHU from BM_JKKJMX where "
                                             "JKDH00 = :jk and BZ0000 = '1' order by XMXH00"),
                              jk);
  while (lines.next()) {
    const QString code = lines.value(0).toString().trimmed();
    const Money amount = Money::fromVariant(lines.value(2));
    const QString name = lines.value(1).toString().trimmed(), note = lines.value(3).toString().trimmed();
    // Codes without a field are dropped here, before they can touch the totals below.
    if (!fields.contains(code)) continue;
    if ((code == "91" || code == "92") && !split) continue;
    Money value = amount;
    if (code == "01") f["QRLabel42"] = QStringLiteral("备注：预交金收入收据起止号: ") + note;
    if (code == "02") {
      // This assigns while code 20 subtracts, so the 02 line has to come first in XMXH00 order:
      // 1000 in 02 and 150 in 20 leave an income of 850.
      income = amount;
      f["QRLabel43"] = QStringLiteral("      住院票据起止号: ") + note;
    }
    // d is zero unless both switches are on, so without them these lines print as stored.
    if (code == "03" || code == "14" || code == "35") value = amount - d;
    if (code == "04") cashOut -= amount;
    if (code == "13") f["QRLabel20"] = name;
    if (code == "15") {
      // Only the printed value takes d; the cash total takes the stored amount. With 500 stored
      // and d at 20, the field shows 520 and cashOut grows by 500.
      value = amount + d;
      cashOut += amount;
    }
    if (code == "16" || code == "17" || code == "21") cashOut += amount;
    if (code == "20") {
      income -= amount;
      f["QRLabel28"] = name;
    }
    f[fields[code]] = Shortest(value);
  }
  f["QRlbsr0000"] = o.incomeLine ? QStringLiteral("收入(2-6):") + income.toString(2) + QStringLiteral(";  ") +
                                       QStringLiteral("实际现金退出(3.2+3.3+3.4+6.1-2.2):") + cashOut.toString(2)
                                 : QString();
  return f;
}

}  // namespace his::cashier
