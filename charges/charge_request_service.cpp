/*
 * Turns the grid's rows into the request of an insured charge and works out the settlement count
 * that goes into it. BuildChargeRequest passes over the rows several times: it counts the relevant
 * ones, collects the invoice item names, sums per name and finally writes a block of lines per
 * relevant row. Keys, sections and lines are added in a fixed order, so moving a step changes the
 * request.
 */
#include "charges/charge_request_service.h"

#include <QMap>

#include "charges/charge_amounts.h"
#include "insurance/yb_exchange_service.h"

namespace his::charges {

namespace {

// The count, the sums and the detail blocks share this test, which keeps cfxms0 equal to the
// number of blocks written.
bool Relevant(const ChargeRow& r) {
  return !r.itemId.trimmed().isEmpty() && r.medicalRelevant.trimmed() == QLatin1String("Y");
}

// Amounts arrive as text and are parsed exactly, without floating point. A tie rounds to the even
// digit, and text that does not parse counts as zero.
Money AmountOf(const ChargeRow& r) {
  const auto d = ParseExactDecimal(r.amount);
  return d ? RoundHalfEven(*d, Money::kScale) : Money();
}

}  // namespace

ChargeRequest BuildChargeRequest(std::vector<ChargeRow>& rows, const ChargeRequestInput& in) {
  ChargeRequest out;
  out.file = insurance::YBRequestFile(QStringLiteral("[") + in.prefix + QStringLiteral("zysf]"));
  // The patient is identified in one of three ways: by card alone, by insured id alone, or by both
  // together with name and settlement number.
  if (in.ordinary) {
    out.file.add(QStringLiteral("cardno"), in.cardNo);
  } else if (in.ruralSendsCard.trimmed() != QLatin1String("Y")) {
    out.file.add(QStringLiteral("id0000"), in.insuredId);
  } else {
    out.file.add(QStringLiteral("cardno"), in.cardNo)
        .add(QStringLiteral("id0000"), in.insuredId)
        .add(QStringLiteral("yy_xming0"), in.patientName)
        .add(QStringLiteral("yy_djlsh0"), QString::number(in.settlement));
  }
  // Under "YN" the choice is sent once, here, and only if one was made. Under "Y" each row's block
  // carries the date instead.
  if (!in.ordinary && in.ruralCslx.trimmed() == QLatin1String("YN") && !in.cslx.isEmpty())
    out.file.add(QStringLiteral("cslx00"), in.cslx);
  out.file.add(QStringLiteral("zylsh0"), in.insuranceStayNo)
      .add(QStringLiteral("bcsfcs"), QString::number(in.settlementCount))
      .add(QStringLiteral("bqbm00"), in.diagCode)
      .add(QStringLiteral("ptbcts"), in.ptbcts)
      .add(QStringLiteral("crbcts"), in.crbcts);
  if (in.sendRegistrationDept)
    out.file.add(QStringLiteral("Yyksbm"), in.deptCode).add(QStringLiteral("Yszjhm"), in.doctorIdNo);
  if (in.sendDeptInfo) out.file.add(QStringLiteral("ksbm00"), in.deptCode);
  int relevant = 0;
  for (const ChargeRow& r : rows)
    if (Relevant(r)) ++relevant;
  out.file.add(QStringLiteral("cfxms0"), QString::number(relevant));

  // The totals by insurance invoice item, covered and not covered; every
  // name the rows give is listed.
  QStringList covered, uncovered;
  // The first row that gives a name decides its list, so a name stands in one section only.
  for (const ChargeRow& r : rows) {
    if (r.deptName.trimmed().isEmpty() || !Relevant(r)) continue;
    const QString name = r.ybInvoiceName.trimmed();
    if (covered.contains(name) || uncovered.contains(name)) continue;
    (r.ybCovered.trimmed() == QLatin1String("Y") ? covered : uncovered) << name;
  }
  auto sumOf = [&](const QString& name, const QString& flag) {
    Money sum;
    for (const ChargeRow& r : rows)
      if (Relevant(r) && r.ybInvoiceName.trimmed() == name && r.ybCovered.trimmed() == flag) sum += AmountOf(r);
    return sum;
  };
  // The railway case leaves out both sections of totals; the detail blocks below are still
  // written.
  if (!in.railway) {
    if (!covered.isEmpty()) {
      out.file.addSection(in.ordinary ? QStringLiteral("[yb0000]") : QStringLiteral("[nh0000]"));
      for (const QString& name : covered) out.file.addLine(name + QLatin1Char('=') + sumOf(name, "Y").toString(2));
    }
    if (!uncovered.isEmpty()) {
      out.file.addSection(in.ordinary ? QStringLiteral("[fyb000]") : QStringLiteral("[fnh000]"));
      for (const QString& name : uncovered) out.file.addLine(name + QLatin1Char('=') + sumOf(name, "N").toString(2));
    }
  }
  out.file.addSection(QStringLiteral("[") + in.prefix + QStringLiteral("zysfmx]"));
  for (ChargeRow& r : rows) {
    if (!Relevant(r)) {
      // Rows without an item id, such as a blank grid line, enter neither total.
      if (!r.itemId.trimmed().isEmpty()) out.otherTotal += AmountOf(r);
      continue;
    }
    ++out.relevantRows;
    out.relevantTotal += AmountOf(r);
    // Only an explicit "N" counts as unlisted; a blank flag sends the item's own code. For an
    // unlisted row with invoice code 05 the default prefix gives 99000000000005.
    const bool listed = r.ybCovered.trimmed() != QLatin1String("N");
    out.file.addLine(listed ? r.ybItemCode.trimmed() : in.unlistedPrefix + r.invoiceCode.trimmed());
    out.file.addLine(in.listRestriction != 0 ? r.ybCovered.trimmed() : QStringLiteral("Y"));
    out.file.addLine(in.insuranceInvoiceCode ? r.invoiceCode.trimmed() : r.ybInvoiceName.trimmed());
    // The limit is in bytes of the code page, not characters: in GBK 50 bytes hold 25 Chinese
    // characters.
    out.file.addLine(insurance::CutToBytes(r.itemName.trimmed(), 50, in.codePage));
    if (r.strength.trimmed().isEmpty()) r.strength = QStringLiteral("次");
    if (r.unit.trimmed().isEmpty()) r.unit = QStringLiteral("次");
    out.file.addLine(r.strength.trimmed());
    out.file.addLine(r.unit.trimmed());
    out.file.addLine(r.price.trimmed());
    out.file.addLine(r.quantity.trimmed());
    out.file.addLine(r.amount.trimmed());
    out.file.addLine(r.doctorName.trimmed());
    // The callback is tested first because calling an empty std::function throws.
    if (in.sendDeptInfo) out.file.addLine(in.doctorIdCard ? in.doctorIdCard(r.doctorName.trimmed()) : QStringLiteral("无"));
    if (!in.ordinary && in.ruralCslx.trimmed() == QLatin1String("Y")) out.file.addLine(in.today);
  }
  if (in.printYBInvoice) out.file.addSection(QStringLiteral("[sfdyfp]")).add(QStringLiteral("fpsfdy"), QStringLiteral("N"));
  return out;
}

// A reversal has a negative total and cancels itself and the settlement it reverses. Three
// settlements and one reversal are 4 rows, so 4 - 2 * 1 = 2. Without rows the sum is null, which
// reads as 0.
int SettlementCount(Database& db, qint64 patient, const QString& inpatientNo) {
  QSqlQuery q = db.select("select count(*), sum(case when B.HJJE00 < 0 then 1 else 0 end) from ZY_BRXXB0 A, ZY_JZB000 B "
                          "where A.BRID00 = B.BRID00 and A.BRID00 = :lvBRID and A.ZYH000 = :lvZYH",
                          {{":lvBRID", patient}, {":lvZYH", inpatientNo.trimmed()}});
  if (!q.next()) return 0;
  return q.value(0).toInt() - 2 * q.value(1).toInt();
}

}  // namespace his::charges
