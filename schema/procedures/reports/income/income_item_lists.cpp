/*
 * Lists inpatient income by item, one or two items to a printed line, as a batch of BM_MZSRTJ
 * closed by a total line. Three procedures turn their inputs into an ItemList and hand it to
 * writeItemList, which runs the query and stores the lines; they differ in the date that places a
 * charge in the period and in the filters they accept. Input is checked before writeItemList is
 * called, so a refused request draws no batch number. A separate function reports whether the
 * set-up accounting items agree with the master list.
 */
#include "schema/procedures/reports/income/income_item_lists.h"

#include <QRegularExpression>
#include <QSqlQuery>

#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "reports/income/income_lines.h"
#include "schema/procedures/cashier/hand_in_day_report.h"

namespace his::schema::procedures {

namespace {

struct ItemList {
  income::IncomeScope scope;
  income::AmountPart part = income::AmountPart::All;
  bool setUpItems = false;  // the accounting items of BM_PARAMS, else invoice items
  // May be filled only together with setUpItems: its filter refers to BM_PARAMS, which is joined
  // only then.
  QString oneItem;          // a set-up item's code; empty: all
  bool onePerLine = false;
};

// The deposits and cash split the settled part of the amount: cash is from settlements that
// PaidAtDesk picks out, deposits from the rest.
struct ListedItem {
  QString name;
  Money amount, deposits, cash;
};

void writeItemList(ProcCall& c, const ItemList& list) {
  Database& db = c.db();
  Binds binds;
  const income::IncomeLines lines = income::ChargedIncome(list.scope, binds);
  const QString amount = income::AmountColumn(list.part);
  // Inner joins: the list names items, and a line of no item is on no line
  // of it (nor in its total); they also let SQLite read the items' index alone.
  QString join, key, name;
  if (list.setUpItems) {
    join = QStringLiteral(" join BM_YYSFXM B on B.SFXMID = A.XMBH00 join BM_PARAMS P on P.ID0000 = B.HSXMID");
    key = QStringLiteral("P.XLH000");
    // The query groups by the key alone, so the name needs an aggregate; max picks one if the rows
    // of a key differ in it.
    name = QStringLiteral("max(P.XMMC00)");
  } else {
    join = QStringLiteral(" join BM_YYSFXM B on B.SFXMID = A.XMBH00 join BM_FPXM00 C on C.FPXMID = B.ZYFPID");
    key = income::ItemCode(income::ItemLevel::Invoice);
    name = QStringLiteral("max(C.XMMC00)");
  }
  QString where = lines.where;
  if (!list.oneItem.isEmpty()) {
    where += QStringLiteral(" and trim(P.BH0000) = :oneItem");
    binds.emplace_back(QStringLiteral(":oneItem"), list.oneItem);
  }
  // The lines summed by item and settlement first, so that whether a
  // settlement took money at the desk is asked once a settlement, not once a
  // line; unsettled lines (JZDH00 0) count in neither paid part.
  const QString desk = income::PaidAtDesk(QStringLiteral("X.JZDH00"));
  // The inner select yields one row per item and settlement, the outer one adds them up per item.
  // An item with 100 unsettled and 60 from a settlement paid at the desk gives amount 160,
  // deposits 0 and cash 60, so the two paid parts need not add up to the amount.
  QSqlQuery q = db.select(QStringLiteral("select X.ITEM, max(X.NAME), sum(X.AMOUNT),"
                                         " sum(case when X.JZDH00 > 2 and not %1 then X.AMOUNT else 0 end),"
                                         " sum(case when X.JZDH00 > 2 and %1 then X.AMOUNT else 0 end)"
                                         " from (select %2 ITEM, %3 NAME, A.JZDH00, sum(%4) AMOUNT")
                                  .arg(desk, key, name, amount) +
                              lines.from + join + where + QStringLiteral(" group by %1, A.JZDH00) X group by X.ITEM order by X.ITEM").arg(key),
                          binds);
  std::vector<ListedItem> items;
  while (q.next())
    items.push_back({q.value(1).toString().trimmed(), Money::fromVariant(q.value(2)), Money::fromVariant(q.value(3)),
                     Money::fromVariant(q.value(4))});
  q.finish();

  const qint64 batch = db.nextVal(QStringLiteral("SQ_BM_MZSRTJ_ID0000"));
  const QString insert = QStringLiteral(
      "insert into BM_MZSRTJ (ID0000, ORDER0, XMBH01, XMBH02, XMMC01, XMJE01, XMMC02, XMJE02, XMJE03, XMJE04)"
      " values (:id, :order, :line, '', :name1, :amount1, :name2, :amount2, :deposits, :cash)");
  const int perLine = list.onePerLine ? 1 : 2;
  Money total, deposits, cash;
  int line = 0;
  // Five items at two per line make three lines, the last with an empty right half.
  for (size_t i = 0; i < items.size(); i += perLine) {
    const ListedItem& first = items[i];
    const ListedItem* second = perLine == 2 && i + 1 < items.size() ? &items[i + 1] : nullptr;
    // A line has a single pair of deposit and cash fields, so with two items on it they hold the
    // sum over both.
    const Money lineDeposits = first.deposits + (second ? second->deposits : Money());
    const Money lineCash = first.cash + (second ? second->cash : Money());
    db.exec(insert, {{QStringLiteral(":id"), batch},
                     {QStringLiteral(":order"), QStringLiteral("1")},
                     {QStringLiteral(":line"), QStringLiteral("%1").arg(++line, 4, 10, QLatin1Char('0'))},
                     {QStringLiteral(":name1"), first.name},
                     {QStringLiteral(":amount1"), first.amount.toVariant()},
                     {QStringLiteral(":name2"), second ? second->name : QString()},
                     {QStringLiteral(":amount2"), second ? second->amount.toVariant() : QVariant()},
                     {QStringLiteral(":deposits"), lineDeposits.toVariant()},
                     {QStringLiteral(":cash"), lineCash.toVariant()}});
    total += first.amount + (second ? second->amount : Money());
    deposits += lineDeposits;
    cash += lineCash;
  }
  // ORDER0 "2" puts the total behind the item lines, and its line number carries on from theirs:
  // after three lines it is "0004". With no items it is the only row, numbered "0001", with zero
  // amounts.
  db.exec(insert, {{QStringLiteral(":id"), batch},
                   {QStringLiteral(":order"), QStringLiteral("2")},
                   {QStringLiteral(":line"), QStringLiteral("%1").arg(++line, 4, 10, QLatin1Char('0'))},
                   {QStringLiteral(":name1"), QStringLiteral("合计")},
                   {QStringLiteral(":amount1"), total.toVariant()},
                   {QStringLiteral(":name2"), QString()},
                   {QStringLiteral(":amount2"), QVariant()},
                   {QStringLiteral(":deposits"), deposits.toVariant()},
                   {QStringLiteral(":cash"), cash.toVariant()}});
  c.set(QStringLiteral("AD_ID0000"), batch);
}

// The set-up item named "name(code)": its code, empty for every item.
QString chosenItem(const QString& text) {
  // Takes only the last pair of parentheses, and only at the end of the text: "X(a)(0102)" gives
  // 0102. Trailing blanks are allowed, while text after the closing parenthesis means no match.
  static const QRegularExpression code(QStringLiteral("\\(([^()]*)\\)\\s*$"));
  const auto m = code.match(text);
  return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

// Shared body of the two dated variants; the procedure name serves only the period check and the
// error details.
void incomeList(ProcCall& c, const QString& procedure, income::DatedBy datedBy) {
  if (!CheckReportWindow(c, procedure)) return;
  ItemList list;
  income::IncomeScope& s = list.scope;
  s.fromDay = c.text(QStringLiteral("AS_KSRQ00"));
  s.fromTime = c.text(QStringLiteral("AS_KSSJ00"));
  s.toDay = c.text(QStringLiteral("AS_JSRQ00"));
  s.toTime = c.text(QStringLiteral("AS_JSSJ00"));
  s.datedBy = datedBy;
  s.paymentKind = c.text(QStringLiteral("AS_TJLB00"));
  list.part = income::AmountPartOf(c.text(QStringLiteral("AS_FYFSLB")));
  list.setUpItems = c.text(QStringLiteral("AS_XXLB00")) == QLatin1String("1");
  const QString item = c.text(QStringLiteral("AS_HSXMMC"));
  if (list.setUpItems && !item.isEmpty() && item != QStringLiteral("所有项目")) {
    list.oneItem = chosenItem(item);
    // An empty code must stop here, since an empty oneItem means all items and the list would
    // silently widen to everything.
    if (list.oneItem.isEmpty())
      return c.fail(QStringLiteral("核算项目不正确!"), procedure + QStringLiteral(": AS_HSXMMC=") + item);
  }
  const QString category = c.text(QStringLiteral("AS_BRFBMC"));
  if (!category.isEmpty() && category != QStringLiteral("所有病人")) {
    s.insuranceName = category;
    // AS_SFDZX0 matters only once an insurance category is chosen; for all patients it is not
    // read.
    s.byCentre = c.text(QStringLiteral("AS_SFDZX0")) == QLatin1String("Y");
  }
  const QString hospital = c.text(QStringLiteral("AS_YYJC00"));
  if (!hospital.isEmpty() && hospital != QLatin1String("0")) {
    QSqlQuery q = c.db().select(QStringLiteral("select YYID00 from XT_YYXX00 where trim(YYJC00) = :m"),
                                {{QStringLiteral(":m"), hospital}});
    if (!q.next()) return c.fail(QStringLiteral("医院简称不正确!"), procedure + QStringLiteral(": AS_YYJC00=") + hospital);
    s.branch = q.value(0).toString().trimmed();
  }
  const QString kind = s.paymentKind;
  // One item per line when a single part of the amount is listed, or when one payment kind is
  // combined with one set-up item. Otherwise items are paired.
  list.onePerLine = list.part != income::AmountPart::All ||
                    (!kind.isEmpty() && kind != QLatin1String("0") && !list.oneItem.isEmpty());
  writeItemList(c, list);
}

void incomeByChargeDate(ProcCall& c) {
  incomeList(c, QStringLiteral("SP_ZY_ZYFPSR_TJ0000"), income::DatedBy::Charge);
}
void incomeBySettlementDate(ProcCall& c) {
  incomeList(c, QStringLiteral("SP_ZY_ZYFPSR_TJJZRQ"), income::DatedBy::Settlement);
}

// Takes whole days only, each written as eight digits, and leaves the times of the scope at their
// defaults. The fee category is required: a blank or non-numeric one is refused instead of meaning
// all.
void feeCategoryIncome(ProcCall& c) {
  const QString procedure = QStringLiteral("SP_ZY_VORDAXXFGA_TJ0000");
  static const QRegularExpression day(QStringLiteral("^\\d{8}$"));
  ItemList list;
  income::IncomeScope& s = list.scope;
  s.fromDay = c.text(QStringLiteral("AS_KSRQ00"));
  s.toDay = c.text(QStringLiteral("AS_JSRQ00"));
  if (!day.match(s.fromDay).hasMatch() || !day.match(s.toDay).hasMatch())
    return c.fail(QStringLiteral("统计时间不正确!"), procedure + QStringLiteral(": %1 - %2").arg(s.fromDay, s.toDay));
  const QString fee = c.text(QStringLiteral("AS_BRFB00"));
  static const QRegularExpression number(QStringLiteral("^\\d+$"));
  if (!number.match(fee).hasMatch())
    return c.fail(QStringLiteral("病人费别不正确!"), procedure + QStringLiteral(": AS_BRFB00=") + fee);
  s.feeCategory = fee;
  const QString category = c.text(QStringLiteral("AS_YBLB00"));
  if (!category.isEmpty() && category != QStringLiteral("全")) s.insuranceCategory = category;
  // Any value other than "0", an empty one included, selects by discharge date.
  s.datedBy = c.text(QStringLiteral("AS_RQTJFS")) == QLatin1String("0") ? income::DatedBy::Charge : income::DatedBy::Discharge;
  s.paymentKind = c.text(QStringLiteral("AS_TJLB00"));
  list.part = income::AmountPartOf(c.text(QStringLiteral("AS_FYFSLB")));
  list.setUpItems = c.text(QStringLiteral("AS_XXLB00")) == QLatin1String("1");
  // No single item can be chosen here, so the amount part alone decides the layout.
  list.onePerLine = list.part != income::AmountPart::All;
  writeItemList(c, list);
}

// Gives 1 only if BM_PARAMS and BM_YYHSXM have the same number of rows and that many pairs agree
// in both id and trimmed code. With three rows on each side and one code changed, matched is 2 and
// the result 0. An empty BM_PARAMS gives 0 even when the master list is empty too.
QVariant checkSetUpItems(Database& db, const QVariantList&) {
  const qint64 items = db.scalar(QStringLiteral("select count(*) from BM_YYHSXM")).toLongLong();
  const qint64 setUp = db.scalar(QStringLiteral("select count(*) from BM_PARAMS")).toLongLong();
  const qint64 matched = db.scalar(QStringLiteral("select count(*) from BM_PARAMS P join BM_YYHSXM H on H.HSXMID = P.ID0000"
                                                  " and trim(H.BH0000) = trim(P.BH0000)"))
                             .toLongLong();
  return setUp > 0 && setUp == items && matched == items ? 1 : 0;
}

}  // namespace

void registerIncomeItemLists() {
  procs::registerProcedure({QStringLiteral("SP_ZY_ZYFPSR_TJ0000"), incomeByChargeDate});
  procs::registerProcedure({QStringLiteral("SP_ZY_ZYFPSR_TJJZRQ"), incomeBySettlementDate});
  procs::registerProcedure({QStringLiteral("SP_ZY_VORDAXXFGA_TJ0000"), feeCategoryIncome});
  procs::registerFunction({QStringLiteral("SF_SF_CHECKHSXM"), checkSetUpItems});
}

}  // namespace his::schema::procedures
