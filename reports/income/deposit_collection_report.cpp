/*
 * Supplies two deposit reports as ReportSpec values whose callbacks the shared report window runs:
 * a list of single receipts and a summary of two rows. The list lets composeList write one select
 * whose shape follows the window's "mode" property and whose sorting follows "order"; when a run
 * ends, totalsLine adds up the shown rows for the status label, and printing reuses that label's
 * text. The summary instead fetches grouped sums itself in summaryRows and folds them into a
 * collected and a refunded row. Both take the period and the cashier from the window's own
 * controls, so the callbacks share no state beyond the window.
 */
#include "reports/income/deposit_collection_report.h"

#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTimeEdit>
#include <map>

#include "core/db/money.h"
#include "core/messages/messages.h"
#include "core/session/session_state.h"
#include "core/widgets/lookup_edit.h"
#include "printing/grid_report.h"
#include "printing/print_grid_form.h"
#include "reports/income/list_print.h"

namespace his::income {

using report_framework::Control;
using report_framework::ReportSpec;
using report_framework::TfrmReportWindow;

namespace {

// A window whose mode was never set yields an empty text here and so counts as the collections
// list.
bool takeBacks(const TfrmReportWindow& w) { return w.property("mode").toString() == QLatin1String("3"); }

void composeList(const TfrmReportWindow& w, QString& sql, Binds& binds) {
  const QString cashier = w.edSFY000->text();
  if (!takeBacks(w)) {
    // ZFFS00 is selected for totalsLine, which finds it by name; it is not among the columns
    // adjustColumns lists. Keep it, and JFJE00, in both selects.
    sql = QStringLiteral("select PJXH00, BRXM00, MRN000, ZFFSMC, JFJE00, JFRQ00, CZYXM0, ZFFS00 from VW_ZY_BRJFXX"
                         " where JFLBID = 2 and ZFFS00 in (1, 2, 8) and PJXH00 not like '-%' and PLBH00 in (4, 8) and JZDH00 <> 1");
    // Collections are dated by the payment, while the take-backs below are dated by the receipt's
    // HSRQ00 and HSSJ00.
    report_framework::AddPeriodConditions(sql, binds, QStringLiteral("JFRQ00"), QStringLiteral("JFSJ00"), QStringLiteral("JFRQ"),
                                          w.period());
    if (!cashier.trimmed().isEmpty()) {
      sql += QStringLiteral(" and CZYXM0 = :lvCZYXM0");
      binds.push_back({QStringLiteral(":lvCZYXM0"), cashier});
    }
  } else {
    // The inner joins drop a payment that lacks its patient or its receipt. CZYXM0 is still the
    // cashier who took the money, and HSCZXM is the one who took the receipt back; the cashier
    // filter of this mode goes by the latter.
    sql = QStringLiteral("select C.PJXH00, B.BRXM00, B.MRN000, A.ZFFSMC, A.JFJE00, A.JFRQ00, A.CZYXM0, C.HSRQ00, C.HSCZXM, A.ZFFS00"
                         " from ZY_BRJFB0 A join BM_BRXXB0 B on B.BRID00 = A.BRID00 join ZY_PJSYQK C on C.PJH000 = A.PJH000"
                         " where C.PLBH00 in (4, 8) and C.SFDY00 = 'Y' and A.JZDH00 > 2");
    // The period picks receipts by when they were taken back, so JFRQ00 in a listed row may lie
    // well before the period's start.
    report_framework::AddPeriodConditions(sql, binds, QStringLiteral("C.HSRQ00"), QStringLiteral("C.HSSJ00"), QStringLiteral("JFRQ"),
                                          w.period());
    if (!cashier.trimmed().isEmpty()) {
      // Compared trimmed: a name padded to the column's width matches none.
      sql += QStringLiteral(" and trim(C.HSCZXM) = :lvCZYXM0");
      binds.push_back({QStringLiteral(":lvCZYXM0"), cashier.trimmed()});
    }
  }
  // The numbers are the keys handed to AddSortMenu in fillControls, so the two must change
  // together. An unset property reads as 0 and sorts by receipt serial. The column names carry no
  // alias because the one clause is added to either select.
  switch (w.property("order").toInt()) {
    case 1: sql += QStringLiteral(" order by MRN000, JFRQ00"); break;
    case 2: sql += QStringLiteral(" order by JFRQ00"); break;
    default: sql += QStringLiteral(" order by PJXH00"); break;
  }
}

// The status line: the listed rows' total and its transfer and bank-card
// parts, the rest cash.
QString totalsLine(const GridModel* m) {
  // A null amount adds nothing. If either column is missing from the result, the loop does not run
  // and the line shows zeros.
  Money total, transfer, card;
  const int way = m->rows().fieldIndex(QStringLiteral("ZFFS00")), amount = m->rows().fieldIndex(QStringLiteral("JFJE00"));
  for (int r = 0; r < m->shownRowCount() && way >= 0 && amount >= 0; ++r) {
    // r counts the rows as the grid shows them, while the values are read by their position in the
    // row set, hence the mapping.
    const int row = m->sourceRow(r);
    const Money a = m->rows().money(row, amount).value_or(Money());
    const int kind = m->rows().text(row, way).toInt();
    total += a;
    if (kind == 2) transfer += a;
    if (kind == 8) card += a;
  }
  // Cash is what remains, not a sum of its own: a total of 500.00 with 200.00 by transfer and
  // 100.00 by card gives 200.00 cash.
  return QStringLiteral("合计:%1元(其中现金:%2元, 转帐:%3元, 银行卡:%4元)")
      .arg(total.toString(2), (total - transfer - card).toString(2), transfer.toString(2), card.toString(2));
}

QString periodLine(const TfrmReportWindow& w) { return report_framework::PeriodText(QStringLiteral("统计时间"), w.period()); }

}  // namespace

// Any word other than "3" is stored as "1", so the property holds one of two values afterwards.
// The label is found by its object name and skipped when it does not exist yet. Nothing is queried
// here: the new mode reaches the select when composeList next runs.
void TfrmMZSF_MZYJJSK_BB::SetMode(TfrmReportWindow& w, const QString& mode) {
  const bool back = mode == QLatin1String("3");
  w.setProperty("mode", back ? QStringLiteral("3") : QStringLiteral("1"));
  w.setWindowTitle(back ? QStringLiteral("住院预交金退出日报表") : QStringLiteral("住院预交金收入日报表"));
  if (auto* label = Control<QLabel>(w, "lblCZY000")) label->setText(back ? QStringLiteral("回收员") : QStringLiteral("收费员"));
}

ReportSpec DepositReceiptListSpec() {
  ReportSpec s;
  s.caption = QStringLiteral("住院预交金收款日报表");
  s.failureCaption = QStringLiteral("统计失败!");
  s.period = report_framework::PeriodDefault::P1;
  s.periodLabel = QStringLiteral("操作日期");
  s.operatorLookup = true;
  s.operatorView = QStringLiteral("VW_SF_YGBM00");
  s.run = report_framework::RunKind::R2;
  s.compose = composeList;
  s.captions.types = {{QStringLiteral("JFJE00"), GridValueType::Money}};
  s.adjustColumns = [](const TfrmReportWindow&, Database&, qint64, std::vector<GridColumnSpec>& columns) {
    const auto chars = [](int n) { return report_framework::CharacterPixels(n); };
    // One column list serves both modes; HSRQ00 and HSCZXM are returned by the take-back select
    // alone.
    ShowListedColumns(columns,
                      {{"PJXH00", "票据序号", chars(10)},
                       {"BRXM00", "姓名", chars(10)},
                       {"MRN000", "病案号", chars(10)},
                       {"ZFFSMC", "形式", chars(8)},
                       {"JFJE00", "金额", chars(12)},
                       {"JFRQ00", "收款日期", chars(10)},
                       {"CZYXM0", "收费员", chars(8)},
                       {"HSRQ00", "回收日期", chars(10)},
                       {"HSCZXM", "回收员", chars(8)}},
                      {QStringLiteral("JFJE00")});
  };
  s.addControls = [](TfrmReportWindow& w, QBoxLayout* box) {
    // The cashier's label says whose receipts the mode lists.
    auto* label = new QLabel(QStringLiteral("收费员"), w.GroupBox1);
    // SetMode finds the label under this name; with another name its wording would no longer
    // follow the mode.
    label->setObjectName(QStringLiteral("lblCZY000"));
    label->setBuddy(w.edSFY000);
    box->addWidget(label);
  };
  s.addBelow = AddTotalsPanel;
  s.fillControls = [](TfrmReportWindow& w) {
    w.edSFY000->setObjectName(QStringLiteral("edCZY000"));
    // The collections are the default only where no mode is set, so one chosen before this step is
    // kept.
    if (!w.property("mode").isValid()) TfrmMZSF_MZYJJSK_BB::SetMode(w, QStringLiteral("1"));
    AddSortMenu(w, {{0, QStringLiteral("按票据序号")}, {1, QStringLiteral("按病案号")}, {2, QStringLiteral("按交款日期")}}, 0);
  };
  // The label is used without a null test, so a control named StatusPanel0 has to exist before the
  // first run ends.
  s.afterRun = [](TfrmReportWindow& w) { Control<QLabel>(w, "StatusPanel0")->setText(totalsLine(w.Result)); };
  s.print = [](TfrmReportWindow& w) {
    // A disabled button emits no click, but the callback can be reached without one, so the state
    // is tested here too.
    if (!w.BtnPrint->isEnabled()) return;
    // The printed totals are the text left by the last run, not a fresh sum. The lambda captures
    // them by value and needs nothing from the label later.
    const QString totals = Control<QLabel>(w, "StatusPanel0")->text().trimmed();
    // The heading uses the window title, which SetMode sets, so the printout names the mode it
    // lists.
    PrintIncomeList(w.DBGridEh1, Session().HospitalShortName + w.windowTitle(), periodLine(w),
                    [totals](printing::TfrmMZSF_PreviewSFRBB& f) { f.qrlbHJJE00_L = totals; });
  };
  return s;
}

TfrmReportWindow* NewDepositReceiptList(Database& db) {
  auto* w = new TfrmReportWindow(db, DepositReceiptListSpec());
  w->setObjectName(QStringLiteral("frmMZSF_MZYJJSK_BB"));
  return w;
}

// ---- the summary -------------------------------------------------------------------------------------------------

namespace {

// The ways' columns: cash 1, transfer 2, insurance 3 to 6 (receipts counted
// of 3 alone), bank card 8, electronic wallet 18.
struct Part {
  Money cash, transfer, insurance, card, wallet;
  qint64 cashCount = 0, transferCount = 0, insuranceCount = 0, cardCount = 0, walletCount = 0;
  // Adds the amounts for the HJ column; the receipt counts have no such total.
  Money whole() const { return cash + transfer + insurance + card + wallet; }
};

// Runs one query with a group per direction and way of payment, adds each group into one of two
// Parts, and turns these into texts. Both rows are always returned, with zeros where the period
// holds no payments.
GridRowSet summaryRows(const TfrmReportWindow& w, Database& db) {
  QString sql;
  Binds binds;
  QString conditions;
  // The conditions are gathered apart from the select because the same text goes into both halves
  // of the union.
  report_framework::AddPeriodConditions(conditions, binds, QStringLiteral("JFRQ00"), QStringLiteral("JFSJ00"), QStringLiteral("JFRQ"),
                                        w.period());
  const QString cashier = w.edSFY000->text();
  if (!cashier.trimmed().isEmpty()) {
    conditions += QStringLiteral(" and CZYXM0 = :lvCZYXM0");
    binds.push_back({QStringLiteral(":lvCZYXM0"), cashier});
  }
  // The later part.arg() works on the whole text, conditions included, so a %1 or %2 in them would
  // be replaced as well. The cashier's name stays out of the text as a bind.
  const QString part = QStringLiteral("select %1 as ZFLB00, ZFFS00, count(*) as NUM, coalesce(sum(JFJE00), 0) as JE0000 from ZY_BRJFB0"
                                      " where JFLBID = 2 and ZFFS00 in (1, 2, 3, 4, 10, 11, 8, 18) and JFBZ00 in (%2)") +
                       conditions + QStringLiteral(" group by ZFFS00");
  // The first column tells the halves apart: 0 for JFBZ00 '0' and '2', 1 for '1' and '3'. It also
  // means no row of one half can equal a row of the other.
  sql = part.arg(QStringLiteral("0"), QStringLiteral("'0', '2'")) + QStringLiteral(" union all ") +
        part.arg(QStringLiteral("1"), QStringLiteral("'1', '3'"));
  Part parts[2];
  QSqlQuery q = db.select(sql, binds);
  while (q.next()) {
    // Index 0 is the collected row and index 1 the refunded one, the same order as labels below.
    Part& p = parts[q.value(0).toInt() == 1 ? 1 : 0];
    const int way = q.value(1).toInt();
    const qint64 n = q.value(2).toLongLong();
    const Money a = Money::fromVariant(q.value(3));
    // Each group brings its amount and its count together: direction 0, way 1, count 3 and sum
    // 150.00 add 150.00 to parts[0].cash and 3 to its cashCount.
    if (way == 1) p.cash += a, p.cashCount += n;
    else if (way == 2) p.transfer += a, p.transferCount += n;
    else if (way == 8) p.card += a, p.cardCount += n;
    else if (way == 18) p.wallet += a, p.walletCount += n;
    else if (way >= 3 && way <= 6) {
      p.insurance += a;
      if (way == 3) p.insuranceCount += n;
    }
  }
  q.finish();
  const QStringList names{QStringLiteral("XM"),   QStringLiteral("HJ"),   QStringLiteral("XJJE"),   QStringLiteral("XJZS"),
                          QStringLiteral("YHJE"), QStringLiteral("YHZS"), QStringLiteral("YBJE"),   QStringLiteral("YBZS"),
                          QStringLiteral("KJE"),  QStringLiteral("KZS"),  QStringLiteral("DZQBJE"), QStringLiteral("DZQBZS")};
  // The amounts money, the receipts' counts whole numbers.
  std::vector<GridValueType> types{GridValueType::Text, GridValueType::Money};
  // Relies on names alternating amount and count from index 2 on: XJJE at 2 is money, XJZS at 3 an
  // integer. A column added out of that rhythm would shift the types after it.
  for (int i = 2; i < names.size(); ++i) types.push_back(i % 2 == 0 ? GridValueType::Money : GridValueType::Integer);
  std::vector<QStringList> rows;
  const char* const labels[] = {"收入", "退出"};
  for (int i = 0; i < 2; ++i) {
    const Part& p = parts[i];
    // The values follow the order of names exactly, since they are matched by position alone.
    rows.push_back({QString::fromUtf8(labels[i]), p.whole().toString(2), p.cash.toString(2), QString::number(p.cashCount),
                    p.transfer.toString(2), QString::number(p.transferCount), p.insurance.toString(2),
                    QString::number(p.insuranceCount), p.card.toString(2), QString::number(p.cardCount), p.wallet.toString(2),
                    QString::number(p.walletCount)});
  }
  return GridRowSet::FromTexts(names, types, rows);
}

// Reads the period from the window at the moment of printing, not from the run. It fits the rows
// because fillControls closes the result as soon as a date or time changes.
QString summaryPeriod(const TfrmReportWindow& w) {
  const report_framework::ReportPeriod p = w.period();
  return QStringLiteral("统计日期:") + p.fromDate.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
         p.fromTime.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("至") + p.toDate.toString(QStringLiteral("yyyy-MM-dd")) +
         QLatin1Char(' ') + p.toTime.toString(QStringLiteral("HH:mm:ss"));
}

}  // namespace

ReportSpec DepositInOutSummarySpec() {
  ReportSpec s;
  s.caption = QStringLiteral("住院预交金收退汇总表");
  s.failureCaption = QStringLiteral("统计失败!");
  s.period = report_framework::PeriodDefault::P1;
  s.periodLabel = QStringLiteral("操作日期");
  s.operatorLookup = true;
  s.operatorView = QStringLiteral("VW_SF_YGBM00");
  s.hasSpecial = true;
  s.run = report_framework::RunKind::R2;
  // Rows are computed rather than composed as SQL, because the ways of payment have to be turned
  // from groups into columns.
  s.computeRows = summaryRows;
  s.addControls = [](TfrmReportWindow& w, QBoxLayout* box) {
    auto* label = new QLabel(QStringLiteral("收费员"), w.GroupBox1);
    label->setBuddy(w.edSFY000);
    box->addWidget(label);
  };
  s.adjustColumns = [](const TfrmReportWindow&, Database&, qint64, std::vector<GridColumnSpec>& columns) {
    const auto chars = [](int n) { return report_framework::CharacterPixels(n); };
    // The footer adds both rows. As refunds are stored as negative amounts, 500.00 collected and
    // -200.00 refunded give a net 300.00, whereas 3 and 1 receipts give 4. The second list names
    // the amount columns, leaving out the counts.
    ShowListedColumns(columns,
                      {{"XM", "项目", chars(6), GridFooter::StaticText, "合计"},
                       {"HJ", "合计", chars(10), GridFooter::Sum},
                       {"XJJE", "现金|金额", chars(10), GridFooter::Sum},
                       {"XJZS", "现金|张数", chars(5), GridFooter::Sum},
                       {"YHJE", "转账|金额", chars(10), GridFooter::Sum},
                       {"YHZS", "转账|张数", chars(5), GridFooter::Sum},
                       {"YBJE", "医保|金额", chars(10), GridFooter::Sum},
                       {"YBZS", "医保|张数", chars(5), GridFooter::Sum},
                       {"KJE", "银行卡|金额", chars(10), GridFooter::Sum},
                       {"KZS", "银行卡|张数", chars(5), GridFooter::Sum},
                       {"DZQBJE", "电子钱包|金额", chars(10), GridFooter::Sum},
                       {"DZQBZS", "电子钱包|张数", chars(5), GridFooter::Sum}},
                      {QStringLiteral("HJ"), QStringLiteral("XJJE"), QStringLiteral("YHJE"), QStringLiteral("YBJE"), QStringLiteral("KJE"),
                       QStringLiteral("DZQBJE")});
  };
  s.fillControls = [](TfrmReportWindow& w) {
    w.edSFY000->setObjectName(QStringLiteral("edCZY000"));
    // Another period closes the result.
    for (QDateEdit* d : {w.edFromDate, w.edToDate}) QObject::connect(d, &QDateEdit::dateChanged, &w, [&w] { w.CloseResult(); });
    // The window is also the connection's context object, so Qt drops the connection with it and
    // the captured reference is not used after its end.
    for (QTimeEdit* t : {w.edFromTime, w.edToTime}) QObject::connect(t, &QTimeEdit::timeChanged, &w, [&w] { w.CloseResult(); });
  };
  s.print = [](TfrmReportWindow& w) {
    if (!w.BtnPrint->isEnabled()) return;
    // The preview's lblSFY is emptied for this report.
    PrintIncomeList(w.DBGridEh1, QStringLiteral("住院预交金收退汇总表"), summaryPeriod(w),
                    [](printing::TfrmMZSF_PreviewSFRBB& f) { f.lblSFY.clear(); });
  };
  s.special = [](TfrmReportWindow& w) {
    if (!w.BtnTSDY->isEnabled()) return;
    // Unlike print, this hands the grid over together with the window's footer and takes the
    // heading from the window title.
    printing::PrintGrid(w.DBGridEh1, w.windowTitle(), summaryPeriod(w), w.Footer(), QString(), QString(), QString());
  };
  return s;
}

TfrmReportWindow* NewDepositInOutSummary(Database& db) {
  auto* w = new TfrmReportWindow(db, DepositInOutSummarySpec());
  w->setObjectName(QStringLiteral("frmZYSF_YJJST0_HZ0000"));
  return w;
}

}  // namespace his::income
