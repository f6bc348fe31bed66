/*
 * Runs the window that finds stays with daily bills and prints one summary for the chosen stay.
 * The search fields become a where clause, its rows fill the grid, and each reset of the grid's
 * model switches the print button. Printing starts from the current row and the chosen class; the
 * bill is built when the print run asks for output, so it uses the dates and class shown at that
 * moment. Defaults and the class list load once, on first showing.
 */
#include "daily_bills/class_summary_form.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "charges/list_grid.h"
#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"
#include "core/session/db_lookups.h"
#include "core/session/session_state.h"
#include "daily_bills/bill_detail_form.h"
#include "daily_bills/bill_text_service.h"
#include "daily_bills/bill_window_widgets.h"
#include "printing/layout_form.h"

namespace his::daily_bills {

namespace {

const QString kCaption = QStringLiteral("住院日清单特殊打印");
const QString kNoRows = QStringLiteral("系统查找不到满足条件的记录!");

// The field names must match the column names of SpecialSummaryStaysSql. ZYID00 has no column
// here, yet the print reads it from the row.
std::vector<GridColumnSpec> ResultColumns() {
  using charges::AmountColumn;
  using charges::ListColumn;
  return {ListColumn("ZYH000", "住院号", 90), ListColumn("MRN000", "病案号", 90), ListColumn("XM0000", "姓名", 70),
          ListColumn("XB0000", "性别", 40),   ListColumn("CSRQ00", "出生日期", 70), ListColumn("RZKSMC", "科室名称", 90),
          ListColumn("RYBQMC", "病区名称", 90), ListColumn("RYCWH0", "床号", 50), AmountColumn("HJJE00", "合计金额", 80)};
}

}  // namespace

TfrmZYSF_PrinttsRQD::TfrmZYSF_PrinttsRQD(QWidget* parent) : StaySearchWindow(parent) {
  setObjectName(QStringLiteral("frmZYSF_PrinttsRQD"));
  setWindowTitle(kCaption);
  // Closing deletes the object, so it has to be created with new and not used after close().
  setAttribute(Qt::WA_DeleteOnClose);
  auto* main = new QVBoxLayout(this);
  auto* box = new QGroupBox(QStringLiteral("查询住院日清单信息(&S)"), this);
  auto* g = new QGridLayout(box);
  // Fields are made before they are placed, because the list below takes their pointers as they
  // are at that moment.
  MakeSearchFields(box, true);
  PlaceSearchFields(g, 0,
                    {{QStringLiteral("住院号"), edZYH},
                     {QStringLiteral("姓    名"), edXM},
                     {QStringLiteral("病区"), edBQMC},
                     {QStringLiteral("床号"), edCWH},
                     {QStringLiteral("科室"), edKSMC},
                     {QStringLiteral("操作员"), edCZYXM},
                     {QStringLiteral("操作日期"), edFromCZRQ},
                     {QStringLiteral("至"), edEndCZRQ}});
  BtnQuery = NamedButton(box, QStringLiteral("查询(&U)"), "BtnQuery");
  BtnExit = NamedButton(box, QStringLiteral("退出(&X)"), "BtnExit");
  g->addWidget(BtnQuery, 0, 8);
  g->addWidget(BtnExit, 1, 8);
  main->addWidget(box);

  auto* options = new QHBoxLayout;
  ComboBox1 = new QComboBox(this);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  btnPrintZYRQD = NamedButton(this, QStringLiteral("汇总打印住院日清单(&V)"), "btnPrintZYRQD");
  options->addWidget(new QLabel(QStringLiteral("病人类别:"), this));
  options->addWidget(ComboBox1);
  options->addWidget(btnPrintZYRQD);
  options->addStretch();
  main->addLayout(options);
  main->addWidget(new QLabel(QStringLiteral("住院日清单查询结果列表:"), this));
  DBGrid2 = charges::NewListGrid(this, "DBGrid2", ResultColumns());
  main->addWidget(DBGrid2, 1);

  connect(BtnQuery, &QPushButton::clicked, this, [this] { BtnQueryClick(); });
  connect(BtnExit, &QPushButton::clicked, this, [this] { BtnExitClick(); });
  connect(btnPrintZYRQD, &QPushButton::clicked, this, [this] { btnPrintZYRQDClick(); });
  connect(DBGrid2->gridModel(), &QAbstractItemModel::modelReset, this, [this] { srcGetHZZYRQDDataChange(); });
  SearchFromToday();
  // No reset has happened since the connection was made, so the button's first state is set by
  // hand; with an empty grid it is disabled.
  srcGetHZZYRQDDataChange();
}

void TfrmZYSF_PrinttsRQD::showEvent(QShowEvent* e) {
  StaySearchWindow::showEvent(e);
  // Qt sends a show event on every showing, so the flag keeps a later one from resetting what the
  // user typed.
  if (shownOnce_) return;
  shownOnce_ = true;
  FormShow();
}

void TfrmZYSF_PrinttsRQD::FormShow() {
  SearchFromToday();
  ApplySessionLookupDefaults(this);
  ComboBox1->clear();
  // A failed read is reported and leaves the class box empty; the search does not depend on it.
  try {
    ComboBox1->addItems(PatientClassNames(HisDb()));
  } catch (const DbError& e) {
    ShowDbError(kCaption, QStringLiteral("读取病人类别失败"), e.text());
  }
  if (ComboBox1->count() > 0) ComboBox1->setCurrentIndex(0);
  edZYH->setFocus();
}

void TfrmZYSF_PrinttsRQD::BuildWhereClause() {
  WhereSql = BuildSpecialSummaryWhere(ReadSearch(kCaption));
}

void TfrmZYSF_PrinttsRQD::RunQuery() {
  BuildWhereClause();
  // Old rows go first, so a failing query cannot leave stays on view that do not belong to
  // WhereSql.
  charges::ClearListRows(DBGrid2);
  try {
    const BillListingSql s = SpecialSummaryStaysSql(WhereSql);
    charges::SetListRows(DBGrid2, charges::SelectGridRows(HisDb(), s.sql, s.binds, {{QStringLiteral("HJJE00"), GridValueType::Money}}));
  } catch (const DbError& e) {
    ShowDbError(kCaption, QStringLiteral("查询日清单失败"), e.text());
  }
  if (RowCount() == 0) {
    ShowCaptionedBox(QStringLiteral("系统提示"), kNoRows, BoxPlain);
    edZYH->setFocus();
  }
}

int TfrmZYSF_PrinttsRQD::RowCount() const { return charges::ListRowCount(DBGrid2); }

void TfrmZYSF_PrinttsRQD::srcGetHZZYRQDDataChange() { btnPrintZYRQD->setEnabled(RowCount() > 0); }

// The settings are read on each call and nothing is kept; a print calls this once for the printer
// choice and again for the bill.
SpecialSummaryOutput TfrmZYSF_PrinttsRQD::Output() const {
  SpecialSummarySwitches s;
  s.family = Params().ParamRQDZZ0_SETUP0.trimmed();
  s.atTwoColumnSite =
      BalanceVariantApplies(Session().HospitalId, {}, StoreParam(QStringLiteral("ZY_RQDTSDYDL2YYID"), QString()), {});
  s.separateHospital = Params().ParamRQDZZ0_FQYY;
  // With no stored value the template counts as N, which for family FYQD outside the two-column
  // site means the coded layout.
  s.summaryTemplate = StoreParam(QStringLiteral("ZY_HZQDSFDL"), QStringLiteral("N"));
  return ChooseSpecialSummaryOutput(s);
}

SpecialSummaryRequest TfrmZYSF_PrinttsRQD::request(qint64 stayId, const PatientClass& cls) const {
  SpecialSummaryRequest r;
  r.stayId = stayId;
  // The dates come from the fields at print time, not from WhereSql.
  r.from = edFromCZRQ->date();
  r.to = edEndCZRQ->date();
  r.patientClass = cls;
  r.settings = SessionBillPrintSettings();
  r.reductionShown = Params().ParamZYRDSFXSJMJE.trimmed() == QLatin1String("Y");
  r.alwaysSelfPaid =
      BalanceVariantApplies(Session().HospitalId, {}, StoreParam(QStringLiteral("ZY_RQDTSDYZFJEYYID"), QString()), {});
  r.todayText = Session().TodayText;
  return r;
}

FilledBill TfrmZYSF_PrinttsRQD::SpecialSummaryBill() {
  const qint64 stay = charges::ListValue(DBGrid2, QStringLiteral("ZYID00")).toLongLong();
  const std::optional<PatientClass> cls = FindPatientClass(HisDb(), ComboBox1->currentText());
  // No form together with a message tells the button handler to show the text and print nothing.
  if (!cls) return {nullptr, {}, PatientClassMissingText(ComboBox1->currentText())};
  return FillSpecialSummary(HisDb(), request(stay, *cls), Output());
}

void TfrmZYSF_PrinttsRQD::btnPrintZYRQDClick() {
  if (RowCount() == 0) return;
  const qint64 stay = charges::ListValue(DBGrid2, QStringLiteral("ZYID00")).toLongLong();
  const BillPrintSettings settings = SessionBillPrintSettings();
  BillPrintRun run = BillPrinterRun(settings);
  // The stay id is captured by value, so the check concerns the row that was current when the
  // button was pressed.
  run.restriction = [stay] { return GetDBZRestriction(HisDb(), stay, 0, 1); };
  run.showMessage = [](const QString& text) { ShowMessageBox(text, BoxPlain); };
  // The bill printer is used only when the setting and the chosen layout both allow it.
  run.useBillPrinter = settings.billPrinterFirst && SpecialSummaryUsesBillPrinter(Output());
  // A class without its row says so instead of printing an empty list.
  run.output = [this](bool direct) {
    FilledBill bill = SpecialSummaryBill();
    if (!bill.form && !bill.message.isEmpty()) {
      ShowMessageBox(bill.message, BoxPlain);
      return;
    }
    // The bill owns its form through a unique pointer, so it is moved and must not be used
    // afterwards.
    OutputBill(std::move(bill), direct);
  };
  RunBillPrintSaying(run, kCaption);
}

}  // namespace his::daily_bills
