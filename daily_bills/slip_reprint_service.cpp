/*
 * Builds the statement that lists charge documents, without running it. BuildChargeDocumentWhere
 * turns the typed values into conditions and binds, and ChargeDocumentsSql sets them into the
 * fixed select. The two share the aliases A and C and the rule that each added condition begins
 * with "and".
 */
#include "daily_bills/slip_reprint_service.h"

namespace his::daily_bills {

namespace {

// 5 March 2024 becomes "20240305": fixed width, year first, so comparing the texts orders the
// days.
QString Day(const QDate& d) { return d.toString(QStringLiteral("yyyyMMdd")); }

}  // namespace

BillWhere BuildChargeDocumentWhere(const ChargeDocumentInput& in) {
  BillWhere w;
  AddEqualCondition(w, QStringLiteral("A.ZYH000"), QStringLiteral(":lvZYH000"), in.inpatientNo);
  AddEqualCondition(w, QStringLiteral("A.XM0000"), QStringLiteral(":lvXM0000"), in.name);
  AddEqualCondition(w, QStringLiteral("A.RYBQMC"), QStringLiteral(":lvRYBQMC"), in.ward);
  // The prefix is added only to a typed bed; otherwise it would itself become a bed to match.
  // Prefix "3A" and bed " 12 " search for "3A12".
  if (!in.bed.trimmed().isEmpty())
    AddEqualCondition(w, QStringLiteral("A.RYCWH0"), QStringLiteral(":lvRYCWH0"), in.bedPrefix.trimmed() + in.bed.trimmed());
  AddEqualCondition(w, QStringLiteral("A.RZKSMC"), QStringLiteral(":lvRZKSMC"), in.department);
  // Both ends count, so equal dates search that one day, and a start after the end finds nothing.
  w.sql += QStringLiteral(" and C.CZRQ00 >= :lvQSRQ00 and C.CZRQ00 <= :lvZZRQ00");
  w.binds.push_back({QStringLiteral(":lvQSRQ00"), Day(in.from)});
  w.binds.push_back({QStringLiteral(":lvZZRQ00"), Day(in.to)});
  return w;
}

// Testing the registered lines with exists keeps a document with three of them at one row. A
// column added to the select must also go into the group by.
BillListingSql ChargeDocumentsSql(const BillWhere& where) {
  // The document's own stay gives its header (the patient alone would pair it
  // with each of the patient's stays).
  return {QStringLiteral("select C.DJH000, A.BRID00, A.ZYID00, A.ZYH000, A.MRN000, A.XM0000, A.XB0000, A.CSRQ00, "
                         "A.RYBQMC, A.RZKSMC, A.RYCWH0 from VW_ZY_JZDBRX A join ZY_BRFY00 C on C.ZYID00 = A.ZYID00 "
                         "and C.BRID00 = A.BRID00 where exists (select 1 from ZY_FYMX00 M where M.DJH000 = C.DJH000 "
                         "and M.SFYDJ0 = '1')") +
              where.sql +
              QStringLiteral(" group by A.BRID00, A.ZYID00, A.ZYH000, A.MRN000, A.XM0000, A.XB0000, A.CSRQ00, "
                             "A.RYBQMC, A.RZKSMC, A.RYCWH0, C.DJH000 order by C.DJH000"),
          where.binds};
}

}  // namespace his::daily_bills
