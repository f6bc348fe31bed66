/*
 * Finds charge documents by the search box and prints the chosen one's slips again. The fields are
 * read by the base window, turned into a bound condition by the service, and the rows found fill
 * the grid. The grid is the only state that printing reads: its current row gives the patient and
 * document numbers, and its row count decides whether the print button is enabled.
 */
#include "daily_bills/slip_reprint_form.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "charges/list_grid.h"
#include "core/devices/print_routines.h"
#include "core/messages/messages.h"
#include "core/session/data_module.h"
#include "core/session/db_lookups.h"
#include "core/session/session_state.h"
#include "daily_bills/bill_window_widgets.h"

namespace his::daily_bills {

namespace {

// Also the title of the database error box and of a fault while the ward's bed prefix loads.
const QString kCaption = QStringLiteral("补打记帐单");

// Only the visible columns. BRID00 comes with the query but isn't shown, and BtnPrintOneZYRQDClick
// still needs it, so it must stay in the select.
std::vector<GridColumnSpec> DocumentColumns() {
  using charges::ListColumn;
  return {ListColumn("DJH000", "单据号", 80),   ListColumn("ZYH000", "住院号", 90),   ListColumn("MRN000", "病案号", 90),
          ListColumn("XM0000", "姓名", 70),     ListColumn("XB0000", "性别", 40),     ListColumn("CSRQ00", "出生日期", 70),
          ListColumn("RZKSMC", "科室名称", 90), ListColumn("RYBQMC", "病区名称", 90), ListColumn("RYCWH0", "床号", 50)};
}

}  // namespace

TfrmZYSF_PrintJZD::TfrmZYSF_PrintJZD(QWidget* parent) : StaySearchWindow(parent) {
  setObjectName(QStringLiteral("frmZYSF_PrintJZD"));
  setWindowTitle(kCaption);
  // The window frees itself once closed, so no one may keep a pointer to it past BtnExitClick.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* main = new QVBoxLayout(this);
  auto* box = new QGroupBox(QStringLiteral("查询信息(&S)"), this);
  auto* g = new QGridLayout(box);
  // Without an operator field edCZYXM stays null, and ReadSearch then leaves the operator name
  // empty.
  MakeSearchFields(box, false);
  // Seven fields at four to a row fill rows 0 and 1 of columns 0 to 7, which is why the buttons
  // start at column 8.
  PlaceSearchFields(g, 0,
                    {{QStringLiteral("住院号"), edZYH},
                     {QStringLiteral("姓名"), edXM},
                     {QStringLiteral("病区"), edBQMC},
                     {QStringLiteral("床号"), edCWH},
                     {QStringLiteral("科室"), edKSMC},
                     {QStringLiteral("操作日期"), edFromCZRQ},
                     {QStringLiteral("至"), edEndCZRQ}});
  BtnQuery = NamedButton(box, QStringLiteral("查询(&U)"), "BtnQuery");
  BtnPrintOneZYRQD = NamedButton(box, QStringLiteral("打印记帐单(&P)"), "BtnPrintOneZYRQD");
  BtnExit = NamedButton(box, QStringLiteral("退出(&X)"), "BtnExit");
  g->addWidget(BtnQuery, 0, 8);
  g->addWidget(BtnPrintOneZYRQD, 1, 8);
  g->addWidget(BtnExit, 1, 9);
  main->addWidget(box);
  main->addWidget(new QLabel(QStringLiteral("住院记账单查询结果列表:"), this));
  DBGrid2 = charges::NewListGrid(this, "DBGrid2", DocumentColumns());
  main->addWidget(DBGrid2, 1);
  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  main->addWidget(StatusBar1);

  connect(BtnQuery, &QPushButton::clicked, this, [this] { BtnQueryClick(); });
  connect(BtnExit, &QPushButton::clicked, this, [this] { BtnExitClick(); });
  connect(BtnPrintOneZYRQD, &QPushButton::clicked, this, [this] { BtnPrintOneZYRQDClick(); });
  connect(DBGrid2->gridModel(), &QAbstractItemModel::modelReset, this, [this] { srcGetHZZYRQDDataChange(); });
  SearchFromToday();
  // No model reset has reached the handler yet, so this first call disables the print button over
  // the empty grid.
  srcGetHZZYRQDDataChange();
}

void TfrmZYSF_PrintJZD::showEvent(QShowEvent* e) {
  StaySearchWindow::showEvent(e);
  // Show events come again, for instance after the window was minimised; without the guard the
  // typed period would jump back to today.
  if (shownOnce_) return;
  shownOnce_ = true;
  FormShow();
}

void TfrmZYSF_PrintJZD::FormShow() {
  SearchFromToday();
  ApplySessionLookupDefaults(this);
  edZYH->setFocus();
}

void TfrmZYSF_PrintJZD::BuildWhereClause() {
  WhereSql = BuildChargeDocumentWhere(ReadSearch(kCaption));
}

void TfrmZYSF_PrintJZD::QueryDocuments() {
  BuildWhereClause();
  // The old rows go before the query runs, so a failed query leaves an empty list and not
  // documents of an earlier search that could still be printed.
  charges::ClearListRows(DBGrid2);
  try {
    const BillListingSql s = ChargeDocumentsSql(WhereSql);
    charges::SetListRows(DBGrid2, charges::SelectGridRows(HisDb(), s.sql, s.binds, {}));
  } catch (const DbError& e) {
    ShowDbError(kCaption, QStringLiteral("查询记帐单失败"), e.text());
  }
  StatusBar1->showMessage(QStringLiteral("共 %1 张记帐单").arg(RowCount()));
  if (RowCount() == 0) {
    ShowCaptionedBox(QStringLiteral("系统提示"), QStringLiteral("系统查找不到满足条件的记录!"), BoxPlain);
    edZYH->setFocus();
  }
}

int TfrmZYSF_PrintJZD::RowCount() const { return charges::ListRowCount(DBGrid2); }

void TfrmZYSF_PrintJZD::srcGetHZZYRQDDataChange() { BtnPrintOneZYRQD->setEnabled(RowCount() > 0); }

void TfrmZYSF_PrintJZD::BtnPrintOneZYRQDClick() {
  // Without a row there would be no patient or document number to read.
  if (RowCount() == 0) return;
  const qint64 patient = charges::ListValue(DBGrid2, QStringLiteral("BRID00")).toLongLong();
  const qint64 document = charges::ListValue(DBGrid2, QStringLiteral("DJH000")).toLongLong();
  PrintJZDSlips(PatientId{patient}, ChargeDocumentNo{document});
}

}  // namespace his::daily_bills
