/*
 * Builds two report windows on the shared report framework and one free-standing query window, all
 * about receipts that were replaced, taken back or voided. Each report is a ReportSpec of
 * callbacks: addControls makes the extra widgets, fillControls loads them, compose turns their
 * state into SQL and binds, and the print callbacks reuse the figures already on screen. The
 * callbacks share no variables; they find the kind combo and the status label by object name, so a
 * name set in one place must match the lookup in another. The log window has no spec: it builds
 * and runs its own select and ends its reads with a rollback.
 */
#include "reports/income/receipt_takeback_report.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "core/db/money.h"
#include "core/messages/messages.h"
#include "core/session/session_state.h"
#include "core/widgets/grid_model.h"
#include "core/widgets/input_controls.h"
#include "core/widgets/lookup_edit.h"
#include "printing/grid_report.h"
#include "printing/print_grid_form.h"
#include "reports/income/income_reports.h"
#include "reports/income/list_print.h"

namespace his::income {

using report_framework::Control;
using report_framework::ReportSpec;
using report_framework::TfrmReportWindow;

namespace {

// Window caption and title of both printouts, so the three cannot drift apart.
const char* const kTakeBackTitle = "住院票据回收明细报表";
// Compared with the trimmed text of the kind combo, so it has to equal a PLMC00 value exactly or
// the split totals line never appears.
const char* const kDepositPaperKind = "门诊预交金票据";
// The hospitals (Login.INI [SWITCHES]) whose voided-receipt list dates a
// row by its void.
const char* const kVoidDateSwitch = "PJZFMX_ZFRQ";

// Both windows open on today from eight to five, whatever the statistics
// times say.
void officeHours(TfrmReportWindow& w) {
  // The day is read once, so both edits get the same date even if midnight passes between the two
  // calls.
  const QDate today = QDate::currentDate();
  w.edFromDate->setDate(today);
  w.edToDate->setDate(today);
  w.edFromTime->setTime(QTime(8, 0, 0));
  w.edToTime->setTime(QTime(17, 0, 0));
}

// Adds the label alone: the edit it points to, edSFY000, belongs to the window and is not placed
// in the box here.
void addOperatorLabel(TfrmReportWindow& w, QBoxLayout* box, const QString& caption) {
  auto* label = new QLabel(caption, w.GroupBox1);
  label->setBuddy(w.edSFY000);
  box->addWidget(label);
}

// The object name is the key by which fillKinds and chosenKind find this combo. It stays empty
// until fillKinds runs, so the control has to be added before it is filled.
void addKindCombo(TfrmReportWindow& w, QBoxLayout* box) {
  auto* label = new QLabel(QStringLiteral("票据类型"), w.GroupBox1);
  auto* kind = new TExpandComboBox(w.GroupBox1);
  kind->setObjectName(QStringLiteral("edPJLXMC"));
  label->setBuddy(kind);
  box->addWidget(label);
  box->addWidget(kind);
}

// An empty first item, then the kinds' names in name order.
void fillKinds(TfrmReportWindow& w, const QString& kinds) {
  // The kinds are spliced into the statement as text, because one bind cannot stand for a list:
  // "3, 8" becomes PLBH00 in (3, 8). The callers pass fixed literals; typed text must not be
  // passed this way.
  auto* kind = Control<TExpandComboBox>(w, "edPJLXMC");
  kind->clear();
  kind->addItem(QString());
  QStringList values{QString()};
  QSqlQuery q = w.db().select(QStringLiteral("select PLMC00, PLBH00 from VW_BM_PJLXB0 where PLBH00 in (%1) order by PLMC00").arg(kinds));
  while (q.next()) {
    kind->addItem(q.value(0).toString().trimmed());
    values << q.value(1).toString();
  }
  q.finish();
  // Values run parallel to the items, the empty first one included, so item i always has its code
  // at position i. Adding an item without a value would shift every later code.
  kind->setValues(values);
  kind->setCurrentIndex(0);
}

// Gives the kind's name and not its code, since the conditions compare PLMC00. The empty first
// item yields an empty text, which the callers take as no restriction.
QString chosenKind(const TfrmReportWindow& w) { return Control<TExpandComboBox>(w, "edPJLXMC")->currentText().trimmed(); }

// The departments of the chosen branch, a condition on `column`; nothing
// for "全 部".
void addBranchDepartments(const TfrmReportWindow& w, QString& sql, Binds& binds, const QString& column, const QString& bind) {
  const QString branch = w.as_YYID00().trimmed();
  // Both an empty id and "0" mean all branches, and then neither the text nor the binds change.
  // The bind name is a parameter because composeVoids calls this twice within one statement and
  // needs two different names.
  if (branch.isEmpty() || branch == QLatin1String("0")) return;
  sql += QStringLiteral(" and %1 in (select BMBH00 from BM_BMBM00 where YYID00 = %2)").arg(column, bind);
  binds.push_back({bind, branch});
}

// Takes the total from the model's footer text instead of adding the rows again, so the printed
// figure equals the one under the grid. The field must be a listed column with a Sum footer; a
// text that does not parse counts as a zero amount.
QString sumOf(const TfrmReportWindow& w, const char* field) {
  return Money::parse(w.Result->footerValue(w.Result->columnOfField(QString::fromLatin1(field)))).value_or(Money()).toString(2);
}

// ---- receipts taken back ---------------------------------------------------------------------------------------------

void composeTakeBacks(const TfrmReportWindow& w, QString& sql, Binds& binds) {
  // A receipt's amount is its cash and transfer parts, as a magnitude; a
  // replacement of no row leaves its side empty and counts as taken back.
  const QString was = QStringLiteral("abs(coalesce(A.XJJE00, 0) + coalesce(A.ZZJE00, 0))");
  const QString now = QStringLiteral("case when B.PJH000 is null then null else abs(coalesce(B.XJJE00, 0) + coalesce(B.ZZJE00, 0)) end");
  // The table is joined to itself through NEWPJH: A is the old paper, B the one that took its
  // place. CE0000 is new less old, so 500.00 replaced by 300.00 gives -200.00; without a B row
  // both the new amount and the difference are null. BZ0000 reads 作废 when both papers carry the
  // same CZY000, otherwise 回收, and a null on either side also ends in 回收.
  sql = QStringLiteral(
            "select A.PLMC00, A.HSCZXM, A.DYRQ00 as JPJRQ0, A.CZYXM0 as JCZY00, A.PJXH00 as JPJXH0, %1 as JJE000,"
            " B.PJXH00 as XPJXH0, %2 as XPJJE0, %2 - %1 as CE0000,"
            " case when A.CZY000 = B.CZY000 then '作废' else '回收' end as BZ0000"
            " from ZY_PJSYQK A left join ZY_PJSYQK B on B.PJH000 = A.NEWPJH"
            " where coalesce(A.NEWPJH, 0) <> 0 and A.PLBH00 in (3, 4, 8)")
            .arg(was, now);
  // The period applies to the day and time of the take-back, not to DYRQ00, which the list only
  // shows as the old paper's date.
  report_framework::AddPeriodConditions(sql, binds, QStringLiteral("A.HSRQ00"), QStringLiteral("A.HSSJ00"), QStringLiteral("HS"),
                                        w.period());
  if (const QString kind = chosenKind(w); !kind.isEmpty()) {
    sql += QStringLiteral(" and A.PLMC00 = :lvPLMC00");
    binds.push_back({QStringLiteral(":lvPLMC00"), kind});
  }
  // Matches the name of the person who took the paper back, shown as 操作员. The one who issued it,
  // shown as 原操作员, is not filtered.
  if (const QString who = w.edSFY000->text().trimmed(); !who.isEmpty()) {
    sql += QStringLiteral(" and trim(A.HSCZXM) = :lvHSCZXM");
    binds.push_back({QStringLiteral(":lvHSCZXM"), who});
  }
  // The branch is judged by the old paper's department; the replacement's plays no part.
  addBranchDepartments(w, sql, binds, QStringLiteral("A.CZYKS0"), QStringLiteral(":lvYYID00"));
}

QString takeBackPeriod(const TfrmReportWindow& w) { return report_framework::PeriodText(QStringLiteral("统计时间"), w.period()); }

// ---- voided receipts -------------------------------------------------------------------------------------------------

bool invoiceMode(const TfrmReportWindow& w) { return w.property("mode").toString() == QLatin1String("5"); }

// Two selects joined by union all, payments first and receipts second. Both must give the same
// eleven columns in the same order, and the names come from the first. The order of the appends
// matters too: a condition added before the union text restricts the payments, one added after it
// the receipts. Every filter is therefore written twice, with binds ending in 1 and 2.
void composeVoids(const TfrmReportWindow& w, QString& sql, Binds& binds) {
  const QString who = w.edSFY000->text().trimmed(), kind = chosenKind(w);
  // The voided deposit payments: a void keeps the payment and books its
  // negative on the void's day on the same receipt; that row stands for the
  // void, on its day, for the amount voided.
  sql = QStringLiteral(
      "select V.PJXH00, V.BRXM00, V.MRN000, V.ZFFSMC, abs(V.JFJE00) as JFJE00, V.JFRQ00, V.CZYXM0, V.JFBZ00, V.PLMC00,"
      " V.JFRQ00 as DYRQ00, V.ZFFS00 from VW_ZY_BRJFXX V"
      " where V.JFLBID = 2 and V.ZFFS00 in (1, 2, 8, 18) and V.JFBZ00 in ('2', '3')"
      " and coalesce(V.PJXH00, '') not like '-%'"
      " and exists (select 1 from ZY_BRJFB0 X where X.PJH000 = V.PJH000 and X.DJH000 < V.DJH000)");
  // The exists test above passes a row only if an earlier one, with a smaller DJH000, has the same
  // PJH000: of rows 101 and 107 on one receipt, 107 alone can be listed. The period then tests
  // that later row's own day and time.
  report_framework::AddPeriodConditions(sql, binds, QStringLiteral("V.JFRQ00"), QStringLiteral("V.JFSJ00"), QStringLiteral("JF"),
                                        w.period());
  addBranchDepartments(w, sql, binds, QStringLiteral("V.CZYKS0"), QStringLiteral(":lvYYID1"));
  // The name on the void's own row is compared here, so this finds who booked the void, not who
  // took the payment.
  if (!who.isEmpty()) {
    sql += QStringLiteral(" and trim(V.CZYXM0) = :lvCZY1");
    binds.push_back({QStringLiteral(":lvCZY1"), who});
  }
  if (!kind.isEmpty()) {
    sql += QStringLiteral(" and V.PLMC00 = :lvKind1");
    binds.push_back({QStringLiteral(":lvKind1"), kind});
  }
  // The voided receipts taken back in the period, whatever their serial.
  sql += QStringLiteral(
      " union all select A.PJXH00, A.XM0000, B.MRN000, '现金', abs(coalesce(A.XJJE00, 0) + coalesce(A.ZZJE00, 0)), A.HSRQ00,"
      " A.HSCZXM, '', A.PLMC00, A.DYRQ00, -1 from ZY_PJSYQK A join ZY_BRXXB0 B on B.ZYID00 = A.ZYID00"
      " where A.PJZT00 = '1' and A.PLBH00 in (3, 8)"
      // A voided deposit payment's receipt is listed above, as the payment.
      " and not exists (select 1 from ZY_BRJFB0 X where X.PJH000 = A.PJH000 and X.JFBZ00 in ('2', '3'))");
  // The receipts half is dated by the take-back. Its rows show 现金 as their form but carry -1 as
  // ZFFS00, which keeps them out of the cash part in TotalsLine. The inner join to ZY_BRXXB0
  // supplies MRN000, so a receipt whose ZYID00 has no row there is not listed.
  report_framework::AddPeriodConditions(sql, binds, QStringLiteral("A.HSRQ00"), QStringLiteral("A.HSSJ00"), QStringLiteral("HS"),
                                        w.period());
  if (!who.isEmpty()) {
    sql += QStringLiteral(" and trim(A.HSCZXM) = :lvCZY2");
    binds.push_back({QStringLiteral(":lvCZY2"), who});
  }
  if (!kind.isEmpty()) {
    sql += QStringLiteral(" and A.PLMC00 = :lvKind2");
    binds.push_back({QStringLiteral(":lvKind2"), kind});
  }
  // Last condition of the second half; :lvYYID2 keeps it apart from the payments' :lvYYID1, though
  // both hold the same branch.
  addBranchDepartments(w, sql, binds, QStringLiteral("A.CZYKS0"), QStringLiteral(":lvYYID2"));
}

// The label is a parameter because the list print heads the period 日期 and the grid print 统计时间.
QString voidsPeriod(const TfrmReportWindow& w, const QString& label) { return report_framework::PeriodText(label, w.period()); }

}  // namespace

// Only describes the report: no query runs and no widget is made until the window calls the
// callbacks stored here.
ReportSpec ReceiptTakeBacksSpec() {
  ReportSpec s;
  s.caption = QString::fromUtf8(kTakeBackTitle);
  s.failureCaption = QStringLiteral("住院票据回收明细统计失败!");
  s.period = report_framework::PeriodDefault::P1;
  s.periodLabel = QStringLiteral("操作日期");
  s.operatorLookup = true;
  s.operatorView = QStringLiteral("VW_SF_YGBM00");
  s.branch = true;
  s.hasSpecial = true;
  s.run = report_framework::RunKind::R2;
  s.compose = composeTakeBacks;
  // The same three fields are handed to ShowListedColumns below as its amount fields; a new amount
  // column belongs in both lists.
  s.captions.types = {{QStringLiteral("JJE000"), GridValueType::Money},
                      {QStringLiteral("XPJJE0"), GridValueType::Money},
                      {QStringLiteral("CE0000"), GridValueType::Money}};
  // The footer reads from left to right as labels and figures: 票据张数 with the count under JCZY00,
  // then 合计 with the three sums. The print callback fetches the count from JCZY00 and the
  // difference from CE0000, so moving either footer to another field changes the printed line.
  s.adjustColumns = [](const TfrmReportWindow&, Database&, qint64, std::vector<GridColumnSpec>& columns) {
    ShowListedColumns(columns,
                      {{"PLMC00", "票据类型", 94, GridFooter::StaticText, "票据张数"},
                       {"HSCZXM", "操作员", 60},
                       {"JPJRQ0", "旧票据日期", 73},
                       {"JCZY00", "原操作员", 60, GridFooter::Count},
                       {"JPJXH0", "旧票据序号", 73, GridFooter::StaticText, "合计"},
                       {"JJE000", "原票据额", 60, GridFooter::Sum},
                       {"XPJXH0", "新票据序号", 73},
                       {"XPJJE0", "新票据额", 62, GridFooter::Sum},
                       {"CE0000", "差额", 35, GridFooter::Sum},
                       {"BZ0000", "标志", 34}},
                      {QStringLiteral("JJE000"), QStringLiteral("XPJJE0"), QStringLiteral("CE0000")});
  };
  s.addControls = [](TfrmReportWindow& w, QBoxLayout* box) {
    addOperatorLabel(w, box, QStringLiteral("操作员"));
    addKindCombo(w, box);
  };
  s.fillControls = [](TfrmReportWindow& w) {
    // Only the object name changes. The composing code reaches the edit through the pointer
    // w.edSFY000, which stays valid.
    w.edSFY000->setObjectName(QStringLiteral("edCZY000"));
    officeHours(w);
    // The same kinds as the PLBH00 condition in composeTakeBacks; a kind offered here but missing
    // there would always give an empty list.
    fillKinds(w, QStringLiteral("3, 4, 8"));
  };
  s.print = [](TfrmReportWindow& w) {
    if (!w.BtnPrint->isEnabled()) return;
    // With a count of 3 and a difference of -200.00 the line becomes 共3张、合计差额:-200.00元.
    const QString line = QStringLiteral("共") + w.Result->footerValue(w.Result->columnOfField(QStringLiteral("JCZY00"))) +
                         QStringLiteral("张、合计差额:") + sumOf(w, "CE0000") + QStringLiteral("元");
    PrintIncomeList(w.DBGridEh1, w.TitleNamed(QString::fromUtf8(kTakeBackTitle)), takeBackPeriod(w),
                    [line](printing::TfrmMZSF_PreviewSFRBB& f) {
                      // The whole sentence goes into the label part, so the separate value and the
                      // cashier line are emptied to print nothing beside it.
                      f.qrlbHJJE00_L = line;
                      f.qrlbHJJE00_V.clear();
                      f.lblSFY.clear();
                    });
  };
  // Prints the grid itself with the window's footer, without the count and difference sentence of
  // the list print.
  s.special = [](TfrmReportWindow& w) {
    if (!w.BtnTSDY->isEnabled()) return;
    printing::PrintGrid(w.DBGridEh1, w.TitleNamed(QString::fromUtf8(kTakeBackTitle)), takeBackPeriod(w), w.Footer(), QString(),
                        QString(), QString());
  };
  return s;
}

TfrmReportWindow* NewReceiptTakeBacks(Database& db) {
  auto* w = new TfrmReportWindow(db, ReceiptTakeBacksSpec());
  w->setObjectName(QStringLiteral("frmZYSF_ZYPJHS_RBB000"));
  return w;
}

// The mode is a dynamic property of the window, trimmed so that " 5 " counts as "5". It affects
// the title alone: query, filters and columns are the same in both modes, and the printouts follow
// because they take their title from windowTitle().
void TfrmZYSF_PJZFMX_BB::SetMode(TfrmReportWindow& w, const QString& mode) {
  w.setProperty("mode", mode.trimmed());
  if (invoiceMode(w)) w.setWindowTitle(QStringLiteral("发票作废日报表"));
}

// Adds up the rows the grid shows, mapping each shown row to its source row first. For 100 in cash
// (1), 200 by card (8), 50 by transfer (2) and a voided receipt of 30 (-1), the total is 380, cash
// 100, card 200 and wallet 0, so the parts need not add up to the total.
QString TfrmZYSF_PJZFMX_BB::TotalsLine(const TfrmReportWindow& w) {
  Money total, cash, card, wallet;
  const GridModel* m = w.Result;
  const int way = m->rows().fieldIndex(QStringLiteral("ZFFS00")), amount = m->rows().fieldIndex(QStringLiteral("JFJE00"));
  // Before a run the fields may not exist; a negative index then skips the loop and all sums stay
  // zero.
  for (int r = 0; r < m->shownRowCount() && way >= 0 && amount >= 0; ++r) {
    const int row = m->sourceRow(r);
    const Money a = m->rows().money(row, amount).value_or(Money());
    total += a;
    // A text that is no number converts to 0 and so lands in the default branch.
    switch (m->rows().text(row, way).trimmed().toInt()) {
      case 1: cash += a; break;
      case 8: card += a; break;
      case 18: wallet += a; break;
      default: break;  // transfers and voided receipts count in the total alone
    }
  }
  // The combo's present choice decides on the split, not the kinds found in the rows, so the line
  // is meant to be made right after a run.
  if (chosenKind(w) == QString::fromUtf8(kDepositPaperKind))
    return QStringLiteral("合计:%1 元(其中现金:%2 元,银行卡:%3元,电子钱包:%4元)")
        .arg(total.toString(2), cash.toString(2), card.toString(2), wallet.toString(2));
  return QStringLiteral("合计:%1元").arg(total.toString(2));
}

// Same structure as the take-back report, plus a status line below the grid that afterRun writes
// and the list print reads back.
ReportSpec VoidedReceiptsSpec() {
  ReportSpec s;
  s.caption = QStringLiteral("票据作废明细报表");
  s.failureCaption = QStringLiteral("票据作废明细统计失败!");
  s.period = report_framework::PeriodDefault::P1;
  s.periodLabel = QStringLiteral("操作日期");
  s.operatorLookup = true;
  s.operatorView = QStringLiteral("VW_SF_YGBM00");
  s.branch = true;
  s.hasSpecial = true;
  s.run = report_framework::RunKind::R2;
  s.compose = composeVoids;
  s.captions.types = {{QStringLiteral("JFJE00"), GridValueType::Money}};
  s.adjustColumns = [](const TfrmReportWindow&, Database&, qint64, std::vector<GridColumnSpec>& columns) {
    // The switch is looked up for the session's hospital and changes only the heading of JFRQ00,
    // 作废日期 or 退款日期. The value comes from the same field either way.
    const bool byVoid = HospitalSwitchOn(QString::fromLatin1(kVoidDateSwitch), Session().DeptHospitalId);
    const auto chars = [](int n) { return report_framework::CharacterPixels(n); };
    // Held in a local because the column list receives a bare pointer to the bytes; a temporary
    // would be gone before ShowListedColumns reads it.
    const QByteArray day = (byVoid ? QStringLiteral("作废日期") : QStringLiteral("退款日期")).toUtf8();
    // ZFFS00 is selected but not listed here. TotalsLine still reads it from the rows, so it must
    // stay in the select.
    ShowListedColumns(columns,
                      {{"PJXH00", "凭条序号", chars(12)},
                       {"BRXM00", "姓名", chars(10)},
                       {"MRN000", "住院号", chars(12)},
                       {"ZFFSMC", "形式", chars(8)},
                       {"JFJE00", "金额", chars(12)},
                       {"JFRQ00", day.constData(), chars(10)},
                       {"CZYXM0", "收费员", chars(8)},
                       {"PLMC00", "票据类型", chars(15)},
                       {"DYRQ00", "打印日期", chars(10)}},
                      {QStringLiteral("JFJE00")}, QStringLiteral("#,##0.00"));
  };
  s.addControls = [](TfrmReportWindow& w, QBoxLayout* box) {
    addOperatorLabel(w, box, QStringLiteral("收费员"));
    addKindCombo(w, box);
  };
  s.addBelow = AddTotalsPanel;
  s.fillControls = [](TfrmReportWindow& w) {
    w.edSFY000->setObjectName(QStringLiteral("edCZY000"));
    w.DBGridEh1->setObjectName(QStringLiteral("DBGrid1"));
    officeHours(w);
    // The kinds of the receipts half of composeVoids; the payments half has no PLBH00 condition
    // and is narrowed only by the chosen name.
    fillKinds(w, QStringLiteral("3, 8"));
  };
  // Runs once the rows are in, since TotalsLine reads them from the model.
  s.afterRun = [](TfrmReportWindow& w) { Control<QLabel>(w, "StatusPanel0")->setText(TfrmZYSF_PJZFMX_BB::TotalsLine(w)); };
  s.print = [](TfrmReportWindow& w) {
    if (!w.BtnPrint->isEnabled()) return;
    // Reuses the line written after the last run, so the paper agrees with the listed rows even if
    // the kind combo was changed since.
    const QString totals = Control<QLabel>(w, "StatusPanel0")->text().trimmed();
    PrintIncomeList(w.DBGridEh1, w.TitleNamed(w.windowTitle()), voidsPeriod(w, QStringLiteral("日期")),
                    [totals](printing::TfrmMZSF_PreviewSFRBB& f) {
                      f.qrlbHJJE00_L = totals;
                      f.qrlbHJJE00_V.clear();
                      f.lblSFY = Session().OperatorName;
                    });
  };
  s.special = [](TfrmReportWindow& w) {
    if (!w.BtnTSDY->isEnabled()) return;
    printing::PrintGrid(w.DBGridEh1, w.TitleNamed(w.windowTitle()), voidsPeriod(w, QStringLiteral("统计时间")), w.Footer(),
                        QString(), QString(), QString());
  };
  return s;
}

// Sets no mode: a caller that wants 发票作废日报表 has to call SetMode on the returned window.
TfrmReportWindow* NewVoidedReceipts(Database& db) {
  auto* w = new TfrmReportWindow(db, VoidedReceiptsSpec());
  w->setObjectName(QStringLiteral("frmZYSF_PJZFMX_BB"));
  return w;
}

// ---- the void log ----------------------------------------------------------------------------------------------------

TFrmZYSF_PJZFCZCX::TFrmZYSF_PJZFCZCX(Database& db, QWidget* parent) : QWidget(parent), db_(db) {
  // Only builds and wires the widgets; the kinds are read at the first show. The database is kept
  // by reference and must outlive the window.
  setObjectName(QStringLiteral("FrmZYSF_PJZFCZCX"));
  setWindowTitle(QStringLiteral("票据作废操作日志查询"));
  auto* box = new QGridLayout;
  // Takes two neighbouring cells, the label at column and the field at column + 1, so pairs in one
  // row must start two columns apart.
  const auto labelled = [&](const QString& caption, QWidget* w, int row, int column) {
    auto* label = new QLabel(caption, this);
    label->setBuddy(w);
    box->addWidget(label, row, column);
    box->addWidget(w, row, column + 1);
  };
  edPJLXMC = new TExpandComboBox(this);
  edPJLXMC->setObjectName(QStringLiteral("edPJLXMC"));
  labelled(QStringLiteral("票据类型"), edPJLXMC, 0, 0);
  edtPJXH = new QLineEdit(this);
  edtPJXH->setObjectName(QStringLiteral("edtPJXH"));
  labelled(QStringLiteral("票据序号"), edtPJXH, 0, 2);
  edCZY000 = new TInputEditBDE(this);
  edCZY000->setObjectName(QStringLiteral("edCZY000"));
  edCZY000->QueryOption = report_framework::StaffLookupOver(QStringLiteral("VW_SF_YGBM00"), {"YGBH00", "员工编号", "0", "否"});
  labelled(QStringLiteral("操 作 员"), edCZY000, 0, 4);
  // The two dates count only while this box is ticked; BtnQueryClick ignores them otherwise.
  chk_czrq = new QCheckBox(QStringLiteral("操作日期"), this);
  chk_czrq->setObjectName(QStringLiteral("chk_czrq"));
  box->addWidget(chk_czrq, 1, 0);
  dtp_from = new QDateEdit(QDate::currentDate(), this);
  dtp_from->setObjectName(QStringLiteral("dtp_from"));
  dtp_from->setCalendarPopup(true);
  box->addWidget(dtp_from, 1, 1);
  dtp_end = new QDateEdit(QDate::currentDate(), this);
  dtp_end->setObjectName(QStringLiteral("dtp_end"));
  dtp_end->setCalendarPopup(true);
  labelled(QStringLiteral("至"), dtp_end, 1, 2);
  BtnQuery = report_framework::ReportButton(this, QStringLiteral("查询(&U)"), "BtnQuery");
  BtnExit = report_framework::ReportButton(this, QStringLiteral("退出(&X)"), "BtnExit");
  box->addWidget(BtnQuery, 1, 4);
  box->addWidget(BtnExit, 1, 5);
  Result = new GridModel(this);
  DBGrid1 = new TDBGridEh(this);
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  DBGrid1->setGridModel(Result);
  DBGrid1->verticalHeader()->hide();
  DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  QFont titles = DBGrid1->horizontalHeader()->font();
  titles.setFamily(QStringLiteral("宋体"));
  DBGrid1->horizontalHeader()->setFont(titles);
  auto* root = new QVBoxLayout(this);
  root->addLayout(box);
  root->addWidget(DBGrid1, 1);
  connect(BtnQuery, &QPushButton::clicked, this, &TFrmZYSF_PJZFCZCX::BtnQueryClick);
  connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
  // Closing the window deletes it together with its child widgets and the model. It must therefore
  // be created with new, and no pointer to it may be used after closing.
  setAttribute(Qt::WA_DeleteOnClose);
}

// Qt sends a show event each time a hidden window is shown again, and a second FormShow would wipe
// the user's choices. The flag is set before the call, so a show event arriving while FormShow
// still runs, say with its error message open, does not start it again.
void TFrmZYSF_PJZFCZCX::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shown_) return;
  shown_ = true;
  FormShow();
}

// Item and value are appended together, so after a failure halfway the lists still match, holding
// whatever was read until then. The window remains usable without any kinds.
void TFrmZYSF_PJZFCZCX::FormShow() {
  edPJLXMC->clear();
  QStringList values;
  try {
    QSqlQuery q = db_.select(QStringLiteral("select PLMC00, PLBH00 from VW_BM_PJLXB0 where PLBH00 in (3, 4, 6, 8, 10) order by PLMC00"));
    while (q.next()) {
      edPJLXMC->addItem(q.value(0).toString().trimmed());
      values << q.value(1).toString();
    }
    q.finish();
    db_.rollback();
  } catch (const DbError& e) {
    db_.rollback();
    ShowDbError(windowTitle(), QStringLiteral("读取票据类型失败!"), e.text());
  }
  edPJLXMC->setValues(values);
  // No blank item exists in this list, so having nothing selected is what stands for any kind: the
  // current text is then empty and adds no condition.
  edPJLXMC->setCurrentIndex(-1);
  chk_czrq->setChecked(false);
}

void TFrmZYSF_PJZFCZCX::BtnQueryClick() {
  // Log rows are recognised by XM0000, the name column, holding the mark 票据作废. The other
  // conditions are appended with and, which works because this one is always present.
  QString sql = QStringLiteral("select PJH000, PLBH00, PLMC00, PJXH00, CZY000, CZYXM0, DYRQ00, DYSJ00 from ZY_PJSYQK where XM0000 = :mark");
  Binds binds{{QStringLiteral(":mark"), QStringLiteral("票据作废")}};
  if (chk_czrq->isChecked()) {
    // Dates are compared as yyyyMMdd text, which sorts like the days themselves, and both ends are
    // included. A start after the end finds nothing.
    sql += QStringLiteral(" and DYRQ00 between :from and :to");
    binds.push_back({QStringLiteral(":from"), dtp_from->date().toString(QStringLiteral("yyyyMMdd"))});
    binds.push_back({QStringLiteral(":to"), dtp_end->date().toString(QStringLiteral("yyyyMMdd"))});
  }
  // The texts as typed: an empty one adds no condition.
  const std::pair<QString, QString> texts[] = {{QStringLiteral("CZYXM0"), edCZY000->text()},
                                               {QStringLiteral("PJXH00"), edtPJXH->text()},
                                               {QStringLiteral("PLMC00"), edPJLXMC->currentText()}};
  // The field name also serves as bind name, since arg replaces both places: CZYXM0 gives and
  // CZYXM0 = :CZYXM0. Field names come from the fixed table above, and what the user typed travels
  // only as a bound value. The match is exact, so part of a number or name finds nothing.
  for (const auto& [field, text] : texts) {
    if (text.isEmpty()) continue;
    sql += QStringLiteral(" and %1 = :%1").arg(field);
    binds.push_back({QLatin1Char(':') + field, text});
  }
  sql += QStringLiteral(" order by DYRQ00 desc, DYSJ00 desc");
  try {
    QSqlQuery q = db_.select(sql, binds);
    // The rows are copied out of the query before it is finished and the transaction ended. If
    // anything fails up to that point, the handler returns early and the grid keeps its previous
    // rows.
    GridRowSet rows = GridRowSet::FromQuery(q);
    q.finish();
    db_.rollback();
    Result->setRows(std::move(rows));
  } catch (const DbError& e) {
    db_.rollback();
    ShowDbError(windowTitle(), QStringLiteral("查询失败!"), e.text());
    return;
  }
  // Columns are set after each successful query, following the rows. PLBH00 and CZY000 are
  // selected but not shown.
  std::vector<GridColumnSpec> columns;
  const struct {
    const char *field, *caption;
    int width;
  } shown[] = {{"PJH000", "票据号", 73},     {"PJXH00", "票据序号", 100}, {"PLMC00", "票据类型", 134},
               {"CZYXM0", "操作员姓名", 91}, {"DYRQ00", "操作日期", 77}, {"DYSJ00", "操作时间", 73}};
  for (const auto& c : shown) {
    GridColumnSpec spec;
    spec.field = QString::fromLatin1(c.field);
    spec.caption = QString::fromUtf8(c.caption);
    spec.width = c.width;
    spec.alignment = Qt::AlignCenter;
    columns.push_back(spec);
  }
  Result->setColumns(columns);
}

}  // namespace his::income
