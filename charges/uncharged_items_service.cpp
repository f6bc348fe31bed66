/*
 * Runs the queries behind the uncharged-items window and returns their rows for the grids. The
 * three searches share one set of binds (number, first day, last day), while the two detail
 * queries take the key of one master row. Each goes through Rows, which applies a common table of
 * column types, so a column's name or alias decides how its value is typed. The functions only
 * read and handle no errors: a DbError passes on to the form.
 */
#include "charges/uncharged_items_service.h"

#include <QSqlQuery>

#include "charges/list_grid.h"

namespace his::charges {

namespace {

// One table serves all five queries, keyed by result column name. A new amount or quantity column
// needs an entry here under its alias, as with LSDJ00, which the drug lines select from YPDJ00.
const QHash<QString, GridValueType>& Types() {
  static const QHash<QString, GridValueType> types = {
      {QStringLiteral("ZJE000"), GridValueType::Money}, {QStringLiteral("CFZJE0"), GridValueType::Money},
      {QStringLiteral("XMDJ00"), GridValueType::Money}, {QStringLiteral("AMOUNT"), GridValueType::Money},
      {QStringLiteral("ZFJE00"), GridValueType::Money}, {QStringLiteral("JZJE00"), GridValueType::Money},
      {QStringLiteral("GFJE00"), GridValueType::Money}, {QStringLiteral("LSDJ00"), GridValueType::Money},
      {QStringLiteral("XMSL00"), GridValueType::Real},  {QStringLiteral("YPZSL0"), GridValueType::Real},
      {QStringLiteral("YJDJH0"), GridValueType::Integer}, {QStringLiteral("CFLSH0"), GridValueType::Integer}};
  return types;
}

GridRowSet Rows(Database& db, const QString& sql, const Binds& binds) {
  return SelectGridRows(db, sql, binds, Types());
}

// The placeholder names must match those in all three search statements. The number is trimmed
// here, so callers may pass the text as typed.
Binds SearchBinds(const UnchargedSearch& s) {
  return {{QStringLiteral(":lvZYH000"), s.inpatientNo.trimmed()},
          {QStringLiteral(":lvKSRQ00"), s.from},
          {QStringLiteral(":lvJSRQ00"), s.to}};
}

// The state of a prescription or a drug request as the lists say it.
const QString kState = QStringLiteral(" when '0' then '未记账' else '已记账未发药' end ZT0000");

}  // namespace

// SFDJH0 = 0 marks a document as uncharged. The view's rows are extended by the name found through
// LRR000 in the base table; as a scalar subquery it gives null, and keeps the document, when no
// employee matches.
GridRowSet UnchargedMedTechDocuments(Database& db, const UnchargedSearch& s) {
  return Rows(db,
              QStringLiteral("select A.*, (select y.XM0000 from YJ_YW0000 d join BM_YGBM00 y on y.YGBH00 = d.LRR000 "
                             "where d.YJDJH0 = A.YJDJH0) LRXM00 from VW_ZY_YJYW00 A "
                             "where A.ZYH000 = :lvZYH000 and A.SFDJH0 = 0 "
                             "and A.KDRQ00 >= :lvKSRQ00 and A.KDRQ00 <= :lvJSRQ00 "
                             "order by A.KDRQ00 desc, A.KDSJ00 desc, A.YJDJH0 desc"),
              SearchBinds(s));
}

GridRowSet MedTechDocumentLines(Database& db, qint64 document) {
  return Rows(db, QStringLiteral("select * from VW_ZY_YJYWMX where YJDJH0 = :lvYJDJH0 order by ID0000"),
              {{QStringLiteral(":lvYJDJH0"), document}});
}

// kState completes the `case A.CFZT00` opened before it. Its else branch can only mean state '1'
// because the where clause admits '0' and '1' alone; admitting another state would label it 已记账未发药
// too. The left joins keep a prescription whose stay or employee record is missing, and the stay's
// name is used only where the prescription has none.
GridRowSet UnchargedPrescriptions(Database& db, const UnchargedSearch& s) {
  return Rows(db,
              QStringLiteral("select A.CFLSH0, A.ZYID00, A.ZYH000, A.CFZJE0, A.CFZT00, A.SRRQ00, A.SRSJ00, case A.CFZT00") +
                  kState +
                  QStringLiteral(", NVL(A.BRXM00, z.XM0000) BRXM00, z.RYCWH0 CH0000, c.XM0000 ZWXM00, d.XM0000 YSXM00 "
                                 "from YF_ZYCF00 A left join ZY_BRXXB0 z on z.ZYID00 = A.ZYID00 "
                                 "left join BM_YGBM00 c on c.YGBH00 = A.CZY000 left join BM_YGBM00 d on d.YGBH00 = A.KDYS00 "
                                 "where A.ZYH000 = :lvZYH000 and A.CFZT00 in ('0', '1') and A.BCCFH0 is null "
                                 "and A.SRRQ00 >= :lvKSRQ00 and A.SRRQ00 <= :lvJSRQ00 "
                                 "order by A.SRRQ00 desc, A.SRSJ00 desc, A.CFLSH0 desc"),
              SearchBinds(s));
}

// The aliases give unit, quantity and price the names the detail grid and the type table expect.
GridRowSet PrescriptionDrugLines(Database& db, qint64 serial) {
  return Rows(db,
              QStringLiteral("select CFLSH0, YPNM00, YPMC00, YPGG00, YPDW00 CFDW00, YPSL00 YPZSL0, YPDJ00 LSDJ00 "
                             "from YF_ZYCFMX where CXBZ00 = 'Z' and CFLSH0 = :lvCFLSH0 order by CFID00"),
              {{QStringLiteral(":lvCFLSH0"), serial}});
}

// The amount is rounded row by row, so a total over the rows adds rounded values: 3 at 0.126 gives
// 0.378, listed as 0.38. As above, the state filter is what makes the else branch of kState
// correct.
GridRowSet UnchargedDrugRequests(Database& db, const UnchargedSearch& s) {
  return Rows(db,
              QStringLiteral("select A.*, round(A.LSDJ00 * A.YPZSL0, 2) ZJE000, case A.QLZT00") + kState +
                  QStringLiteral(" from YF_YZYPSQ A where A.ZYH000 = :lvZYH000 and A.QLZT00 in ('0', '1') "
                                 "and A.CXBZ00 = 'Z' and A.SRRQ00 >= :lvKSRQ00 and A.SRRQ00 <= :lvJSRQ00 "
                                 "order by A.SRRQ00 desc, A.SRSJ00 desc, A.SQID00 desc"),
              SearchBinds(s));
}

}  // namespace his::charges
