/*
 * Shows the charge lines of a bill or a settlement chain in a grid and sends them to print. A load
 * call stores the lines and rebuilds both grid models; the footer and the special print are built
 * from those stored lines, while the layout prints get the header texts and the total through
 * Bill() and query their lines again. The header edits therefore have to be filled before a print.
 * Layout prints go through RunDetailPrint, which sets up the printer choice and shows the errors.
 */
#include "daily_bills/bill_detail_form.h"

#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "core/shell/main_window.h"
#include "daily_bills/bill_layout_fill.h"
#include "daily_bills/bill_print_frame.h"
#include "daily_bills/bill_text_service.h"
#include "daily_bills/bill_window_widgets.h"
#include "printing/print_grid_form.h"

namespace his::daily_bills {

namespace {

const QString kCaption = QStringLiteral("日清单明细信息");

QString Number(Money m) { return PlainText(m.toVariant()); }

QLineEdit* ReadOnlyEdit(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QLatin1String(name));
  e->setReadOnly(true);
  return e;
}

// The view does not take ownership of the model, so the caller gives the model a parent of its
// own.
QTableView* Grid(QWidget* parent, const char* name, QStandardItemModel* model) {
  auto* g = new QTableView(parent);
  g->setObjectName(QLatin1String(name));
  g->setModel(model);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  return g;
}

}  // namespace

// Gathers parameters and session values into one struct, so the fill functions get their settings
// as an argument. The switches have two opposite defaults: those compared with "Y" are off when
// blank or unknown, those compared with "N" stay on unless the value is exactly "N" after
// trimming.
BillPrintSettings SessionBillPrintSettings() {
  const SystemParamValues& p = Params();
  BillPrintSettings s;
  s.layoutFamily = p.ParamRQDZZ0_SETUP0.trimmed();
  s.settlementWithItems = p.ParamSFPTCYHZRQDGS;
  s.mergedBySelfPaid = p.ParamRQDMX0_ZFHB.trimmed() == QLatin1String("Y");
  s.invoiceItemTotals = p.ParamRQDFPXMSFDY.trimmed() == QLatin1String("Y");
  s.printSelfPaid = p.ParamQDSFDYZFJE.trimmed() != QLatin1String("N");
  s.showRatio = p.ParamRQDSFXSZFBL.trimmed() != QLatin1String("N");
  s.rqdgscs = p.ParamRQDGSCS;
  // The page size travels as text; OperatorPage parses it and ignores what is not a positive
  // number.
  s.pageWidth = p.PageWidth;
  s.pageHeight = p.PageHeight;
  s.pageOrientation = p.PageOrientation;
  s.direct = BillPrintsDirectly(p.DailyBillForm.trimmed());
  s.operatorName = Session().OperatorName;
  s.hospitalShortName = Session().HospitalShortName;
  s.hospitalName = Session().HospitalName;
  s.summaryReductions = p.ParamZYRQDHZJMJE.trimmed() == QLatin1String("Y");
  s.everyPageHeader = p.ParamRQDSFMYDYYTYW.trimmed() == QLatin1String("Y");
  s.insuranceRatio = p.ParamQDZFBLSFYBBL.trimmed() == QLatin1String("Y");
  s.ratioWithCategory = p.ParamRQDZFBLSFTXNJYY.trimmed() == QLatin1String("Y");
  s.zeroItems = p.ParamRQDSFXS0XM.trimmed() != QLatin1String("N");
  s.billPrinterFirst = p.ParamQDDYSFMRQTDYJ.trimmed() == QLatin1String("Y");
  s.billPrinter = p.DailyBillPrinter.trimmed();
  s.balanceLines = p.ParamQDXXZHYE.trimmed() == QLatin1String("Y");
  s.balanceKind = p.ParamQDXXZHYE_LX.trimmed();
  // A blank parameter leaves the default that BillPrintSettings gives dayEnd.
  if (!p.ParamRQDSJD.trimmed().isEmpty()) s.dayEnd = p.ParamRQDSJD.trimmed();
  s.mergeItems = p.ParamBDFPQDSFHBXTXM.trimmed() != QLatin1String("N");
  s.billPerPage = p.ParamRQDSFABRFYDY;
  // This flag reaches beyond the balance: it also selects the list price in the chain grid,
  // national-code order for lines printed one by one, and the admission and discharge days in
  // place of the settlement time. It is matched on the department's hospital, the next one on the
  // session's hospital.
  s.dayEndBalance = BalanceVariantApplies({}, Session().DeptHospitalId, {}, p.ParamQDZHYEYYID);
  s.insuredNotice = BalanceVariantApplies(Session().HospitalId, {}, p.ParamQDYBYETSYYID, {});
  return s;
}

TfrmZYSF_showRQDDetail::TfrmZYSF_showRQDDetail(QWidget* parent) : TfrmOperateModel(parent) {
  setObjectName(QStringLiteral("frmZYSF_showRQDDetail"));
  setWindowTitle(kCaption);
  // The window deletes itself on close, so it has to be created with new, and a pointer kept by an
  // opener dangles after that.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* main = new QVBoxLayout(this);
  auto* head = new QGridLayout;
  edZYH000 = ReadOnlyEdit(this, "edZYH000");
  edXM0000 = ReadOnlyEdit(this, "edXM0000");
  edQDH000 = ReadOnlyEdit(this, "edQDH000");
  edBQMC00 = ReadOnlyEdit(this, "edBQMC00");
  edCWH000 = ReadOnlyEdit(this, "edCWH000");
  Label5 = new QLabel(QStringLiteral("清单号"), this);
  Label5->setObjectName(QStringLiteral("Label5"));
  head->addWidget(new QLabel(QStringLiteral("住院号"), this), 0, 0);
  head->addWidget(edZYH000, 0, 1);
  head->addWidget(new QLabel(QStringLiteral("姓名"), this), 0, 2);
  head->addWidget(edXM0000, 0, 3);
  head->addWidget(Label5, 0, 4);
  head->addWidget(edQDH000, 0, 5);
  head->addWidget(new QLabel(QStringLiteral("病区"), this), 1, 0);
  head->addWidget(edBQMC00, 1, 1);
  head->addWidget(new QLabel(QStringLiteral("床号"), this), 1, 2);
  head->addWidget(edCWH000, 1, 3);
  main->addLayout(head);
  model1_ = new QStandardItemModel(this);
  model2_ = new QStandardItemModel(this);
  DBGridEh1 = Grid(this, "DBGridEh1", model1_);
  DBGridEh2 = Grid(this, "DBGridEh2", model2_);
  // This grid exists as the source of SpecialPrintGrid, which takes its snapshot from the hidden
  // view.
  DBGridEh2->hide();
  main->addWidget(DBGridEh1);
  main->addWidget(DBGridEh2);
  lbFooter = new QLabel(this);
  lbFooter->setObjectName(QStringLiteral("lbFooter"));
  main->addWidget(lbFooter);
  auto* buttons = new QHBoxLayout;
  btnPrintZYRQD = new QPushButton(QStringLiteral("清单"), this);
  Btnfz = new QPushButton(QStringLiteral("汇总"), this);
  btTSDY = new QPushButton(QStringLiteral("特殊打印"), this);
  BtnExit = new QPushButton(QStringLiteral("退出"), this);
  btnPrintZYRQD->setObjectName(QStringLiteral("btnPrintZYRQD"));
  Btnfz->setObjectName(QStringLiteral("Btnfz"));
  btTSDY->setObjectName(QStringLiteral("btTSDY"));
  BtnExit->setObjectName(QStringLiteral("BtnExit"));
  buttons->addStretch();
  for (QPushButton* b : {btnPrintZYRQD, Btnfz, btTSDY, BtnExit}) buttons->addWidget(b);
  main->addLayout(buttons);
  connect(btnPrintZYRQD, &QPushButton::clicked, this, [this] { btnPrintZYRQDClick(); });
  connect(Btnfz, &QPushButton::clicked, this, [this] { BtnfzClick(); });
  connect(btTSDY, &QPushButton::clicked, this, [this] { btTSDYClick(); });
  connect(BtnExit, &QPushButton::clicked, this, [this] { close(); });
  // Gives the empty window its column titles and a zero footer before any lines are loaded.
  fillGrids();
}

void TfrmZYSF_showRQDDetail::showEvent(QShowEvent* e) {
  TfrmOperateModel::showEvent(e);
  // Qt sends a show event each time the window is shown again, for instance after a hide; the flag
  // keeps FormShow to the first one.
  if (shownOnce_) return;
  shownOnce_ = true;
  FormShow();
}

void TfrmZYSF_showRQDDetail::FormShow() {
  // The openers may load lines before the window is shown, when listPrice_ is still false. The
  // grids are filled again after it is set, or the price column would keep the ordinary price
  // under "FYQD".
  listPrice_ = Params().ParamRQDZZ0_SETUP0.trimmed() == QLatin1String("FYQD");
  fillGrids();
}

QString TfrmZYSF_showRQDDetail::UnitPriceTitle() const { return QStringLiteral("单价"); }

// Expects SettlementNo to be 0, because ChainMode() looks at that field alone and nothing here
// resets it. The merge switch is the one the list prints use to choose their view.
void TfrmZYSF_showRQDDetail::ShowQDLines(const QString& listNo) {
  ListNo = listNo;
  Btnfz->setEnabled(false);
  try {
    lines_ = LoadBillLines(HisDb(), listNo, InpatientNo, Params().ParamRQDMX0_ZFHB.trimmed() == QLatin1String("Y"));
  } catch (const DbError& e) {
    // Old lines are dropped on failure, so they cannot stand under the new number; the grid and
    // the footer then show an empty bill.
    lines_.clear();
    ShowDbError(kCaption, QStringLiteral("读取清单明细失败"), e.text());
  }
  fillGrids();
}

void TfrmZYSF_showRQDDetail::ShowJSChainLines(qint64 settlementNo) {
  // Set before fillGrids, which asks ChainMode() for the first column's title and for the price to
  // show. StayId must already hold the stay, as the load below uses it.
  SettlementNo = settlementNo;
  Label5->setText(QStringLiteral("结账号"));
  Btnfz->setEnabled(true);
  // The configured department hospital sees the list price of a settlement.
  chainListPrice_ = SessionBillPrintSettings().dayEndBalance;
  try {
    lines_ = LoadSettlementChainLines(HisDb(), StayId, settlementNo);
  } catch (const DbError& e) {
    lines_.clear();
    ShowDbError(kCaption, QStringLiteral("读取结算明细失败"), e.text());
  }
  fillGrids();
}

// Rebuilds both models from lines_, so it can run again after any change of lines or price flags.
// Clearing a model also removes its columns and titles, which is why the titles are set again and
// the columns are hidden only at the end.
void TfrmZYSF_showRQDDetail::fillGrids() {
  const QString firstTitle = ChainMode() ? QStringLiteral("结账号") : QStringLiteral("清单号");
  model1_->clear();
  model1_->setHorizontalHeaderLabels({firstTitle, "编码", "名称", "规格", "单位", UnitPriceTitle(), "数量", "金额",
                                      "项目编码", "自付比例"});
  model2_->clear();
  model2_->setHorizontalHeaderLabels({"清单号", "编码", "项目编码", "药品和医疗项目名称", "规格/说明", "单位",
                                      "单价(元)", "数量", "金额", "自付比例"});
  for (const DetailLine& l : lines_) {
    const Money linePrice = ChainMode() && chainListPrice_ ? l.listPrice : l.price;
    // The first grid gives listPrice_ precedence over the chain variant; the second grid ignores
    // listPrice_. With price 10, list price 12 and "FYQD" in list mode, DBGridEh1 shows 12 and
    // DBGridEh2 shows 10.
    const QString price = Number(listPrice_ ? l.listPrice : linePrice);
    QList<QStandardItem*> r1;
    for (const QString& t : {l.key, l.code, l.name, l.spec, l.unit, price, Number(l.quantity), l.amount.toString(2),
                             l.nationalCode, Number(l.ratio)})
      r1 << new QStandardItem(t);
    model1_->appendRow(r1);
    QList<QStandardItem*> r2;
    for (const QString& t : {l.key, l.code, l.nationalCode, l.name, l.spec, l.unit, Number(linePrice), Number(l.quantity),
                             l.amount.toString(2), Number(l.ratio)})
      r2 << new QStandardItem(t);
    model2_->appendRow(r2);
  }
  // Hidden here are the national code and the ratio in the first grid, then the key and the code
  // in the second. The positions follow the title lists above and move with them.
  DBGridEh1->setColumnHidden(8, true);
  DBGridEh1->setColumnHidden(9, true);
  DBGridEh2->setColumnHidden(0, true);
  DBGridEh2->setColumnHidden(1, true);
  lbFooter->setText(QStringLiteral("数量: %1    合计: %2").arg(LineCount()).arg(FooterSum().toString(2)));
}

// The number and the inpatient number come from the header edits, not from ListNo and InpatientNo,
// so an opener has to fill both the edits and the fields.
DetailBill TfrmZYSF_showRQDDetail::Bill() const {
  DetailBill b;
  b.chainMode = ChainMode();
  b.stayId = StayId;
  b.settlementNo = SettlementNo;
  b.inpatientNo = edZYH000->text().trimmed();
  b.name = edXM0000->text();
  b.number = edQDH000->text();
  b.ward = edBQMC00->text();
  b.bed = edCWH000->text();
  b.total = FooterSum();
  return b;
}

void TfrmZYSF_showRQDDetail::btnPrintZYRQDClick() {
  // Read once per click, so that the path chosen here and the one FillDetailBill chooses again
  // from the same settings agree.
  const BillPrintSettings settings = SessionBillPrintSettings();
  const DetailPrintPath path = ChooseDetailPrintPath(settings);
  // The template print acts only on a grid with lines.
  if (path == DetailPrintPath::Template && ChainMode() && lines_.empty()) return;
  // The template prints from its preview, where the operator picks the printer.
  RunDetailPrint(settings, path != DetailPrintPath::Template, QStringLiteral("打印清单失败"), [&] {
    FilledBill bill = FillDetailBill(HisDb(), settings, Bill());
    // Copies the date text that ChainTemplateBill put on the form; a refused template has no form
    // and leaves the earlier text.
    if (path == DetailPrintPath::Template && bill.form) StayPeriodText = bill.form->Value(QStringLiteral("MemoJZRQ"));
    return bill;
  });
}

void TfrmZYSF_showRQDDetail::BtnfzClick() {
  // The button starts enabled and is switched off only by ShowQDLines, so the mode is checked here
  // too; otherwise the totals would be asked for settlement 0.
  if (!ChainMode()) return;
  const BillPrintSettings settings = SessionBillPrintSettings();
  RunDetailPrint(settings, true, QStringLiteral("打印汇总失败"),
                 [&] { return FillInvoiceItemSummary(HisDb(), settings, Bill()); });
}

void TfrmZYSF_showRQDDetail::RunDetailPrint(const BillPrintSettings& settings, bool mayPrintStraight,
                                            const QString& failure, const std::function<FilledBill()>& fill) {
  // A bill printed straight goes to the operator's bill printer when asked
  // (a failed switch prints on the printer before it), and the printer
  // before it comes back however the print ends. The bill is filled after
  // the switch, as the layout is made for the printer it prints on.
  BillPrintRun run = BillPrinterRun(settings);
  // All three must hold: the operator asked for the bill printer, the bill prints without a
  // preview, and this kind of print allows that.
  run.useBillPrinter = settings.billPrinterFirst && settings.direct && mayPrintStraight;
  // fill() runs inside the output step, so an exception from its queries passes through
  // RunBillPrint to the handlers below.
  run.output = [&](bool direct) { OutputBill(fill(), direct); };
  try {
    RunBillPrint(run);
  } catch (const printing::LayoutError& e) {
    printing::ShowLayoutError(e);
  } catch (const DbError& e) {
    ShowDbError(kCaption, failure, e.text());
  }
}

TfrmZYSF_showRQDDetail::SpecialPrintTexts TfrmZYSF_showRQDDetail::SpecialPrint() const {
  QString settledAt;
  try {
    // A header that is not found, or a read that fails, leaves the settlement date blank; the
    // texts are still built and the print goes on.
    if (const auto h = GetSettlementHeader(HisDb(), SettlementNo)) settledAt = h->settledAt;
  } catch (const DbError& e) {
    ShowDbError(kCaption, QStringLiteral("读取结算信息失败"), e.text());
  }
  SpecialPrintTexts t;
  t.subtitle = QStringLiteral("姓名:") + edXM0000->text().trimmed() + QStringLiteral(" 住院号:") +
               edZYH000->text().trimmed() + QStringLiteral(" 病区:") + edBQMC00->text().trimmed() +
               QStringLiteral(" 床号:") + edCWH000->text().trimmed() + QStringLiteral(" 清单日期:") +
               edQDH000->text().trimmed() + QStringLiteral(" 结算日期:") + settledAt;
  t.footer = QStringLiteral("制表人签名:") + Session().OperatorName + QStringLiteral("   复核员签名:_________ 制表时间:") +
             QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
  t.title = Session().HospitalShortName + QStringLiteral("结算费用清单");
  return t;
}

printing::GridSnapshot TfrmZYSF_showRQDDetail::SpecialPrintGrid() const {
  // The grid printer's sums row carries the footers of DBGridEh2.
  printing::GridSnapshot grid = printing::SnapshotGrid(*DBGridEh2);
  const QString sums[] = {QStringLiteral("数量:"), QString::number(LineCount()), QStringLiteral("合计:"),
                          FooterSum().toString(2)};
  // Positions in DBGridEh2's title list: 0 and 1 are the key and code hidden by fillGrids, 7 is
  // the quantity, 8 the amount.
  const int footerColumns[] = {0, 1, 7, 8};
  const printing::FooterKind kinds[] = {printing::FooterKind::StaticText, printing::FooterKind::Count,
                                        printing::FooterKind::StaticText, printing::FooterKind::Sum};
  for (int i = 0; i < 4; ++i) {
    printing::GridColumn& c = grid.columns[size_t(footerColumns[i])];
    c.footer = kinds[i];
    // Static texts go on the column itself, figures into the sums list in column order: 3 lines
    // totalling 45.60 give "3", then "45.60".
    if (kinds[i] == printing::FooterKind::StaticText) c.footerText = sums[i];
    else grid.sums << sums[i];
  }
  grid.sumListActive = true;
  return grid;
}

void TfrmZYSF_showRQDDetail::btTSDYClick() {
  const SpecialPrintTexts t = SpecialPrint();
  // This print does not pass through RunDetailPrint, so the bill-printer settings play no part in
  // it.
  printing::PrintGridSnapshot(SpecialPrintGrid(), t.title, t.subtitle, t.footer, {}, {}, {});
}

TfrmZYSF_showRQDDetail* OpenSettlementChainDetail(const SettlementBillRequest& request) {
  auto* w = new TfrmZYSF_showRQDDetail;
  w->edZYH000->setText(request.inpatientNo);
  w->edXM0000->setText(request.name);
  w->edQDH000->setText(QString::number(request.settlementNo));
  w->edBQMC00->setText(request.ward);
  w->edCWH000->setText(request.bed);
  // StayId comes before the load, which queries by it, and the load comes before the show, whose
  // first event fills the grids once more. InpatientNo stays empty, as only list mode reads it.
  w->StayId = request.stayId;
  w->ShowJSChainLines(request.settlementNo);
  if (frmMain && frmMain->mdiArea()) w->ShowInMdiArea(frmMain->mdiArea());
  else w->show();
  return w;
}

}  // namespace his::daily_bills
