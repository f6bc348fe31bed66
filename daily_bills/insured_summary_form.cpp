/*
 * Runs the window that finds a stay, lists its bills, prints its summary and exports its charges.
 * Leaving edZYH loads the admissions into ECB_RYRQ, and the entry chosen there supplies the stay
 * for the query, the bills and the export. A query that finds rows enables the print buttons.
 * Printing a single invoice item goes through popMenu, whose handler switches PrintMode for one
 * pass through the ordinary print path. Database errors in the query, lookup and export handlers
 * end in a message box.
 */
#include "daily_bills/insured_summary_form.h"

#include <QAction>
#include <algorithm>
#include <QCursor>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "charges/list_grid.h"
#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "daily_bills/bill_detail_form.h"
#include "daily_bills/bill_text_service.h"
#include "daily_bills/bill_window_widgets.h"
#include "daily_bills/summary_query_service.h"

namespace his::daily_bills {

namespace {

const QString kCaption = QStringLiteral("住院日清单汇总");
}  // namespace

TfrmZYSF_PrintYbbrQD::TfrmZYSF_PrintYbbrQD(QWidget* parent) : TfrmOperateModel(parent) {
  setObjectName(QStringLiteral("frmZYSF_PrintYbbrQD"));
  setWindowTitle(kCaption);
  // Qt deletes the window once it closes, so it must be created on the heap and no pointer to it
  // may be used afterwards.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* main = new QVBoxLayout(this);
  auto* box = new QGroupBox(QStringLiteral("查询住院清单信息(&S)"), this);
  auto* g = new QGridLayout(box);
  edZYH = NamedEdit(box, "edZYH");
  ECB_RYRQ = new TExpandComboBox(box);
  ECB_RYRQ->setObjectName(QStringLiteral("ECB_RYRQ"));
  g->addWidget(new QLabel(QStringLiteral("住院号"), box), 0, 0);
  g->addWidget(edZYH, 0, 1);
  g->addWidget(new QLabel(QStringLiteral("入院日期："), box), 0, 2);
  g->addWidget(ECB_RYRQ, 0, 3);
  BtnQuery = NamedButton(box, QStringLiteral("查询(&U)"), "BtnQuery");
  BtnExit = NamedButton(box, QStringLiteral("退出(&X)"), "BtnExit");
  btnPrintZYRQD = NamedButton(box, QStringLiteral("打印汇总单(&M)"), "btnPrintZYRQD");
  btnPrintPart = NamedButton(box, QStringLiteral("打印单项单(&N)"), "btnPrintPart");
  BitBtn1 = NamedButton(box, QStringLiteral("传出费用清单(&C)"), "BitBtn1");
  // Columns 0 to 3 hold the two labels and their fields, so the five buttons take 4 to 8 in list
  // order.
  int col = 4;
  for (QPushButton* b : {BtnQuery, btnPrintZYRQD, btnPrintPart, BitBtn1, BtnExit}) g->addWidget(b, 0, col++);
  main->addWidget(box);
  main->addWidget(new QLabel(QStringLiteral("住院日清单查询结果列表:"), this));
  using charges::AmountColumn;
  using charges::ListColumn;
  // ZYID00 has no column here, yet the print handlers read it from the row; the listing query must
  // go on returning it.
  DBGrid2 = charges::NewListGrid(
      this, "DBGrid2",
      {ListColumn("QDH000", "清单号", 70), ListColumn("ZYH000", "住院号", 90), ListColumn("MRN000", "病案号", 90),
       ListColumn("XM0000", "姓名", 70), ListColumn("XB0000", "性别", 40), ListColumn("CSRQ00", "出生日期", 70),
       ListColumn("RZKSMC", "科室名称", 90), ListColumn("RYBQMC", "病区名称", 90), ListColumn("RYCWH0", "床号", 50),
       AmountColumn("HJJE00", "合计金额", 80)});
  main->addWidget(DBGrid2, 1);
  popMenu = new QMenu(this);
  popMenu->setObjectName(QStringLiteral("popMenu"));
  // Nothing disables these again after a query has enabled them, so the print handlers depend on
  // their own RowCount() check.
  btnPrintZYRQD->setEnabled(false);
  btnPrintPart->setEnabled(false);
  edZYH->installEventFilter(this);

  connect(BtnQuery, &QPushButton::clicked, this, [this] { BtnQueryClick(); });
  connect(BtnExit, &QPushButton::clicked, this, [this] { close(); });
  connect(btnPrintZYRQD, &QPushButton::clicked, this, [this] { btnPrintZYRQDClick(); });
  connect(btnPrintPart, &QPushButton::clicked, this, [this] { btnPrintPartClick(); });
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  // Connected to the menu rather than to its entries, so it stays valid when the menu is cleared
  // and refilled.
  connect(popMenu, &QMenu::triggered, this, [this](QAction* a) { FPItemMenuClick(a); });
}

void TfrmZYSF_PrintYbbrQD::showEvent(QShowEvent* e) {
  TfrmOperateModel::showEvent(e);
  edZYH->setFocus();
}

// Texts and Values run in parallel, one stay per admission, so they are cleared and filled
// together. The lookup finishes before the first entry is added, so a database error leaves the
// list empty. Leaving the field again reloads the list and returns the choice to its first entry,
// the highest ZYID00.
void TfrmZYSF_PrintYbbrQD::edZYHExit() {
  ECB_RYRQ->clear();
  ECB_RYRQ->Values.clear();
  try {
    for (const auto& [stay, admitted] : StaysOfInpatientNo(HisDb(), edZYH->text())) {
      ECB_RYRQ->addItem(admitted);
      ECB_RYRQ->Values << QString::number(stay);
    }
  } catch (const DbError& e) {
    ShowDbError(kCaption, QStringLiteral("读取住院信息失败"), e.text());
  }
  if (ECB_RYRQ->count() > 0) ECB_RYRQ->setCurrentIndex(0);
}

// Gives 0 when no admission is loaded; BitBtn1Click relies on that to send the focus back to the
// number.
qint64 TfrmZYSF_PrintYbbrQD::ChosenStay() const { return ECB_RYRQ->count() > 0 ? ECB_RYRQ->currentValue().toLongLong() : 0; }

int TfrmZYSF_PrintYbbrQD::RowCount() const { return charges::ListRowCount(DBGrid2); }

void TfrmZYSF_PrintYbbrQD::BtnQueryClick() {
  if (ECB_RYRQ->count() == 0) {
    ShowCaptionedBox(QStringLiteral("系统提示"), QStringLiteral("该住院号不存在请从新输入住院号!"), BoxPlain);
    edZYH->setFocus();
    return;
  }
  // Cleared before the query runs, so a failure leaves an empty grid instead of the previous
  // stay's bills.
  charges::ClearListRows(DBGrid2);
  try {
    const BillListingSql s = StayBillsSql(ChosenStay());
    charges::SetListRows(DBGrid2, charges::SelectGridRows(HisDb(), s.sql, s.binds, {{QStringLiteral("HJJE00"), GridValueType::Money}}));
  } catch (const DbError& e) {
    ShowDbError(kCaption, QStringLiteral("查询日清单失败"), e.text());
  }
  if (RowCount() > 0) {
    btnPrintZYRQD->setEnabled(true);
    btnPrintPart->setEnabled(true);
  }
}

std::vector<FilledBill> TfrmZYSF_PrintYbbrQD::SummaryBills() {
  InsuredSummaryRequest r;
  r.stayId = ChosenStay();
  r.twoColumn = Params().ParamRQDZZ0_SETUP0.trimmed() == QLatin1String("Y");
  // In mode 1 itemId stays empty, which the service takes as all invoice items.
  if (PrintMode == 2) {
    r.itemId = ChosenFPItemId;
    r.itemName = ChosenFPItemName;
  }
  return FillInsuredSummary(HisDb(), SessionBillPrintSettings(), r);
}

void TfrmZYSF_PrintYbbrQD::btnPrintZYRQDClick() {
  if (RowCount() == 0) return;
  const qint64 stay = charges::ListValue(DBGrid2, QStringLiteral("ZYID00")).toLongLong();
  const BillPrintSettings settings = SessionBillPrintSettings();
  BillPrintRun run = BillPrinterRun(settings);
  run.useBillPrinter = false;
  // The stay is captured by value, as the check is made when the run calls it and not here.
  run.restriction = [stay] { return GetDBZRestriction(HisDb(), stay, 0, 1); };
  run.showMessage = [](const QString& text) { ShowMessageBox(text, BoxPlain); };
  // The bills are built when the run asks for output, so SummaryBills() sees the PrintMode in
  // force at that moment. Each bill is moved out, as it owns its form.
  run.output = [this](bool direct) {
    for (FilledBill& bill : SummaryBills()) OutputBill(std::move(bill), direct);
  };
  RunBillPrintSaying(run, kCaption);
}

void TfrmZYSF_PrintYbbrQD::btnPrintPartClick() {
  if (RowCount() == 0) return;
  const qint64 stay = charges::ListValue(DBGrid2, QStringLiteral("ZYID00")).toLongLong();
  try {
    // An empty text means printing is allowed. Checking here refuses the stay before the item menu
    // opens; the print path passes the same check to its run.
    if (const QString refused = GetDBZRestriction(HisDb(), stay, 0, 1); !refused.isEmpty()) {
      ShowMessageBox(refused, BoxPlain);
      return;
    }
    popMenu->clear();
    FPItemList = InvoiceItemList(HisDb());
    for (const clsFPItem& item : FPItemList) popMenu->addAction(item.xmmc00);
  } catch (const DbError& e) {
    ShowDbError(kCaption, QStringLiteral("读取发票项目失败"), e.text());
    return;
  }
  // popup() returns at once and the choice arrives later through triggered, which is why
  // FPItemList has to be a member and not a local.
  if (!popMenu->isEmpty()) popMenu->popup(QCursor::pos());
}

void TfrmZYSF_PrintYbbrQD::FPItemMenuClick(QAction* entry) {
  if (!entry) return;
  // The first item of the entry's name.
  const auto item = std::find_if(FPItemList.begin(), FPItemList.end(),
                                 [entry](const clsFPItem& i) { return i.xmmc00 == entry->text(); });
  if (item == FPItemList.end()) return;
  ChosenFPItemId = QString::number(item->fpxmid);
  ChosenFPItemName = item->xmmc00;
  // Mode 2 covers just this one print; going back to 1 lets the next press of the summary button
  // print all items again.
  PrintMode = 2;
  btnPrintZYRQDClick();
  PrintMode = 1;
}

// Needs no earlier query, since it works from the chosen admission and not from the grid.
void TfrmZYSF_PrintYbbrQD::BitBtn1Click() {
  ChargeListExport s;
  s.exchangeDir = Session().YBExchangeDir;
  const QString institution = StoreParam(QStringLiteral("ZY_YLJGBH"), QStringLiteral("123456")).trimmed();
  // A blank parameter leaves the institution that ChargeListExport starts with.
  if (!institution.isEmpty()) s.institution = institution;
  s.now = QDateTime::currentDateTime();
  Session().CardPortInUse = QStringLiteral("1");
  ExportOutcome out;
  try {
    out = ExportChargeList(HisDb(), ChosenStay(), s);
  } catch (const DbError& e) {
    ShowDbError(kCaption, QStringLiteral("传出费用清单失败"), e.text());
    return;
  }
  ShowCaptionedBox(out.title, out.text, out.written ? BoxPlain : BoxWarning);
  if (ChosenStay() == 0) edZYH->setFocus();
}

bool TfrmZYSF_PrintYbbrQD::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edZYH && event->type() == QEvent::FocusOut) edZYHExit();
  if (watched == edZYH && event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    // Moving the focus sends FocusOut to edZYH, which loads the admissions before the query button
    // can be pressed. The key is consumed here; with a blank number it goes on to the base class.
    if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !edZYH->text().trimmed().isEmpty()) {
      BtnQuery->setFocus();
      return true;
    }
  }
  return TfrmOperateModel::eventFilter(watched, event);
}

}  // namespace his::daily_bills
