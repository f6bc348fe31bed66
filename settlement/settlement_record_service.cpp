/*
 * Reads a settlement record in separate steps: its row, its invoice items, its receipt, and the
 * heads of the patient and the stay. The three grid queries share one map of column types, while
 * the two heads are copied field by field into small structs. Values are bound as parameters
 * throughout, and InvoiceItemNameCondition supplies only condition text, whose value the caller
 * has to bind.
 */
#include "settlement/settlement_record_service.h"

#include <QSqlQuery>

#include "charges/list_grid.h"

namespace his::settlement {

namespace {

const QHash<QString, GridValueType>& RecordTypes() {
  // One map serves all three grid queries, so a column name found in several results, such as
  // JMJE00 in the settlement and its items, has to be of the same type in each.
  static const QHash<QString, GridValueType> types = {
      {QStringLiteral("BRZJE0"), GridValueType::Money}, {QStringLiteral("HJJE00"), GridValueType::Money},
      {QStringLiteral("JMJE00"), GridValueType::Money}, {QStringLiteral("ZFJE00"), GridValueType::Money},
      {QStringLiteral("GRZHZF"), GridValueType::Money}, {QStringLiteral("TCJJZF"), GridValueType::Money},
      {QStringLiteral("XMJE00"), GridValueType::Money}, {QStringLiteral("XJJE00"), GridValueType::Money},
      {QStringLiteral("ZZJE00"), GridValueType::Money}, {QStringLiteral("JZDH00"), GridValueType::Integer},
      {QStringLiteral("PJH000"), GridValueType::Integer}, {QStringLiteral("ZYID00"), GridValueType::Integer},
      {QStringLiteral("BRID00"), GridValueType::Integer}};
  return types;
}

}  // namespace

GridRowSet SettlementRecordRows(Database& db, qint64 settlement) {
  // The left joins keep the settlement when its operator or receipt has no match; those columns
  // are then null. An inner join would make the whole settlement vanish from the grid.
  return charges::SelectGridRows(
      db,
      QStringLiteral("select A.*, B.ZWXM00, C.PJXH00, C.PLMC00 from ZY_JZB000 A "
                     "left join BM_YGBM00 B on B.YGBH00 = A.JZY000 left join ZY_PJSYQK C on C.PJH000 = A.PJH000 "
                     "where A.JZDH00 = :lvJZDH00 and A.JZDH00 <> 0"),
      {{QStringLiteral(":lvJZDH00"), settlement}}, RecordTypes());
}

GridRowSet SettlementRecordItems(Database& db, qint64 settlement) {
  return charges::SelectGridRows(
      db, QStringLiteral("select * from ZY_JZMX00 where JZDH00 = :lvJZDH00 and JZDH00 <> 0 order by XMBH00"),
      {{QStringLiteral(":lvJZDH00"), settlement}}, RecordTypes());
}

GridRowSet SettlementRecordReceipt(Database& db, qint64 receipt) {
  return charges::SelectGridRows(db, QStringLiteral("select * from ZY_PJSYQK where PJH000 = :lvPJH000"),
                                 {{QStringLiteral(":lvPJH000"), receipt}}, RecordTypes());
}

SettlementPatient ReadSettlementPatient(Database& db, qint64 patient) {
  SettlementPatient p;
  QSqlQuery q = db.select("select BRXM00, BRXB00, BRCSRQ, MRN000 from BM_BRXXB0 where BRID00 = :lvBRID00",
                          {{":lvBRID00", patient}});
  // An unknown patient is no error: the struct goes back as built, and the caller shows it like
  // any other.
  if (!q.next()) return p;
  p.name = q.value(0).toString();
  p.sex = q.value(1).toString();
  p.birthDate = q.value(2).toString();
  p.recordNo = q.value(3).toString();
  return p;
}

SettlementStayHead ReadSettlementStayHead(Database& db, qint64 stay, qint64 patient) {
  SettlementStayHead h;
  // Stay and patient must both match, so a stay number paired with another patient's id yields an
  // unfilled head.
  QSqlQuery q = db.select("select ZYH000, XM0000, RYCWH0 from ZY_BRXXB0 where ZYID00 = :lvZYID00 and BRID00 = :lvBRID00",
                          {{":lvZYID00", stay}, {":lvBRID00", patient}});
  if (!q.next()) return h;
  h.inpatientNo = q.value(0).toString();
  h.name = q.value(1).toString();
  h.bed = q.value(2).toString();
  return h;
}

QString InvoiceItemNameCondition() {
  // Works from the name down: the name gives FPXMID, and the charge items whose ZYFPID equals it
  // give the SFXMID list. If the name has FPXMID 5 and items 101 and 102 carry ZYFPID 5, lines
  // with either item match. Invoice items sharing a name are all taken in.
  return QStringLiteral("SFXMID in ") +
         codeSubquery("select D.SFXMID from BM_YYSFXM D join BM_FPXM00 C on C.FPXMID = D.ZYFPID "
                      "where C.XMMC00 = :fpxmmc");
}

}  // namespace his::settlement
