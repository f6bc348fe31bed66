/*
 * Searches printed inpatient invoices by the conditions typed in and prints the charges behind the
 * chosen row. A query runs from BtnQueryClick through QueryReceipts and BuildWhereClause into
 * DBGrid2, whose model reset then switches the print button. A print starts at btnPrintZYRQDClick,
 * whose output callback stores ChosenCentre before InvoiceChargesBill reads it, together with the
 * current row, to fill either the site's template or the fixed layout. The ward's bed prefix
 * travels through the session.
 */
#include "daily_bills/invoice_charges_form.h"

#include <QGridLayout>
#include <QGroupBox>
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
#include "core/widgets/input_controls.h"
#include "daily_bills/bill_detail_form.h"
#include "daily_bills/bill_text_service.h"
#include "daily_bills/bill_window_widgets.h"

namespace his::daily_bills {

namespace {

const QString kCaption = QStringLiteral("住院票据费用查询");

// The fields the grid shows. CurrentInvoice also reads ZYID00, JZDH00, XM0000 and BDBZ00, which
// have no column here, so ReceiptsSql has to keep selecting them.
std::vector<GridColumnSpec> ReceiptColumns() {
  using charges::AmountColumn;
  using charges::ListColumn;
  return {ListColumn("PJLSH0", "结账单号", 70), ListColumn("PJH000", "票据号", 70),   ListColumn("PJXH00", "票据序号", 80),
          ListColumn("ZYH000", "住院号", 90),   ListColumn("BRXM00", "姓名", 70),     ListColumn("XB0000", "性别", 40),
          ListColumn("KSMC00", "科室名称", 80), ListColumn("BQMC00", "病区名称", 80), ListColumn("RYCWH0", "床号", 50),
          AmountColumn("BRZJE0", "金额", 80),   ListColumn("DYRQ00", "打印日期", 70), ListColumn("YEXM00", "婴儿姓名", 70)};
}

}  // namespace

TfrmZYSF_PJQDCX::TfrmZYSF_PJQDCX(QWidget* parent) : TfrmOperateModel(parent) {
  setObjectName(QStringLiteral("frmZYSF_PJQDCX"));
  setWindowTitle(kCaption);
  // Closing deletes the window, so it has to be created with new, and no pointer to it may be used
  // after it closes.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* main = new QVBoxLayout(this);
  auto* box = new QGroupBox(QStringLiteral("查询住院清单信息(&S)"), this);
  auto* g = new QGridLayout(box);
  // Qt's default tab order is the order of creation, and Enter walks the fields by it in
  // eventFilter; creating these in another order changes that walk.
  Edit_pjh = NamedEdit(box, "Edit_pjh");
  edZYH = NamedEdit(box, "edZYH");
  edXM = NamedEdit(box, "edXM");
  Com_ybzx = new TExpandComboBox(box);
  Com_ybzx->setObjectName(QStringLiteral("Com_ybzx"));
  Com_ybzx->setToolTip(QStringLiteral("显示自付比的医保中心"));
  EcombBQ = new TExpandComboBox(box);
  EcombBQ->setObjectName(QStringLiteral("EcombBQ"));
  EdtCH = NamedEdit(box, "EdtCH");
  auto put = [&](int r, int c, const QString& caption, QWidget* w) {
    auto* l = new QLabel(caption, box);
    g->addWidget(l, r, c);
    g->addWidget(w, r, c + 1);
    return l;
  };
  put(0, 0, QStringLiteral("票据号"), Edit_pjh);
  put(0, 2, QStringLiteral("住院号"), edZYH);
  put(0, 4, QStringLiteral("姓名"), edXM);
  lbYBZX = put(1, 0, QStringLiteral("医保中心"), Com_ybzx);
  put(1, 2, QStringLiteral("病区"), EcombBQ);
  put(1, 4, QStringLiteral("床号"), EdtCH);
  BtnQuery = NamedButton(box, QStringLiteral("查询(&U)"), "BtnQuery");
  btnPrintZYRQD = NamedButton(box, QStringLiteral("清单打印"), "btnPrintZYRQD");
  BtnExit = NamedButton(box, QStringLiteral("退出(&X)"), "BtnExit");
  g->addWidget(BtnQuery, 0, 6);
  g->addWidget(btnPrintZYRQD, 1, 6);
  g->addWidget(BtnExit, 1, 7);
  main->addWidget(box);
  DBGrid2 = charges::NewListGrid(this, "DBGrid2", ReceiptColumns());
  main->addWidget(DBGrid2, 1);
  for (QWidget* w : {static_cast<QWidget*>(Edit_pjh), static_cast<QWidget*>(edZYH), static_cast<QWidget*>(edXM),
                     static_cast<QWidget*>(Com_ybzx), static_cast<QWidget*>(EcombBQ), static_cast<QWidget*>(EdtCH)})
    w->installEventFilter(this);

  connect(BtnQuery, &QPushButton::clicked, this, [this] { BtnQueryClick(); });
  connect(BtnExit, &QPushButton::clicked, this, [this] { BtnExitClick(); });
  connect(btnPrintZYRQD, &QPushButton::clicked, this, [this] { btnPrintZYRQDClick(); });
  // The print button follows the row count through the model's reset signal; the direct call below
  // sets it for the grid before any reset.
  connect(DBGrid2->gridModel(), &QAbstractItemModel::modelReset, this, [this] { srcGetHZZYRQDDataChange(); });
  srcGetHZZYRQDDataChange();
}

void TfrmZYSF_PJQDCX::showEvent(QShowEvent* e) {
  TfrmOperateModel::showEvent(e);
  // A window hidden and shown again gets another show event; without this check FormShow would run
  // again and drop the ward and centre already chosen.
  if (shownOnce_) return;
  shownOnce_ = true;
  FormShow();
}

void TfrmZYSF_PJQDCX::FormShow() {
  try {
    FillComboFromTable(Com_ybzx, QStringLiteral("IC_YBBRLB"), QStringLiteral("YBLB00 = YBZXLB order by PXH000"),
                       QStringLiteral("YBMC00"), QStringLiteral("YBZXLB"), 0, true);
    FillComboFromTable(EcombBQ, QStringLiteral("BM_BMBM00"),
                       QStringLiteral("BMXZ00 = :lvBMXZ00 and Flag00 = :lvFlag00 order by BMBH00"),
                       QStringLiteral("BMMC00"), QStringLiteral("BMBH00"), 0, false,
                       {{QStringLiteral(":lvBMXZ00"), QStringLiteral("9")}, {QStringLiteral(":lvFlag00"), QStringLiteral("1")}});
  } catch (const DbError& e) {
    ShowDbError(kCaption, QStringLiteral("读取医保中心和病区失败"), e.text());
  }
  // The value "-1" goes in along with the entry, or each ward would stand beside its neighbour's
  // code. This also runs after a failed read, so index 0 stands for all wards and the queries test
  // for an index above 0.
  EcombBQ->insertItem(0, QStringLiteral("<全部>"));
  EcombBQ->Values.prepend(QStringLiteral("-1"));
  EcombBQ->setCurrentIndex(0);
  Com_ybzx->setCurrentIndex(0);
  const bool centres = Params().ParamQDZFBLSFYBBL.trimmed() == QLatin1String("Y");
  // btnPrintZYRQDClick goes by this visibility: while the box is hidden, a value it still holds is
  // not used.
  lbYBZX->setVisible(centres);
  Com_ybzx->setVisible(centres);
  SortByNationalCode = StoreParam(QStringLiteral("ZY_HZRQDDYMXYXAGJBMPX"), QStringLiteral("Y")).trimmed();
  Edit_pjh->setFocus();
}

void TfrmZYSF_PJQDCX::BuildWhereClause() {
  // Cleared on each query, so that a search over all wards does not put the prefix of an earlier
  // ward before the bed.
  Session().BedNoPrefix.clear();
  const bool ward = EcombBQ->currentIndex() > 0;
  if (ward) {
    try {
      LoadBedNoPrefix(QString(), EcombBQ->currentValue());
    } catch (const DbError& e) {
      ShowDbError(kCaption, QStringLiteral("读取床号前缀失败"), e.text());
    }
  }
  ReceiptQueryInput in;
  in.serial = Edit_pjh->text();
  in.inpatientNo = edZYH->text();
  in.name = edXM->text();
  // The ward is matched by its displayed name; its code only served to load the prefix.
  in.ward = ward ? EcombBQ->currentText() : QString();
  in.bed = EdtCH->text();
  in.bedPrefix = Session().BedNoPrefix;
  WhereSql = BuildReceiptWhere(in);
}

void TfrmZYSF_PJQDCX::BtnQueryClick() {
  // Built only for the check, so the prefix stays empty; QueryReceipts reads the fields again
  // through BuildWhereClause.
  ReceiptQueryInput in{Edit_pjh->text(), edZYH->text(), edXM->text(),
                       EcombBQ->currentIndex() > 0 ? EcombBQ->currentText() : QString(), EdtCH->text(), {}};
  if (!ReceiptQueryGiven(in)) {
    ShowCaptionedBox(QStringLiteral("系统提示"), QStringLiteral("请输入查询条件!"), BoxPlain);
    return;
  }
  QueryReceipts();
}

void TfrmZYSF_PJQDCX::QueryReceipts() {
  BuildWhereClause();
  // The old rows go first, so a select that fails leaves an empty list and not the result of other
  // conditions.
  charges::ClearListRows(DBGrid2);
  try {
    const BillListingSql s = ReceiptsSql(WhereSql);
    charges::SetListRows(DBGrid2, charges::SelectGridRows(HisDb(), s.sql, s.binds, {{QStringLiteral("BRZJE0"), GridValueType::Money}}));
  } catch (const DbError& e) {
    ShowDbError(kCaption, QStringLiteral("查询票据失败"), e.text());
  }
  if (RowCount() == 0) {
    ShowCaptionedBox(QStringLiteral("系统提示"), QStringLiteral("系统查找不到满足条件的记录!"), BoxPlain);
    edZYH->setFocus();
  }
}

int TfrmZYSF_PJQDCX::RowCount() const { return charges::ListRowCount(DBGrid2); }

void TfrmZYSF_PJQDCX::srcGetHZZYRQDDataChange() { btnPrintZYRQD->setEnabled(RowCount() > 0); }

std::optional<InvoiceRow> TfrmZYSF_PJQDCX::CurrentInvoice() const {
  if (RowCount() == 0) return std::nullopt;
  auto text = [this](const char* f) { return charges::ListValue(DBGrid2, QLatin1String(f)).toString().trimmed(); };
  InvoiceRow r;
  r.stayId = charges::ListValue(DBGrid2, QStringLiteral("ZYID00")).toLongLong();
  r.settlementNo = charges::ListValue(DBGrid2, QStringLiteral("JZDH00")).toLongLong();
  r.serial = text("PJXH00");
  r.name = text("XM0000");
  r.inpatientNo = text("ZYH000");
  r.ward = text("BQMC00");
  r.bed = text("RYCWH0");
  r.department = text("KSMC00");
  r.part = text("BDBZ00");
  return r;
}

FilledBill TfrmZYSF_PJQDCX::InvoiceChargesBill() {
  // The row is read again here, not handed over by the click handler; without one the bill has no
  // form.
  const std::optional<InvoiceRow> row = CurrentInvoice();
  if (!row) return {};
  const BillPrintSettings settings = SessionBillPrintSettings();
  if (StoreParam(QStringLiteral("ZY_PJFYQDCXDYSFFR3"), QStringLiteral("N")).trimmed() == QLatin1String("Y")) {
    InvoiceTemplateRequest r;
    r.centre = ChosenCentre;
    // With the parameter at "1" the centre is still passed on, but FillInvoiceChargesFR then takes
    // neither its codes nor its ratios.
    r.centreCodes = Params().ParamQDDYGJBMXSFS.trimmed() != QLatin1String("1");
    r.order = SortByNationalCode;
    r.receipt = ReceiptRow(HisDb(), charges::ListValue(DBGrid2, QStringLiteral("PJH000")).toLongLong());
    return FillInvoiceChargesFR(HisDb(), settings, *row, r);
  }
  return FillInvoiceChargesQR(HisDb(), settings, *row, ChosenCentre);
}

void TfrmZYSF_PJQDCX::btnPrintZYRQDClick() {
  const std::optional<InvoiceRow> row = CurrentInvoice();
  if (!row) return;
  const qint64 stay = row->stayId;
  const BillPrintSettings settings = SessionBillPrintSettings();
  BillPrintRun run = BillPrinterRun(settings);
  run.useBillPrinter = false;
  run.restriction = [stay] { return GetDBZRestriction(HisDb(), stay, 0, 1); };
  run.showMessage = [](const QString& text) { ShowMessageBox(text, BoxPlain); };
  // The centre is taken when the output is made and must be stored before InvoiceChargesBill,
  // which reads ChosenCentre. A hidden or blank box empties both fields, so the centre of the last
  // print does not carry over.
  run.output = [this](bool direct) {
    const bool centre = Com_ybzx->isVisible() && !Com_ybzx->currentValue().trimmed().isEmpty();
    ChosenCentre = centre ? Com_ybzx->currentValue().trimmed() : QString();
    ChosenFeeCategory = centre ? QStringLiteral("3") : QString();
    OutputBill(InvoiceChargesBill(), direct);
  };
  RunBillPrintSaying(run, kCaption);
}

bool TfrmZYSF_PJQDCX::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      // Enter walks 票据号, 住院号, 姓名, 医保中心, 病区, 床号; in 床号 it queries.
      if (watched == EdtCH) BtnQueryClick();
      else focusNextChild();
      // Swallows the key, so that neither the field nor the window acts on Enter a second time.
      return true;
    }
  }
  return TfrmOperateModel::eventFilter(watched, event);
}

}  // namespace his::daily_bills
