/*
 * Builds the window that lists inpatients' deposit balances over a period, in four views chosen in
 * the box edTJLB00. The two patient views and the cashier view are computed by the SQL put
 * together in stayRows and cashierRows, while the day view runs a stored procedure and reads its
 * batch from BM_GHKSTJ. For each run prepareRun picks the way of running and the row function from
 * the view, and adjustColumns shows the columns belonging to it. Changing the view starts a run at
 * once, so the box and the grid go together. A double click on a patient's row opens his ledger if
 * the operator holds the right for it.
 */
#include "reports/income/deposit_balance_report.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>

#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "printing/grid_report.h"
#include "printing/print_grid_form.h"
#include "core/rights/rights.h"
#include "reports/income/deposit_figures.h"
#include "reports/income/deposit_ledger.h"
#include "reports/income/list_print.h"

namespace his::income {

using report_framework::Control;
using report_framework::ProcInput;
using report_framework::ReportSpec;
using report_framework::TfrmReportWindow;

namespace {

// The numbers are the positions of the entries in edTJLB00, so a new view needs its entry at the
// same position and a wider limit in view().
enum View { ByPatient = 0, ByDay = 1, WithMovement = 2, ByCashier = 3 };

View view(const TfrmReportWindow& w) {
  auto* box = Control<TExpandComboBox>(w, "edTJLB00");
  // A box without a selection has index -1, which the clamp turns into 0; a box that does not
  // exist gives 0 as well. Both end in the view by patient.
  return View(box ? std::clamp(box->currentIndex(), 0, 3) : 0);
}

// The box is editable, so this is whatever was typed, not necessarily the name of a ward in the
// list.
QString wardText(const TfrmReportWindow& w) { return Control<QComboBox>(w, "edBQMC00")->currentText(); }

// These names are the column aliases in stayRows. The same list decides which fields are read as
// money, which are summed into the total row and which get the amount format, so a new figure has
// to be added to the select and here.
const QStringList kFigures = {QStringLiteral("SQJS00"), QStringLiteral("BQSR00"), QStringLiteral("YJJSR0"),
                              QStringLiteral("YJJTC0"), QStringLiteral("BQTC00"), QStringLiteral("BQJC00")};

// Views 0 and 2: a row a patient (his latest stay) whose balances are not
// all 0; with the total row first where the footer row is not used.
GridRowSet stayRows(const TfrmReportWindow& w, Database& db) {
  const report_framework::ReportPeriod p = w.period();
  // One bind list is passed through all the helpers, each adding the values its own piece of SQL
  // refers to. It must stay together with the statement until the select is run.
  Binds binds;
  const DepositSums s = DepositFigureSums(DepositInstant(p.fromDate, p.fromTime), DepositInstant(p.toDate, p.toTime), binds, QStringLiteral("dp"));
  const QString branch = BookedBranch(w.as_YYID00(), binds, QStringLiteral("dp"));
  // All six sums go in with a single arg call, so a percent sign inside one of the expressions
  // cannot be mistaken for a placeholder. The where clause is added only if BookedBranch returned
  // a condition.
  const QString figures = QStringLiteral("select P.BRID00, %1 SQJS00, %2 BQSR00, %3 YJJSR0, %4 YJJTC0, %5 BQTC00, %6 BQJC00")
                              .arg(s.opening, s.received, s.collected, s.refunded, s.takenBack, s.closing) +
                          DepositRows(!branch.isEmpty()) + (branch.isEmpty() ? QString() : QStringLiteral(" where ") + branch) +
                          QStringLiteral(" group by P.BRID00");
  // Each patient's figures first, then his latest stay (as VW_ZY_ZYID00
  // gives it) looked up by his number: the server plans the sums alone.
  QString sql = QStringLiteral("select F.BRID00, W.BMMC00, W.BH0000, S.ZYH000, S.XM0000, S.RYCWH0, F.SQJS00, F.BQSR00,"
                               " F.YJJSR0, F.YJJTC0, F.BQTC00, F.BQJC00 from (") +
                figures +
                QStringLiteral(") F join ZY_BRXXB0 S on S.ZYID00 = (select max(T.ZYID00) from ZY_BRXXB0 T where T.BRID00 = F.BRID00)"
                               " left join BM_BMBM00 W on W.BMBH00 = S.DQBQ00"
                               " where (F.BQJC00 <> 0 or F.SQJS00 <> 0 or F.BQSR00 <> 0 or F.BQTC00 <> 0)");
  // The movement view also asks for something to have happened in the period. A patient who opens
  // with 500 and closes with 500 without any payment is listed in view 0 but not in view 2.
  const bool movement = view(w) == WithMovement;
  if (movement) sql += QStringLiteral(" and (F.BQSR00 <> 0 or F.YJJSR0 <> 0 or F.YJJTC0 <> 0 or F.BQTC00 <> 0)");
  // The ward's name begins with the text as typed.
  if (!wardText(w).trimmed().isEmpty()) {
    // The ward is joined from the left, so patients without one have a null name here. They are
    // listed while the text is blank and drop out as soon as a ward is typed, because null matches
    // no pattern.
    sql += QStringLiteral(" and W.BMMC00 like :ward");
    binds.emplace_back(QStringLiteral(":ward"), wardText(w) + QLatin1Char('%'));
  }
  sql += QStringLiteral(" order by case when W.BH0000 is null then 1 else 0 end, W.BH0000, S.ZYH000");
  QSqlQuery q = db.select(sql, binds);
  QHash<QString, GridValueType> types;
  for (const QString& f : kFigures) types.insert(f, GridValueType::Money);
  types.insert(QStringLiteral("BRID00"), GridValueType::Integer);
  GridRowSet rows = GridRowSet::FromQuery(q, types);
  q.finish();
  db.rollback();
  // With the parameter at "N" the view by patient gets its totals from the grid's footer and the
  // rows go back as they are. adjustColumns tests the same condition for footerRow; if the two
  // differed, the totals would appear twice or not at all.
  if (!movement && Params().ParamYJJYEMXBTITLE.trimmed() == QLatin1String("N")) return rows;
  // The total row: the count of the patients and the sums of their figures.
  QStringList names;
  std::vector<GridValueType> kinds;
  for (int f = 0; f < rows.fieldCount(); ++f) {
    names << rows.field(f).name;
    kinds.push_back(rows.field(f).type);
  }
  std::vector<QStringList> texts;
  QStringList total;
  // Texts are put under the fields the grid shows: for 12 patients the row reads "合计", "12", "人".
  // The patient number "0" marks the row as the total, and doubleClick relies on it to leave the
  // row alone.
  for (const QString& name : names) {
    if (name == QLatin1String("BRID00")) total << QStringLiteral("0");
    else if (name == QLatin1String("BH0000")) total << QStringLiteral("-0");
    else if (name == QLatin1String("BMMC00")) total << QStringLiteral("合计");
    else if (name == QLatin1String("ZYH000")) total << QString::number(rows.rowCount());
    else if (name == QLatin1String("XM0000")) total << QStringLiteral("人");
    else if (kFigures.contains(name)) {
      Money sum;
      const int f = rows.fieldIndex(name);
      // A null figure counts as zero, so one patient without an amount does not spoil the sum.
      for (int r = 0; r < rows.rowCount(); ++r) sum += rows.money(r, f).value_or(Money());
      total << sum.toString();
    } else {
      total << QString();
    }
  }
  // The total goes in before the patients, which makes it the first row. It is there even when
  // nobody was found, with a count of 0 and zero sums.
  texts.push_back(total);
  for (int r = 0; r < rows.rowCount(); ++r) {
    QStringList row;
    for (int f = 0; f < rows.fieldCount(); ++f) row << (rows.isNull(r, f) ? QString() : rows.text(r, f));
    texts.push_back(row);
  }
  return GridRowSet::FromTexts(names, kinds, texts);
}

// View 3: the period's collections by the cashier who took them.
GridRowSet cashierRows(const TfrmReportWindow& w, Database& db) {
  const report_framework::ReportPeriod p = w.period();
  // The period is bound twice. The days limit P.JFRQ00 roughly and the instants then cut to the
  // time: with a start at 08:00 the day bound lets in the whole first day, and the instant removes
  // what was paid before 08:00.
  Binds binds{{QStringLiteral(":fromDay"), p.fromDate.toString(QStringLiteral("yyyyMMdd"))},
              {QStringLiteral(":toDay"), p.toDate.toString(QStringLiteral("yyyyMMdd"))},
              {QStringLiteral(":from"), DepositInstant(p.fromDate, p.fromTime)},
              {QStringLiteral(":to"), DepositInstant(p.toDate, p.toTime)}};
  // The coalesce on PJXH00 keeps payments that have no such number: null compared with "not like"
  // is not true, and those rows would be lost without it.
  QString sql = QStringLiteral("select P.CZYXM0, sum(P.JFJE00) HJJE00") + DepositRows() +
                QStringLiteral(" where P.JFRQ00 >= :fromDay and P.JFRQ00 <= :toDay and ") + PaidAt() +
                QStringLiteral(" >= :from and ") + PaidAt() +
                QStringLiteral(" <= :to and R.PLBH00 in (4, 8) and P.ZFFS00 in (1, 2, 8)"
                               " and coalesce(R.PJXH00, '') not like '-%' and P.JZDH00 <> 1");
  const QString branch = BookedBranch(w.as_YYID00(), binds, QStringLiteral("dp"));
  if (!branch.isEmpty()) sql += QStringLiteral(" and ") + branch;
  // This view has no patient ward: the text matches the booked department.
  if (!wardText(w).trimmed().isEmpty()) {
    sql += QStringLiteral(" and K.BMMC00 like :ward");
    binds.emplace_back(QStringLiteral(":ward"), wardText(w) + QLatin1Char('%'));
  }
  sql += QStringLiteral(" group by P.CZYXM0 order by P.CZYXM0");
  QSqlQuery q = db.select(sql, binds);
  GridRowSet rows = GridRowSet::FromQuery(q, {{QStringLiteral("HJJE00"), GridValueType::Money}});
  q.finish();
  db.rollback();
  return rows;
}

// The columns of each view, in pixels, with their footers.
std::vector<ListedColumn> columnsOf(View v, bool footerRow) {
  // Only the patient views depend on footerRow; the day and cashier views below have fixed
  // footers. Without the footer row the totals come from the extra row made in stayRows.
  const GridFooter sum = footerRow ? GridFooter::Sum : GridFooter::None;
  switch (v) {
    case ByDay:
      // The opening and closing balances have no sum, because adding balances day after day would
      // count the same money again. The period's receipts and returns are summed.
      return {{"GHRQ00", "日期", 91, GridFooter::None, ""},
              {"GHKS09", "上期结存", 102, GridFooter::None, ""},
              {"GHKS03", "本期收入|小计", 97, GridFooter::Sum, ""},
              {"GHKS04", "本期收入|收预交金", 91, GridFooter::None, ""},
              {"GHKS05", "本期收入|退预交金", 97, GridFooter::None, ""},
              {"GHKS06", "本期退回", 90, GridFooter::Sum, ""},
              {"GHKS10", "本期结存", 106, GridFooter::None, ""}};
    case ByCashier:
      return {{"CZYXM0", "缴款人", 210, GridFooter::StaticText, "合  计"}, {"HJJE00", "合计金额", 269, GridFooter::Sum, ""}};
    // Both patient views leave the switch and share the column list below it.
    case ByPatient:
    case WithMovement:
      break;
  }
  return {{"BMMC00", "病区名称", 95, footerRow ? GridFooter::StaticText : GridFooter::None, "合计:"},
          {"ZYH000", "住院号", 80, footerRow ? GridFooter::Count : GridFooter::None, ""},
          {"XM0000", "姓名", 75, footerRow ? GridFooter::StaticText : GridFooter::None, "人"},
          {"RYCWH0", "床位号", 65, GridFooter::None, ""},
          {"SQJS00", "上期结存", 100, sum, ""},
          {"BQSR00", "本期收入|小计", 100, sum, ""},
          {"YJJSR0", "本期收入|收预交金", 101, sum, ""},
          {"YJJTC0", "本期收入|退预交金", 95, sum, ""},
          {"BQTC00", "本期退回", 85, sum, ""},
          {"BQJC00", "本期结存", 89, sum, ""}};
}

QString titleOf(const TfrmReportWindow& w) {
  // Reads the box directly instead of a stored text, since changing the box starts a new run.
  const QString kind = Control<TExpandComboBox>(w, "edTJLB00")->currentText().trimmed();
  return Session().HospitalShortName +
         (view(w) == ByCashier ? QStringLiteral("(全部)预交金明细") : QStringLiteral("住院预交金余额明细报表")) + kind;
}

QString subtitle(const TfrmReportWindow& w) {
  const report_framework::ReportPeriod p = w.period();
  return QStringLiteral("统计日期:") + p.fromDate.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char(' ') +
         p.fromTime.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("至") + p.toDate.toString(QStringLiteral("yyyyMMdd")) +
         QLatin1Char(' ') + p.toTime.toString(QStringLiteral("HH:mm:ss"));
}

}  // namespace

// The procedure, its select, the scratch table and the inputs serve the view by day. The run kind
// set here is only a start value, as prepareRun sets it again from the view chosen.
ReportSpec DepositBalanceSpec() {
  ReportSpec s;
  s.caption = QStringLiteral("住院预交金余额明细报表");
  s.failureCaption = QStringLiteral("住院预交金余额明细报表统计失败!");
  s.period = report_framework::PeriodDefault::P1;
  s.periodLabel = QStringLiteral("开始时间");
  s.branch = true;
  s.printCaption = QStringLiteral("打印列表(&P)");
  s.hasSpecial = true;
  s.run = report_framework::RunKind::R2;
  s.procedure = QStringLiteral("SP_ZY_YJJYE0_RQ0000");
  s.select = QStringLiteral(" select ID0000,GHRQ00,GHKS01,GHKS02 ,GHKS03 ,GHKS04 ,GHKS05 ,GHKS06 ,GHKS07 ,GHKS08 ,GHKS09 ,GHKS10"
                            " from BM_GHKSTJ where id0000=:lvID0000 order by GHRQ00 ");
  s.scratchTables = {QStringLiteral("BM_GHKSTJ")};
  s.captions.floatFormat = QStringLiteral("#,###.00");
  s.addControls = [](TfrmReportWindow& w, QBoxLayout* box) {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("病区名称"), w.GroupBox1));
    auto* ward = new QComboBox(w.GroupBox1);
    ward->setObjectName(QStringLiteral("edBQMC00"));
    ward->setEditable(true);
    ward->setMinimumWidth(120);
    row->addWidget(ward);
    row->addWidget(new QLabel(QStringLiteral("统计类别"), w.GroupBox1));
    auto* kind = new TExpandComboBox(w.GroupBox1);
    kind->setObjectName(QStringLiteral("edTJLB00"));
    // The order of these entries must follow the View enum, because view() turns the position into
    // the view and does not look at the values.
    kind->addItems({QStringLiteral("按病人显示"), QStringLiteral("按日期显示"), QStringLiteral("本期预交金结算明细"),
                    QStringLiteral("按收费员显示")});
    kind->setValues({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    // Chosen before fillControls connects the change signal, so setting this default does not
    // start a run.
    kind->setCurrentIndex(0);
    row->addWidget(kind);
    box->addLayout(row);
  };
  s.fillControls = [](TfrmReportWindow& w) {
    auto* ward = Control<QComboBox>(w, "edBQMC00");
    ward->clear();
    // The coalesce keeps wards whose CZBZ00 is null; a bare comparison with '2' would silently
    // leave them out.
    QSqlQuery q = w.db().select(QStringLiteral("select BMMC00 from VW_ZY_BQMC00 where BMXZ00 = '9' and coalesce(CZBZ00, '0') <> '2'"
                                               " order by BH0000"));
    while (q.next()) ward->addItem(q.value(0).toString().trimmed());
    q.finish();
    w.db().rollback();
    // Adding entries to an empty box selects the first one. Taking the selection and the text away
    // again lets the window open without a ward filter.
    ward->setCurrentIndex(-1);
    ward->setEditText(QString());
    // Every run counts every branch.
    w.edYYJC00->setCurrentIndex(0);
    w.edYYJC00->setEnabled(false);
    // Another view runs at once.
    QObject::connect(Control<TExpandComboBox>(w, "edTJLB00"), &QComboBox::currentIndexChanged, &w, [&w] { w.BtnQueryClick(); });
  };
  s.prepareRun = [](const TfrmReportWindow& w, ReportSpec& spec) {
    // Only the view by day goes through the procedure. The row function is set for that view as
    // well, where it names stayRows.
    spec.run = view(w) == ByDay ? report_framework::RunKind::R1 : report_framework::RunKind::R2;
    spec.computeRows = view(w) == ByCashier ? cashierRows : stayRows;
  };
  s.inputs = [](const TfrmReportWindow& w) {
    // A blank ward is sent to the procedure as "0", whereas the SQL views simply leave the ward
    // condition out.
    const QString ward = wardText(w).trimmed();
    return std::vector<ProcInput>{{QStringLiteral("AS_BQMC00"), ward.isEmpty() ? QStringLiteral("0") : ward}};
  };
  s.adjustColumns = [](const TfrmReportWindow& w, Database&, qint64, std::vector<GridColumnSpec>& columns) {
    const View v = view(w);
    const bool footerRow = v == ByPatient && Params().ParamYJJYEMXBTITLE.trimmed() == QLatin1String("N");
    // The figures of the view by day have other field names, so they are added to the money
    // columns; one list can then serve all views.
    QStringList money = kFigures;
    money << QStringLiteral("GHKS03") << QStringLiteral("GHKS04") << QStringLiteral("GHKS05") << QStringLiteral("GHKS06")
          << QStringLiteral("GHKS09") << QStringLiteral("GHKS10");
    ShowListedColumns(columns, columnsOf(v, footerRow), money);
  };
  s.afterRun = [](TfrmReportWindow& w) {
    // The cashiers' view prints on the grid printer only.
    if (view(w) == ByCashier) w.BtnPrint->setEnabled(false);
  };
  // A patient's row opens his ledger, for an operator who may open it.
  s.doubleClick = [](TfrmReportWindow& w) {
    // The day and cashier views have no patient behind a row, and an empty grid has no current
    // row, so these cases end before any field is read.
    if (view(w) == ByDay || view(w) == ByCashier || w.Result->shownRowCount() == 0) return;
    if (w.CurrentValue(QStringLiteral("BRID00")).trimmed() == QLatin1String("0")) return;  // the total row
    const QString zyh = w.CurrentValue(QStringLiteral("ZYH000"));
    if (zyh.trimmed().isEmpty()) return;
    // The right starts as refused and becomes true only through a successful check. Both paths end
    // the transaction with a rollback, and a database error is shown and stops the call, so the
    // ledger never opens on an unanswered question.
    bool allowed = false;
    try {
      allowed = HoldsCommand(w.db(), QStringLiteral("Action_BB_YJJMXZ"));
      w.db().rollback();
    } catch (const DbError& e) {
      w.db().rollback();
      ShowDbError(w.windowTitle(), QStringLiteral("读取权限失败!"), e.text());
      return;
    }
    if (!allowed) return;
    auto* ledger = NewDepositLedger(w.db());
    // The ledger is placed beside this window first and then run for the hospital number taken
    // from the row.
    report_framework::ShowBeside(&w, ledger);
    RunDepositLedger(*ledger, zyh);
  };
  s.titleOf = titleOf;
  s.gridSubtitle = subtitle;
  s.print = [](TfrmReportWindow& w) {
    // The view is tested again besides the button, so this list is not printed for the cashiers
    // even if the button should be enabled.
    if (!w.BtnPrint->isEnabled() || view(w) == ByCashier) return;
    // No period line and no maker on this list.
    PrintIncomeList(w.DBGridEh1, titleOf(w), QString(), [](printing::TfrmMZSF_PreviewSFRBB& f) { f.lblSFY.clear(); });
  };
  s.special = [](TfrmReportWindow& w) {
    // Unlike the list print, this one serves all four views and carries the period line and the
    // window's footer.
    if (!w.BtnTSDY->isEnabled()) return;
    printing::PrintGrid(w.DBGridEh1, titleOf(w), subtitle(w), w.Footer(), QString(), QString(), QString());
  };
  return s;
}

TfrmReportWindow* NewDepositBalanceReport(Database& db) {
  auto* w = new TfrmReportWindow(db, DepositBalanceSpec());
  w->setObjectName(QStringLiteral("frmZYSF_ZYYJJYEMX_RBB000"));
  return w;
}

}  // namespace his::income
