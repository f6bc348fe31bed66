/*
 * Builds an insured inpatient's cost statement from the database and shows it in a named print
 * layout. Data passes through a map from memo name to finished text: InsuredStatementValues fills
 * it with three queries, for the settlement, the year's insured cost and the fee items, and
 * FillInsuredStatement copies it into the form. InsuredStatementMemos gives the names the layout
 * must contain, and PreviewInsuredStatement checks them before it reads any data. The two tables
 * at the top tie charge names and memo names together, so they have to change along with the
 * layout.
 */
#include "settlement/insured_statement.h"

#include <QFileInfo>
#include <QSqlQuery>

#include "core/base/text_helpers.h"
#include "core/db/money.h"
#include "core/messages/messages.h"
#include "printing/layout.h"
#include "printing/layout_form.h"

namespace his::settlement {

const QString kInsuredStatementTemplate = QStringLiteral("参保人员住院费用结算报表");

namespace {

// Ties a charge line's name to its two memos. The name is compared as UTF-8 because it is Chinese,
// while the memo names are plain ASCII and are read as Latin-1.
struct FeeItemMemos {
  const char* name;
  const char* insured;
  const char* selfPaid;
};
// A row added here also adds its two memos to the required ones, so a layout without them is
// refused. 成药费 and 草药费 share the MemoCY prefix and differ by number: 1 and 2 against 3 and 4.
const FeeItemMemos kFeeItems[] = {
    {"西药费", "MemoXY1", "MemoXY2"},     {"成药费", "MemoCY1", "MemoCY2"},     {"草药费", "MemoCY3", "MemoCY4"},
    {"挂号费", "MemoGH1", "MemoGH2"},     {"床位费", "MemoCW1", "MemoCW2"},     {"诊察费", "MemoZC1", "MemoZC2"},
    {"护理费", "MemoHL1", "MemoHL2"},     {"检查费", "MemoJC1", "MemoJC2"},     {"化验费", "MemoHY1", "MemoHY2"},
    {"治疗费", "MemoZL1", "MemoZL2"},     {"手术费", "MemoSS1", "MemoSS2"},     {"救护车费", "MemoJHC1", "MemoJHC2"},
    {"其他费", "MemoQT1", "MemoQT2"},     {"MRI费", "MemoMRI1", "MemoMRI2"},   {"CT费", "MemoCT1", "MemoCT2"},
    {"彩超费", "MemoCC1", "MemoCC2"},     {"输氧费", "MemoSY1", "MemoSY2"},     {"输血费", "MemoSX1", "MemoSX2"},
    {"麻醉费", "MemoMZ1", "MemoMZ2"},     {"麻醉相关", "MemoMZXG1", "MemoMZXG2"}, {"其他医疗", "MemoQTYL1", "MemoQTYL2"},
};

// These are required of the layout, and InsuredStatementValues sets the same names one by one; a
// name changed in one place has to be changed in the other.
const char* const kHeaderMemos[] = {"MemoXM",     "MemoYLJGMC", "MemoSFZHM",  "MemoZYH",    "MemoGZZT",
                                    "MemoJSRQ",   "MemoICKZT",  "MemoLXGL",   "MemoZYRQ",   "MemoCYRQ",
                                    "MemoCYZD",   "MemoYBFYLJ", "MemoYBFYXJ", "MemoYLFYZE", "MemoJJZFHJ",
                                    "MemoQZSBZF", "MemoQZGWYBZ", "MemoGRXJZF", "MemoGRZHZF", "MemoQZDBZCBZ"};

// Splits an eight-character date, so 20240315 becomes 2024-03-15. Text of another length, an empty
// one included, comes back trimmed but otherwise unchanged.
QString dashed(const QString& d) {
  const QString t = d.trimmed();
  return t.size() == 8 ? t.left(4) + QLatin1Char('-') + t.mid(4, 2) + QLatin1Char('-') + t.mid(6, 2) : t;
}
QString amount(const Money& m) { return FormatMoneyPicture(m, QStringLiteral("0.00")); }
QString amount(const QVariant& v) { return amount(Money::fromVariant(v)); }

}  // namespace

// Gives 62 names: 20 for the header and a pair for each of the 21 fee items.
QStringList InsuredStatementMemos() {
  QStringList m;
  for (const char* h : kHeaderMemos) m << QString::fromLatin1(h);
  for (const FeeItemMemos& f : kFeeItems) m << QString::fromLatin1(f.insured) << QString::fromLatin1(f.selfPaid);
  return m;
}

QHash<QString, QString> InsuredStatementValues(Database& db, const QString& serial, const QString& hospitalName) {
  QHash<QString, QString> v;
  const Binds bySerial{{QStringLiteral(":lvPJXH00"), serial.trimmed()}};
  // The printed serial leads through ZY_PJSYQK to the invoice number and from there to the
  // settlement. The insured part is the sum of total less self-paid over its charge lines: 100
  // with 30 self-paid counts 70.
  QSqlQuery h = db.select(
      QStringLiteral("select a.*, (select sum(m.XMJE00 - m.ZFJE00) from ZY_JZMX00 m where m.JZDH00 = a.JZDH00) YBFY00 "
                     "from VW_ZY_FP0000 a, ZY_PJSYQK b where a.PJH000 = b.PJH000 and b.PJXH00 = :lvPJXH00"),
      bySerial);
  if (!h.next()) return v;
  auto field = [&h](const char* name) { return h.value(QString::fromLatin1(name)); };
  const QString settledOn = field("JZRQ00").toString().trimmed();
  v[QStringLiteral("MemoXM")] = field("XM0000").toString().trimmed();
  v[QStringLiteral("MemoYLJGMC")] = hospitalName;
  v[QStringLiteral("MemoSFZHM")] = field("BRZJBH").toString().trimmed();
  v[QStringLiteral("MemoZYH")] = field("ZYH000").toString().trimmed();
  v[QStringLiteral("MemoGZZT")] = field("BRZTQK").toString().trimmed();
  v[QStringLiteral("MemoJSRQ")] = dashed(settledOn);
  v[QStringLiteral("MemoICKZT")] = QStringLiteral("未知");
  v[QStringLiteral("MemoLXGL")] = QStringLiteral("未知");
  v[QStringLiteral("MemoZYRQ")] = dashed(field("RYRQ00").toString());
  v[QStringLiteral("MemoCYRQ")] = dashed(field("CYDJRQ").toString());
  v[QStringLiteral("MemoCYZD")] = field("CYXJ00").toString().trimmed();
  v[QStringLiteral("MemoYBFYXJ")] = amount(field("YBFY00"));
  v[QStringLiteral("MemoYLFYZE")] = amount(field("HJJE00"));
  v[QStringLiteral("MemoJJZFHJ")] = amount(field("TCJJZF"));
  v[QStringLiteral("MemoQZSBZF")] = amount(field("SYBXZF"));
  v[QStringLiteral("MemoQZGWYBZ")] = amount(field("GWYBZ0"));
  v[QStringLiteral("MemoGRXJZF")] = amount(field("ZFJE00"));
  v[QStringLiteral("MemoGRZHZF")] = amount(field("GRZHZF"));
  v[QStringLiteral("MemoQZDBZCBZ")] =
      amount(Money::fromVariant(field("YBYL01")) + Money::fromVariant(field("YBYL03")));
  // Copied out before finish() releases the row; the field helper reads from h and cannot be used
  // after that.
  const QVariant patient = field("BRID00");
  h.finish();

  // The patient's insured cost over every settlement of that calendar year.
  const QString year = settledOn.left(4);
  // Dates are compared as YYYYMMDD text, which sorts like the dates themselves. A settlement of
  // 20240315 gives the bounds 20240101 and 20241231, both included, so the range ends with the
  // year and not with this settlement's date.
  QSqlQuery y = db.select(QStringLiteral("select sum(b.XMJE00) - sum(b.ZFJE00) YBFYLJ from ZY_JZB000 a, ZY_JZMX00 b "
                                         "where a.BRID00 = :lvBRID00 and a.JZRQ00 >= :lvFrom and a.JZRQ00 <= :lvTo "
                                         "and a.JZDH00 = b.JZDH00"),
                          {{QStringLiteral(":lvBRID00"), patient},
                           {QStringLiteral(":lvFrom"), year + QStringLiteral("0101")},
                           {QStringLiteral(":lvTo"), year + QStringLiteral("1231")}});
  // A sum over no rows still returns one row, holding null, so the empty case arrives as a null
  // variant on either path.
  v[QStringLiteral("MemoYBFYLJ")] = amount(y.next() ? y.value(0) : QVariant());
  y.finish();

  QSqlQuery l = db.select(QStringLiteral("select a.XMMC00, a.XMJE00 - a.ZFJE00 YBJE00, a.ZFJE00 "
                                         "from ZY_JZMX00 a, ZY_JZB000 b, ZY_PJSYQK c where a.JZDH00 = b.JZDH00 "
                                         "and b.PJH000 = c.PJH000 and c.PJXH00 = :lvPJXH00 order by a.XMBH00"),
                          bySerial);
  while (l.next()) {
    const QString name = l.value(0).toString().trimmed();
    // A charge name outside the table sets no memo. A line of 100 with 30 self-paid gives 70.00
    // and 30.00; a second line of the same name overwrites the pair and is not added to it, and
    // the order by XMBH00 decides which comes last.
    for (const FeeItemMemos& f : kFeeItems) {
      if (name != QString::fromUtf8(f.name)) continue;
      v[QString::fromLatin1(f.insured)] = amount(l.value(1));
      v[QString::fromLatin1(f.selfPaid)] = amount(l.value(2));
    }
  }
  return v;
}

void FillInsuredStatement(printing::LayoutForm& form, const QHash<QString, QString>& values) {
  // Cleared first because the map may lack fee items, and their memos would otherwise keep text
  // from an earlier fill.
  form.ClearValues();
  for (auto it = values.cbegin(); it != values.cend(); ++it) form.SetValue(it.key(), it.value());
}

// The layout is checked first, for its file, its opening and its memos, so a layout that cannot be
// used costs no query. Each failed step returns nullptr, and the later ones rely on the earlier:
// TemplateLacks needs the opened form.
printing::TFormRpPreview* PreviewInsuredStatement(Database& db, const QString& serial, const QString& hospitalName) {
  if (!QFileInfo::exists(printing::LayoutFilePath(kInsuredStatementTemplate))) {
    ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("模板不存在，请与管理员联系"), BoxWarning);
    return nullptr;
  }
  auto form = printing::OpenLayoutForm<printing::LayoutForm>(kInsuredStatementTemplate);
  if (!form) return nullptr;
  if (const QString lacks = printing::TemplateLacks(*form, InsuredStatementMemos()); !lacks.isEmpty()) {
    ShowErrorBox(lacks);
    return nullptr;
  }
  QHash<QString, QString> values;
  try {
    values = InsuredStatementValues(db, serial, hospitalName);
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("参保人员费用结算表"), QStringLiteral("读取结算信息失败"), e.text());
    return nullptr;
  }
  FillInsuredStatement(*form, values);
  printing::BillPreviewRequest r;
  r.kind = QStringLiteral("1");
  r.hideOverprintBox = true;
  // Previews the layout's first page by name; front() requires that the layout has at least one
  // page.
  return form->Preview(form->layout().pages.front().name, r);
}

}  // namespace his::settlement
