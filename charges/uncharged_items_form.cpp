/*
 * Builds and drives a three-tab query window for one inpatient number and a range of days. A click
 * on 查询 collects the inputs into an UnchargedSearch, runs the service query of the current tab and
 * puts the rows into that tab's master grid. In the first two tabs a change of current row then
 * loads the detail grid by the key read from the master row; the third tab has no details.
 * Database errors are caught in each handler and shown as a message, leaving the grid that was to
 * be filled with its earlier rows.
 */
#include "charges/uncharged_items_form.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "charges/list_grid.h"
#include "charges/uncharged_items_service.h"
#include "core/messages/messages.h"
#include "core/session/data_module.h"
#include "core/widgets/input_controls.h"
#include "core/widgets/picker_keys.h"

namespace his::charges {

namespace {

// The values are tab indices and must follow the order of the addTab calls in the constructor,
// because BtnQueryClick compares them with the current index.
enum Tab { kDocuments = 0, kPrescriptions = 1, kRequests = 2 };

}  // namespace

// Creates the controls first, then the footers, tabs, layout and connections, since each later
// step uses pointers set by an earlier one. The dates are left for the first show.
TfrmZYSF_BRDSFXMCX::TfrmZYSF_BRDSFXMCX(QWidget* parent) : TfrmOperateModel(parent) {
  setObjectName(QStringLiteral("frmZYSF_BRDSFXMCX"));
  setWindowTitle(QStringLiteral("住院病人待收费的项目查询"));
  resize(960, 620);
  Edit_ZYH = NamedLineEdit(this, "Edit_ZYH");
  edFromDate = RangeDateEdit(this, "edFromDate");
  edToDate = RangeDateEdit(this, "edToDate");
  BtnQuery = NamedButton(this, QStringLiteral("查询(&U)"), "BtnQuery");
  BtnExit = NamedButton(this, QStringLiteral("退出(&X)"), "BtnExit");

  // The first argument of each column is a field name of the service's result, aliases included:
  // LRXM00, for one, exists only as an alias in the query. Renaming one side means renaming the
  // other.
  DBGridYJD = NewListGrid(this, "DBGridYJD",
                          {ListColumn("ZYH000", "住院号"), ListColumn("BRXM00", "病人姓名", 80, GridFooter::StaticText, "  合   计"),
                           ListColumn("YJDJH0", "单据号"), AmountColumn("ZJE000", "总金额", 80, GridFooter::Sum),
                           ListColumn("KDRQ00", "操作日期"), ListColumn("KDSJ00", "操作时间"), ListColumn("LRXM00", "操作员"),
                           ListColumn("KDKSMC", "开单科室", 100), ListColumn("KDYSXM", "开单医生")});
  DBGridYJDMX = NewListGrid(this, "DBGridYJDMX",
                            {ListColumn("YJDJH0", "单据号"), ListColumn("SFXMMC", "项目名称", 160),
                             AmountColumn("XMDJ00", "收费标准"), ListColumn("XMSL00", "数量", 60),
                             AmountColumn("AMOUNT", "合计金额"), AmountColumn("ZFJE00", "现金支付"),
                             AmountColumn("JZJE00", "记账金额"), AmountColumn("GFJE00", "其它支付")});
  DBGridCF = NewListGrid(this, "DBGridCF",
                         {ListColumn("ZYH000", "住院号"), ListColumn("BRXM00", "病人姓名", 80, GridFooter::StaticText, "  合   计"),
                          ListColumn("CH0000", "床  号", 60), ListColumn("CFLSH0", "处方号"),
                          AmountColumn("CFZJE0", "处方总金额", 90, GridFooter::Sum), ListColumn("SRRQ00", "操作日期"),
                          ListColumn("SRSJ00", "操作时间"), ListColumn("ZWXM00", "操作员"), ListColumn("YSXM00", "处方医生"),
                          ListColumn("ZT0000", "状 态", 100)});
  // CFDW00, YPZSL0 and LSDJ00 are aliases given by PrescriptionDrugLines, not the names of the
  // table's own columns.
  DBGridCFMX = NewListGrid(this, "DBGridCFMX",
                           {ListColumn("CFLSH0", "处方号"), ListColumn("YPNM00", "药品编码"), ListColumn("YPMC00", "药品名称", 160),
                            ListColumn("YPGG00", "药品规格", 100), ListColumn("CFDW00", "单位", 50),
                            ListColumn("YPZSL0", "数量", 60), AmountColumn("LSDJ00", "单价")});
  DBGridYZ = NewListGrid(this, "DBGridYZ",
                         {ListColumn("ZYH000", "住院号"), ListColumn("BRXM00", "病人姓名", 80, GridFooter::StaticText, "  合  计"),
                          ListColumn("TQDJH0", "单据号"), ListColumn("YPMC00", "药品名称", 160), ListColumn("YPGG00", "规 格", 100),
                          ListColumn("YPZSL0", "总数量", 60), ListColumn("QLDW00", "单位", 50),
                          AmountColumn("ZJE000", "总金额", 80, GridFooter::Sum), ListColumn("SRRQ00", "操作日期"),
                          ListColumn("ZT0000", "状 态", 100)});
  // Each footer is tied to a master grid, so the grids must exist by now; the detail grids have
  // none.
  lblYJD = NewFooterLabel(this, "lblYJD", DBGridYJD);
  lblCF = NewFooterLabel(this, "lblCF", DBGridCF);
  lblYZ = NewFooterLabel(this, "lblYZ", DBGridYZ);
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  // The order of these three calls fixes the indices that enum Tab names.
  PageControl1->addTab(StackedPanel(PageControl1, {}, {{DBGridYJD, 3}, {lblYJD, 0}, {DBGridYJDMX, 2}}), QStringLiteral("未收费的医技单 "));
  PageControl1->addTab(StackedPanel(PageControl1, {}, {{DBGridCF, 3}, {lblCF, 0}, {DBGridCFMX, 2}}), QStringLiteral("未发药或未记帐零星处方"));
  PageControl1->addTab(StackedPanel(PageControl1, {}, {{DBGridYZ, 3}, {lblYZ, 0}}), QStringLiteral("未记帐或未发药的医嘱处方"));

  auto* head = new QHBoxLayout;
  head->addWidget(BuddyLabel(this, QStringLiteral("住院号"), Edit_ZYH));
  head->addWidget(Edit_ZYH);
  head->addWidget(BuddyLabel(this, QStringLiteral("操作日期"), edFromDate));
  head->addWidget(edFromDate);
  head->addWidget(BuddyLabel(this, QStringLiteral("至"), edToDate));
  head->addWidget(edToDate);
  head->addStretch();
  head->addWidget(BtnQuery);
  head->addWidget(BtnExit);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(head);
  layout->addWidget(PageControl1, 1);
  // Tab leads from the number through both dates to the button, the order in which a search is
  // filled in.
  setTabOrder(Edit_ZYH, edFromDate);
  setTabOrder(edFromDate, edToDate);
  setTabOrder(edToDate, BtnQuery);

  connect(BtnQuery, &QPushButton::clicked, this, [this] { BtnQueryClick(); });
  connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
  // The connection is to the selection model the grid has at this moment. A Qt view gets a new one
  // when its model is replaced, so swapping the grid's model later would stop the details from
  // following.
  connect(DBGridYJD->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { srcGetGZYJDDataChange(); });
  connect(DBGridCF->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { srcGetGZCFDDataChange(); });
  // The filter sees key presses before the line edit does, which lets the form redefine Enter for
  // this field alone.
  Edit_ZYH->installEventFilter(this);
}

void TfrmZYSF_BRDSFXMCX::showEvent(QShowEvent* event) {
  TfrmOperateModel::showEvent(event);
  // Only the first show sets the dates and the focus; hiding and showing the window again keeps
  // the range the user chose.
  if (shown_) return;
  shown_ = true;
  const QDate today = ServerToday();
  edFromDate->setDate(today);
  edToDate->setDate(today);
  Edit_ZYH->setFocus();
}

// Enter in the number field moves to the button when something other than spaces was typed. With a
// blank field it is swallowed all the same, so the focus stays and no default handling follows.
bool TfrmZYSF_BRDSFXMCX::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Edit_ZYH && event->type() == QEvent::KeyPress && IsEnterKey(static_cast<QKeyEvent*>(event)->key())) {
    if (!Edit_ZYH->text().trimmed().isEmpty()) BtnQuery->setFocus();
    return true;
  }
  return TfrmOperateModel::eventFilter(watched, event);
}

void TfrmZYSF_BRDSFXMCX::BtnQueryClick() {
  // The days are written as yyyyMMdd because the queries compare them as text, and in this form
  // text order is date order: 20240131 sorts before 20240201.
  const UnchargedSearch s{Edit_ZYH->text(), edFromDate->date().toString(QStringLiteral("yyyyMMdd")),
                          edToDate->date().toString(QStringLiteral("yyyyMMdd"))};
  try {
    switch (PageControl1->currentIndex()) {
      case kDocuments:
        // The query runs before SetListRows is entered, so if it throws, the grid is untouched.
        SetListRows(DBGridYJD, UnchargedMedTechDocuments(HisDb(), s));
        // With rows in the list, loading the details is left to the row-change connection. An
        // empty list has no row to become current, so the handler is called directly to clear the
        // old details.
        if (ListRowCount(DBGridYJD) == 0) srcGetGZYJDDataChange();
        break;
      case kPrescriptions:
        SetListRows(DBGridCF, UnchargedPrescriptions(HisDb(), s));
        if (ListRowCount(DBGridCF) == 0) srcGetGZCFDDataChange();
        break;
      default:
        // Reached for kRequests; this tab has a single grid, so nothing has to be refreshed after
        // it.
        SetListRows(DBGridYZ, UnchargedDrugRequests(HisDb(), s));
        break;
    }
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("查询待收费项目出错."), e.text());
  }
}

// Reloads the item lines for the current document. A null key means there is no current document
// and empties the detail grid instead of querying.
void TfrmZYSF_BRDSFXMCX::srcGetGZYJDDataChange() {
  const QVariant document = ListValue(DBGridYJD, QStringLiteral("YJDJH0"));
  try {
    if (document.isNull()) ClearListRows(DBGridYJDMX);
    else SetListRows(DBGridYJDMX, MedTechDocumentLines(HisDb(), document.toLongLong()));
  } catch (const DbError& e) {
    // Caught here because the handler also runs from a Qt signal, and an exception must not leave
    // a slot through Qt's signal delivery.
    ShowDbError(QStringLiteral("错误"), QStringLiteral("读取医技单明细出错."), e.text());
  }
}

// The same for prescriptions, keyed by CFLSH0. It runs on row changes and also directly from
// BtnQueryClick when the search found nothing.
void TfrmZYSF_BRDSFXMCX::srcGetGZCFDDataChange() {
  const QVariant serial = ListValue(DBGridCF, QStringLiteral("CFLSH0"));
  try {
    if (serial.isNull()) ClearListRows(DBGridCFMX);
    else SetListRows(DBGridCFMX, PrescriptionDrugLines(HisDb(), serial.toLongLong()));
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("读取处方明细出错."), e.text());
  }
}

}  // namespace his::charges
