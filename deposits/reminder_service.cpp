/*
 * Finds the inpatients to remind and turns the chosen ones into printable notices.
 * FillReminderBatch copies candidate stays into a scratch table under a new number; LoadReminders
 * reads that batch back from VW_ZY_BRZHCJ and applies the chosen test and the finer conditions, so
 * it needs the number the first call returned. DiscardReminderBatch removes the rows once a window
 * is done with them. Notices take a separate path: stay ids select the texts, and either a fixed
 * layout or a template file sets them out with the current date.
 */
#include "deposits/reminder_service.h"

#include <QColor>
#include <QDate>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>

#include "core/db/transaction_guard.h"
#include "core/widgets/grid_sort.h"
#include "deposits/deposit_desk_service.h"
#include "printing/layout_form.h"

namespace his::deposits {

namespace {

// Unset and "全部" both mean no condition, so a combo without a choice does not filter by an empty
// text.
bool Any(const QString& choice) { return choice.trimmed().isEmpty() || choice.trimmed() == QStringLiteral("全部"); }

// Each test compares with the alarm limit; a missing limit lists nothing.
QString TestCondition(ReminderTest t) {
  // A balance equal to the limit is listed too, and missing amounts count as 0. With ZYE000 500,
  // YBYZF0 0, WSFCFE 300, WSFYJE 150 and a limit of 100, ActualBalance leaves the stay out (500 >
  // 100) while AvailableAmount lists it (50 <= 100).
  switch (t) {
    case ReminderTest::ActualBalance:
      return " and NVL(A.ZYE000, 0) <= A.BJJE00";
    case ReminderTest::AvailableAmount:
      return " and (NVL(A.ZYE000, 0) + NVL(A.YBYZF0, 0) - NVL(A.WSFCFE, 0) - NVL(A.WSFYJE, 0)) <= A.BJJE00";
    case ReminderTest::PermittedAmount:
      return " and (NVL(A.ZYE000, 0) + NVL(A.YXQFJE, 0)) <= A.BJJE00";
    case ReminderTest::LongTermOrders:
      return " and (NVL(A.ZYE000, 0) - NVL(A.WSFCFE, 0) - NVL(A.WSFYJE, 0) - NVL(A.YJYZFY, 0)) <= A.BJJE00";
  }
  return {};
}

Binds IdBinds(const QList<qint64>& ids, QString* list) {
  Binds binds;
  QStringList names;
  for (int i = 0; i < ids.size(); ++i) {
    names << QStringLiteral(":id%1").arg(i);
    binds.push_back({names.last(), ids[i]});
  }
  // The closing 0 keeps the IN list valid when ids is empty; two ids give ":id0,:id1,0".
  names << QStringLiteral("0");
  *list = names.join(',');
  return binds;
}

printing::DataSet NoticeData(const Rows& notices) {
  printing::DataSet d;
  d.columns = {QStringLiteral("ZYID00"), QStringLiteral("BRMC00"), QStringLiteral("CJXX00")};
  for (const QVariantMap& r : notices) d.rows.push_back({r.value("ZYID00"), r.value("BRMC00"), r.value("CJXX00")});
  return d;
}

}  // namespace

qint64 FillReminderBatch(Database& db, const ReminderSearch& s, qint64 previousBatch) {
  TransactionGuard tx(db);
  const qint64 batch = db.nextVal(QStringLiteral("sq_ZY_BRXXB0_LS_id0000"));
  // The earlier batch is deleted in the transaction that inserts the new one, and the commit comes
  // only after both statements have run.
  if (previousBatch > 0) db.exec("delete from ZY_BRXXB0_LS where ID0000 = :lvID0000", {{":lvID0000", previousBatch}});
  // The alarm limit is not tested yet, so the batch can hold stays that LoadReminders leaves out.
  // Only stays whose BRZT00 begins with 2 or 3 are copied.
  QString sql =
      "insert into ZY_BRXXB0_LS (ID0000, ZYID00, BRID00, MRN000, ZYH000, YBZYH0, XM0000, XB0000, CYRQ00, RYRQ00,"
      " RYSJ00, RYLB00, RYBQ00, RYCWH0, DQBQ00, DQKS00, BRZT00, FBBH00, LBBH00)"
      " select :lvID0000, ZYID00, BRID00, MRN000, ZYH000, YBZYH0, XM0000, XB0000, CYRQ00, RYRQ00, RYSJ00, RYLB00,"
      " RYBQ00, RYCWH0, DQBQ00, DQKS00, BRZT00, FBBH00, LBBH00 from ZY_BRXXB0 where substr(BRZT00, 1, 1) in ('2', '3')";
  Binds binds{{":lvID0000", batch}};
  if (!s.stayNo.trimmed().isEmpty()) {
    sql += " and ZYH000 = :lvZYH000";
    binds.push_back({":lvZYH000", PaddedStayNo(s.stayNo).trimmed()});
  }
  if (!Any(s.category)) {
    sql += " and RYLB00 = :lvRYLB00";
    binds.push_back({":lvRYLB00", s.category.trimmed()});
  }
  if (s.ward != -1) {
    sql += " and DQBQ00 = :lvDQBQ00";
    binds.push_back({":lvDQBQ00", s.ward});
  }
  db.exec(sql, binds);
  tx.commit();
  return batch;
}

Rows LoadReminders(Database& db, qint64 batch, const ReminderSearch& s) {
  // %1 is the fee name. In the short form a category 1 name is cut before its first "(": for
  // "AB(C)" INSTR gives 3 and substr takes 2 characters, "AB". A name without "(" stays whole.
  QString sql = QString(
      "select A.ZYID00, A.BRID00, A.MRN000, A.DQBQ00, A.DQBQMC, A.RYCWH0, A.ZYH000, A.XM0000, A.XB0000, A.FBBH00, %1,"
      " NVL(B.RYTJ00, '直接入院') as RYTJ00, A.YJZJE0, A.WJSJE0, A.SJZYE0, A.YBYJS0, A.YBYZF0, A.WSFCFE, A.WSFYJE,"
      " A.YXQFJE, A.BJJE00, A.TYJE00, A.RYLB00, A.RYRQ00, A.RYSJ00, A.JFLBMC, A.ZYE000, A.YJYZFY, A.YBZYH0, A.ID0000"
      " from VW_ZY_BRZHCJ A join ZY_BRXXB0 B on A.ZYID00 = B.ZYID00 where A.ID0000 = :lvID0000")
                    .arg(s.shortFeeName ? "case when A.FBBH00 = 1 and INSTR(A.FBMC00, '(') > 0"
                                          " then substr(A.FBMC00, 1, INSTR(A.FBMC00, '(') - 1) else A.FBMC00 end as FBMC00"
                                        : "A.FBMC00");
  Binds binds{{":lvID0000", batch}};
  sql += TestCondition(s.test);
  if (!s.stayNo.trimmed().isEmpty()) {
    sql += " and A.ZYH000 = :lvZYH000";
    binds.push_back({":lvZYH000", s.stayNo.trimmed()});
  }
  if (!Any(s.category)) {
    sql += " and A.RYLB00 = :lvRYLB00";
    binds.push_back({":lvRYLB00", s.category.trimmed()});
  }
  if (!Any(s.route)) {
    // Uses the same default as the select list, so choosing 直接入院 also finds stays with no route
    // recorded.
    sql += " and NVL(B.RYTJ00, '直接入院') = :lvRYTJ00";
    binds.push_back({":lvRYTJ00", s.route.trimmed()});
  }
  if (s.ward != -1) {
    sql += " and A.DQBQ00 = :lvDQBQ00";
    binds.push_back({":lvDQBQ00", s.ward});
  }
  // An inclusive upper bound on SJZYE0, the balance shown in the grid, whereas the tests above
  // work on ZYE000.
  if (s.balanceBound) {
    sql += " and A.SJZYE0 <= cast(:lvZYE0 as numeric(14, 4))";
    binds.push_back({":lvZYE0", s.balanceBound->toVariant()});
  }
  if (!s.bed.trimmed().isEmpty()) {
    sql += " and A.ZYID00 in (select ZYID00 from BM_CWK000 where CH0000 = :lvCH0000)";
    binds.push_back({":lvCH0000", s.bed.trimmed()});
  }
  // Both ends count. The bounds are yyyyMMdd texts, whose text order is also date order.
  if (s.byAdmissionDate) {
    sql += " and A.RYRQ00 >= :lvRYKSRQ and A.RYRQ00 <= :lvRYJZRQ";
    binds.push_back({":lvRYKSRQ", s.from});
    binds.push_back({":lvRYJZRQ", s.to});
  }
  sql += " order by A.DQBQ00, A.ZYID00";
  if (!s.sortColumn.isEmpty())
    sql = SortQueryByGridTitle(sql, GridSortColumns{ReminderSortColumns()}, s.sortColumn, s.sortDescending);
  QSqlQuery q = db.select(sql, binds);
  return RowsOf(q);
}

QStringList ReminderSortColumns() {
  return {"A.DQBQMC", "A.RYCWH0", "A.ZYH000", "A.XM0000", "A.XB0000", "A.FBMC00", "B.RYTJ00", "A.YJZJE0",
          "A.WJSJE0", "A.SJZYE0", "A.YBYJS0", "A.YBYZF0", "A.WSFCFE", "A.WSFYJE", "A.YXQFJE", "A.BJJE00",
          "A.TYJE00", "A.RYLB00", "A.RYRQ00", "A.RYSJ00", "A.JFLBMC"};
}

void DiscardReminderBatch(Database& db, qint64 batch) {
  // 0 stands for no batch, so a window that has not refreshed yet can call this without touching
  // the database.
  if (batch <= 0) return;
  TransactionGuard tx(db);
  db.exec("delete from ZY_BRXXB0_LS where ID0000 = :lvID0000", {{":lvID0000", batch}});
  tx.commit();
}

QVariantMap ReminderPatient(Database& db, qint64 patientId) {
  QSqlQuery q = db.select("select BRXM00, BRXB00, BRCSRQ from BM_BRXXB0 where BRID00 = :lvBRID00",
                          {{":lvBRID00", patientId}});
  // An unknown patient gives an empty map. Keys are put in capitals because callers look them up
  // that way, whatever case the driver reports.
  QVariantMap patient;
  if (q.next())
    for (int i = 0; i < 3; ++i) patient[q.record().fieldName(i).toUpper()] = q.value(i).toString().trimmed();
  return patient;
}

// Each id goes in front, so the list runs backwards and ends in 0: ids 5 and 7 give "7,5,0", and
// no ids give "0".
QString ReminderIdList(const QList<qint64>& stayIds) {
  QString list = QStringLiteral("0");
  for (qint64 id : stayIds) list = QString::number(id) + "," + list;
  return list;
}

QColor ReminderRowColour(const QVariantMap& row) {
  const bool insured = row.value("YBZYH0").toString().trimmed() != "0";
  // A balance of exactly zero counts as arrears, like a negative one. With YBZYH0 "0", a ZYE000 of
  // 0 gives magenta and 0.01 gives black.
  const bool arrears = !(Money::fromVariant(row.value("ZYE000")) > Money());
  if (insured) return arrears ? QColor(Qt::red) : QColor(0, 255, 0);
  return arrears ? QColor(255, 0, 255) : QColor(Qt::black);
}

Rows LoadReminderNotices(Database& db, const QList<qint64>& stayIds, bool longTermOrders, bool withCharges) {
  // longTermOrders wins: with both flags set, the view with charges is not used.
  const QString view = longTermOrders ? "VW_ZY_CJXX01" : withCharges ? "VW_ZY_CJXX00_FK" : "VW_ZY_CJXX00";
  QString list;
  const Binds binds = IdBinds(stayIds, &list);
  QSqlQuery q = db.select("select ZYID00, BRMC00, CJXX00 from " + view + " where ZYID00 in (" + list + ") order by ZYID00",
                          binds);
  return RowsOf(q);
}

printing::PreparedReport BuildReminderNotices(const Rows& notices, const NoticePaper& paper) {
  printing::LayoutForm form(QStringLiteral("TfrmZYSF_PreviewYJJCJ0_1"));
  form.ClearValues();
  printing::PageSetup setup;
  bool ok = false;
  // A width or height that is not a number above 0 leaves the value PageSetup starts with.
  if (const double w = paper.width.toDouble(&ok); ok && w > 0) setup.width = w;
  if (const double h = paper.height.toDouble(&ok); ok && h > 0) setup.height = h;
  // Only "0" gives upright paper; other texts, an empty one included, give landscape.
  setup.landscape = paper.orientation.trimmed() != QLatin1String("0");
  form.SetPageSetup(QStringLiteral("QuickRep"), setup);
  form.SetData(QStringLiteral("QuickRep"), NoticeData(notices));
  form.SetValue(QStringLiteral("qrlbDYRQ"), QDate::currentDate().toString("yyyy-MM-dd"));
  return form.Prepare(QStringLiteral("QuickRep"));
}

printing::PreparedReport BuildReminderTemplate(const Rows& notices, const QString& wardName, QString* missing) {
  const QString name = QStringLiteral("病人预交金催缴单(住院).fr3");
  // The file is looked for before LayoutForm is built on it. missing must point to a string; it is
  // written only on failure, so callers pass an empty one and test it before using the report.
  if (!QFileInfo::exists(printing::LayoutFilePath(printing::TemplateLayoutName(name)))) {
    *missing = name + QStringLiteral(" 打印模板不存在，请和管理员联系！");
    return {};
  }
  printing::LayoutForm form(printing::TemplateLayoutName(name));
  if (const QString lacks = printing::TemplateLacks(form, {QStringLiteral("Memo5"), QStringLiteral("Memo6")});
      !lacks.isEmpty()) {
    *missing = lacks;
    return {};
  }
  form.ClearValues();
  // The notices go to the template's first page, whatever its name; front() needs the layout to
  // have at least one page.
  const QString page = form.layout().pages.front().name;
  form.SetData(page, NoticeData(notices));
  form.SetValue(QStringLiteral("Memo5"), wardName);
  form.SetValue(QStringLiteral("Memo6"), QDate::currentDate().toString("yyyy-MM-dd"));
  return form.Prepare(page);
}

}  // namespace his::deposits
