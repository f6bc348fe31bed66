/*
 * Lists settlements by date and inpatient number and cancels the selected one, taking back its
 * insurer charges and its invoice. Selecting a row loads its items and split parts and presets the
 * two check boxes, which later decide what is sent outside. The cancel asks its questions first,
 * then opens one transaction for the hospital's record, the newborn's and the stay's insurer
 * reversals and the invoice, and commits near the end. Insurer reversals cannot be rolled back
 * with the database, so each confirmed one is noted in a member list and reported if the cancel
 * fails. Requests and replies travel through the shared insurance::YB() record.
 */
#include "settlement/settle_cancel_form.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include "cashier/ebill_service.h"
#include "cashier/nontax_service.h"
#include "core/db/transaction_guard.h"
#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "insurance/newborn_insurance.h"
#include "insurance/yb_exchange.h"
#include "insurance/yb_rules_service.h"
#include "insurance/yb_session.h"
#include "insurance/yb_wait_form.h"
#include "insurance/yb_wait_service.h"
#include "printing/invoicing_link.h"
#include "settlement/rows_model.h"
#include "settlement/settle_cancel_service.h"
#include "settlement/settle_dialogs_service.h"
#include "settlement/settle_lookups.h"
#include "settlement/settle_run.h"
#include "settlement/settle_session.h"
#include "settlement/yb_ledger.h"

namespace his::settlement {

namespace {

// Only the shown columns are listed; Value() reads the fetched rows directly, so fields such as
// ZYID00 or FBBH00 are available without a column here.
const std::vector<GridColumn> kListColumns = {
    {"JZDH00", "流水号"},       {"PJXH00", "票据序号"},     {"ZYH000", "住院号"},       {"YBZYH0", "医保住院号"},
    {"XM0000", "病人姓名"},     {"XB0000", "性别"},         {"HJJE00", "总金额"},       {"ZFJE00", "现金支付"},
    {"GRZHZF", "医保个人账户"}, {"TCJJZF", "医保统筹基金"}, {"SBGRZH", "商保个人支付"}, {"SBTCJJ", "商保统筹基金"},
    {"CZYXM0", "操作员"},       {"JZRQ00", "结算日期"},     {"JZSJ00", "结算时间"},     {"YBJZRQ", "医保结算日期"},
    {"YBJZSJ", "医保结算时间"}};
const std::vector<GridColumn> kItemColumns = {
    {"JZDH00", "流水号"}, {"XMBH00", "项目编号"}, {"XMMC00", "项目名称"}, {"XMJE00", "项目金额"}};
const std::vector<GridColumn> kSplitColumns = {
    {"ZYH000", "住院号"},   {"XM0000", "姓名"},     {"YBDJH0", "医保单据号"}, {"YBDHCX", "冲销单据"}, {"BRZJE0", "总金额"},
    {"TCJJZF", "统筹支付"}, {"GRZHZF", "账户支付"}, {"ZFJE00", "个人支付"},   {"DBZMC0", "单病种名称"}};

// Document and stay numbers use "0" as well as an empty text for "none": " 0 " is not given, "120"
// is.
bool Given(const QString& v) { return !v.trimmed().isEmpty() && v.trimmed() != QLatin1String("0"); }

QString Param(const char* name, const char* def) {
  return StoreParam(QString::fromLatin1(name), QString::fromLatin1(def)).trimmed();
}

// Used on failure paths where the first error is about to be shown; an error from the rollback
// itself is dropped so that it does not replace it.
void RollBack() {
  try {
    HisDb().rollback();
  } catch (const DbError&) {
  }
}

}  // namespace

// Builds the widgets and wires the signals without touching the database; the list stays empty
// until the cashier presses refresh. The window deletes itself on closing, so it has to be created
// on the heap and its pointer not used after close().
TfrmZYSF_CANCEL_JS0000::TfrmZYSF_CANCEL_JS0000(QWidget* parent) : TfrmOperateModel(parent) {
  setObjectName(QStringLiteral("frmZYSF_CANCEL_JS0000"));
  setWindowTitle(QStringLiteral("取消病人结算记录"));
  setAttribute(Qt::WA_DeleteOnClose);
  GroupBox1 = new QGroupBox(QStringLiteral("查询在院病人的已结算的信息"), this);
  edZYH000 = new QLineEdit(GroupBox1);
  edZYH000->setObjectName(QStringLiteral("edZYH000"));
  edJSKSRQ = new QDateEdit(QDate::currentDate(), GroupBox1);
  edJSKSRQ->setObjectName(QStringLiteral("edJSKSRQ"));
  edJSJSRQ = new QDateEdit(QDate::currentDate(), GroupBox1);
  edJSJSRQ->setObjectName(QStringLiteral("edJSJSRQ"));
  for (QDateEdit* e : {edJSKSRQ, edJSJSRQ}) e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  BtnRefresh = new QPushButton(QStringLiteral("刷新(&R)"), GroupBox1);
  BtnExit = new QPushButton(QStringLiteral("退出(&X)"), GroupBox1);
  auto* g1 = new QHBoxLayout(GroupBox1);
  g1->addWidget(new QLabel(QStringLiteral("住院号"), GroupBox1));
  g1->addWidget(edZYH000);
  g1->addWidget(new QLabel(QStringLiteral("结算日期"), GroupBox1));
  g1->addWidget(edJSKSRQ);
  g1->addWidget(new QLabel(QStringLiteral("至"), GroupBox1));
  g1->addWidget(edJSJSRQ);
  g1->addWidget(BtnRefresh);
  g1->addWidget(BtnExit);

  auto* panel3 = new QWidget(this);
  Label4 = new QLabel(QStringLiteral("已结算的记录列表："), panel3);
  btnOK = new QPushButton(QStringLiteral("取消结算状态(&Q)"), panel3);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  // Stays disabled until RowChanged finds a loaded list.
  btnOK->setEnabled(false);
  cbYBCX = new QCheckBox(QStringLiteral("不发送医保冲销请求"), panel3);
  cbYBCX->setObjectName(QStringLiteral("cbYBCX"));
  ChBSFZYFP = new QCheckBox(QStringLiteral("是否作废财政发票"), panel3);
  ChBSFZYFP->setObjectName(QStringLiteral("ChBSFZYFP"));
  ChBSFZYFP->setChecked(true);
  auto* p3 = new QHBoxLayout(panel3);
  p3->addWidget(Label4);
  p3->addStretch();
  p3->addWidget(cbYBCX);
  p3->addWidget(ChBSFZYFP);
  p3->addWidget(btnOK);

  model1_ = new QStandardItemModel(this);
  model2_ = new QStandardItemModel(this);
  modelDbz_ = new QStandardItemModel(this);
  DBGrid1 = RowsGrid(this, "DBGrid1", model1_);
  DBGrid2 = RowsGrid(this, "DBGrid2", model2_);
  GroupBoxDBZ = new QGroupBox(QStringLiteral("分开结算记录"), this);
  DBGridEhdbz = RowsGrid(GroupBoxDBZ, "DBGridEhdbz", modelDbz_);
  Paneldbz = new QWidget(GroupBoxDBZ);
  Button1 = new QPushButton(QStringLiteral("单个冲销"), Paneldbz);
  Button2 = new QPushButton(QStringLiteral("全部冲销"), Paneldbz);
  auto* pd = new QHBoxLayout(Paneldbz);
  pd->addWidget(Button1);
  pd->addWidget(Button2);
  auto* gd = new QVBoxLayout(GroupBoxDBZ);
  gd->addWidget(DBGridEhdbz);
  gd->addWidget(Paneldbz);
  GroupBoxDBZ->hide();
  Paneldbz->hide();
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(DBGrid2, 1);
  bottom->addWidget(GroupBoxDBZ, 1);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(GroupBox1);
  layout->addWidget(panel3);
  layout->addWidget(DBGrid1, 2);
  layout->addLayout(bottom, 1);
  resize(1000, 600);
  // In a Qt dialog an auto-default button is pressed by Enter; switching this off keeps Enter in
  // an edit field from starting an action such as the cancel.
  for (QPushButton* b : {BtnRefresh, BtnExit, btnOK, Button1, Button2}) b->setAutoDefault(false);

  connect(BtnRefresh, &QPushButton::clicked, this, [this] { BtnRefreshClick(); });
  connect(BtnExit, &QPushButton::clicked, this, [this] { close(); });
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(Button1, &QPushButton::clicked, this, [this] { SplitButton(false); });
  connect(Button2, &QPushButton::clicked, this, [this] { SplitButton(true); });
  // The connection is to the grid's present selection model. RowsGrid has already set the item
  // model, and refills only clear that model; a later setModel() would replace the selection model
  // and silently end this connection.
  connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { RowChanged(); });
}

void TfrmZYSF_CANCEL_JS0000::showEvent(QShowEvent* event) {
  TfrmOperateModel::showEvent(event);
  // The presets belong to the first showing only; when the window is hidden and shown again the
  // cashier's dates and tick are kept.
  if (shown_) return;
  shown_ = true;
  edJSKSRQ->setDate(QDate::currentDate());
  edJSJSRQ->setDate(QDate::currentDate());
  const bool nonTax = Session().NonTaxBillOn == QLatin1String("Y") || Session().NonTaxBillOn == QLatin1String("M");
  const bool eBills = Param("ZY_SFQYXPJJK", "N").toUpper() != QLatin1String("N");
  // The box has a meaning only with electronic bills or the non-tax platform in use. Otherwise it
  // is hidden and unticked, so the void step reads false from it.
  ChBSFZYFP->setVisible(eBills || nonTax);
  ChBSFZYFP->setChecked(eBills || nonTax);
}

void TfrmZYSF_CANCEL_JS0000::BtnRefreshClick() {
  cbYBCX->setChecked(false);
  try {
    rows_ = LoadSettlementsForCancel(HisDb(), edJSKSRQ->date().toString(QStringLiteral("yyyyMMdd")),
                                     edJSJSRQ->date().toString(QStringLiteral("yyyyMMdd")), edZYH000->text());
  } catch (const DbError& e) {
    // Emptying the rows keeps a failed read from leaving the earlier list available for
    // cancelling.
    rows_ = {};
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("读取结算记录失败！"), e.text());
  }
  FillRowsModel(model1_, rows_, kListColumns);
  if (rows_.size() == 0)
    ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("没有查找到符合条件的病人结算信息！"), BoxInfo);
  else
    DBGrid1->selectRow(0);
  // Called explicitly because an empty list selects no row, yet the button must still be disabled
  // and the detail grids emptied.
  RowChanged();
}

void TfrmZYSF_CANCEL_JS0000::SelectRow(int index) {
  // Value() follows the current index, not the highlight, so the current index is set as well as
  // the selection.
  DBGrid1->setCurrentIndex(model1_->index(index, 0));
  DBGrid1->selectRow(index);
}

// Reads a field of the current row as trimmed text, falling back to the first row when the grid
// has no current one. The grid's row number indexes rows_ directly, which holds only while the
// model keeps the fetched order; sorting the grid would make the cancel act on another settlement.
QString TfrmZYSF_CANCEL_JS0000::Value(const char* column) const {
  const int r = DBGrid1->currentIndex().isValid() ? DBGrid1->currentIndex().row() : 0;
  return rows_.value(r, QString::fromLatin1(column)).toString().trimmed();
}

void TfrmZYSF_CANCEL_JS0000::RowChanged() {
  btnOK->setEnabled(rows_.size() > 0);
  Paneldbz->hide();
  if (rows_.size() == 0) {
    model2_->clear();
    GroupBoxDBZ->hide();
    return;
  }
  // The insurer box is preset anew for each row, so a tick made for one settlement does not carry
  // over to the next.
  p_setfsyb00(QStringLiteral("0"));
  try {
    LoadSplitSettlements(Value("ZYID00").toLongLong(), Value("JZDH00").toLongLong());
    // With the non-tax platform on, the void box follows the row: ticked when JDPH00 holds a
    // value, unticked when it is empty. In other setups the box keeps its state between rows.
    if (Session().NonTaxBillOn == QLatin1String("Y") || Session().NonTaxBillOn == QLatin1String("M"))
      ChBSFZYFP->setChecked(!Value("JDPH00").isEmpty());
    FillRowsModel(model2_, SettlementItemRows(HisDb(), Value("JZDH00").toLongLong()), kItemColumns);
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("读取结算明细失败！"), e.text());
  }
}

// Presets the "send no insurer reversal" box from the current row. Its enabled state matters as
// much as its tick: Cancel() asks for a supervisor only when the box is ticked and enabled, that
// is, when the tick was the cashier's choice and not forced here.
void TfrmZYSF_CANCEL_JS0000::p_setfsyb00(const QString& flag) {
  if (flag == QLatin1String("1") || rows_.size() == 0) return;
  if (Value("FBBH00") != QLatin1String("3")) {
    // Nothing is sent for a self-pay settlement.
    cbYBCX->setChecked(true);
    cbYBCX->setEnabled(false);
    return;
  }
  // A baby's settlement starts ticked and locked, another insured one unticked and open.
  const bool baby = !Value("YEXM00").isEmpty();
  cbYBCX->setChecked(baby);
  cbYBCX->setEnabled(!baby);
  // A baby's row whose YBDJH0 is not "0" has its box opened again and unticked, so by default its
  // reversal is sent. With YBDJH0 "0" the locked tick from above stands.
  if (baby && Value("YBDJH0") != QLatin1String("0")) {
    cbYBCX->setChecked(false);
    cbYBCX->setEnabled(true);
  }
}

void TfrmZYSF_CANCEL_JS0000::LoadSplitSettlements(qint64 stay, qint64 settlement) {
  // Emptied first, so that with the parameter at "N" the refill below clears the previous row's
  // parts and the group is hidden.
  splits_ = {};
  if (Param("ZY_DBZCEFKJS", "N").toUpper() != QLatin1String("N")) splits_ = SplitSettlementRows(HisDb(), stay, settlement);
  FillRowsModel(modelDbz_, splits_, kSplitColumns);
  GroupBoxDBZ->setVisible(splits_.size() > 0);
  DBGridEhdbz->setVisible(splits_.size() > 0);
  Paneldbz->hide();
}

// Reverses the split parts of a settlement, one part or all, either by local marks only (`send`
// false) or by a request and reply for each part. Returns false when a request file cannot be
// written or the wait does not end in Ok. It neither commits nor rolls back: the caller owns the
// transaction and must undo it on false, then report what the insurer had already confirmed.
bool TfrmZYSF_CANCEL_JS0000::ReverseSplitSettlements(bool all, bool send, qint64 stay, qint64 patient,
                                                     qint64 settlement) {
  Database& db = HisDb();
  const CancelPatient p = ReadCancelPatient(db, patient);
  insurance::YBExchangeValues& yb = insurance::YB();
  yb.YBReplyCardNo = p.cardNo;
  yb.YBReplyId = p.insuredId;
  if (!send) {
    MarkSplitPartsLocally(db, stay, settlement, all);
    return true;
  }
  // The parts go one after another, since the single shared record carries the document to reverse
  // out and the reply serial back; two exchanges at once would overwrite each other.
  for (const SplitPart& part : SplitPartsToReverse(db, stay, settlement, all)) {
    yb.YBReplyCxdjh = part.insurerDocument;
    insurance::YBRequestFile request(QStringLiteral("[zysfcx]"));
    request.add(QStringLiteral("cardno"), p.cardNo)
        .add(QStringLiteral("id0000"), p.insuredId)
        .add(QStringLiteral("cxdjh0"), part.insurerDocument);
    // The exchange folder depends on the patient: rural flag "1" uses the NH folder, other values
    // the YB folder.
    const QString folder = p.ruralFlag == QLatin1String("1") ? insurance::NHExchangeDir() : insurance::YBExchangeDir();
    if (!insurance::SaveYBRequest(request, folder)) return false;
    if (insurance::WaitForYBReply(QStringLiteral("Timer_ZYCX")) != insurance::YBWaitResult::Ok) return false;
    // Copied out at once, because the next part's reply lands in the same field.
    const QString serial = yb.YBReplyDjlsh;
    // Noted before the database writes below: if they throw, the insurer has still reversed this
    // part and TellConfirmedAfterRollback must be able to name it.
    confirmed_ << serial;
    confirmedKinds_ << qMakePair(QStringLiteral("0"), serial);
    const ProcMessage m = RegisterSplitReversalReply(db, patient, part, serial, Session().OperatorId);
    if (!m.ok()) {
      ShowMessageDialog(QStringLiteral("医保接口返回记录保存失败"), m.user, m.system);
      return true;
    }
    MarkSplitPartReversed(db, stay, part.settlement, serial);
  }
  return true;
}

void TfrmZYSF_CANCEL_JS0000::SplitButton(bool all) {
  if (rows_.size() == 0) return;
  const qint64 stay = Value("ZYID00").toLongLong(), patient = Value("BRID00").toLongLong();
  // The list's own settlement stands for "all"; for a single part it is replaced by that part's
  // JZDH00 from the split grid.
  qint64 settlement = Value("JZDH00").toLongLong();
  if (!all) {
    const int r = DBGridEhdbz->currentIndex().isValid() ? DBGridEhdbz->currentIndex().row() : 0;
    settlement = splits_.value(r, QStringLiteral("JZDH00")).toLongLong();
    // No part to act on: an empty split list gives 0 here.
    if (settlement == 0) return;
  }
  // The lists must hold this click's confirmations alone, or a later failure would report
  // reversals of an earlier settlement.
  confirmed_.clear();
  confirmedKinds_.clear();
  // Outside a cancel the parts' marks are this click's own work: they are
  // committed here, so no write stays open while the cashier looks on.
  try {
    TransactionGuard tx(HisDb());
    if (!ReverseSplitSettlements(all, !cbYBCX->isChecked(), stay, patient, settlement)) {
      tx.rollback();
      // Reported under the settlement of the main list, also when a single part was chosen.
      TellConfirmedAfterRollback(stay, patient, Value("JZDH00").toLongLong());
      return;
    }
    tx.commit();
  } catch (const DbError& e) {
    RollBack();
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("医保冲销记录保存失败！"), e.text());
    TellConfirmedAfterRollback(stay, patient, Value("JZDH00").toLongLong());
    return;
  }
  // Reloaded so that the grid shows the marks just committed.
  LoadSplitSettlements(Value("ZYID00").toLongLong(), Value("JZDH00").toLongLong());
}

bool TfrmZYSF_CANCEL_JS0000::SupervisorAllowsKeepingInsurer() {
  const qint64 settlement = Value("JZDH00").toLongLong();
  // The settlement number is captured by value before the dialog opens. The record is written
  // through the database object handed to the callback, not through HisDb(), so it does not depend
  // on the cancel's transaction.
  return insurance::SupervisorAllowsKeepingInsurer(this, [settlement](Database& own, int supervisor) {
    RecordKeptInsurerSettlement(own, Session().OperatorId, supervisor, settlement);
  });
}

// Reverses one insurer document in a single exchange and notes the confirmed serial. Cancel() uses
// it for the stay's own document and again for the one kept under BJZYH0 and BJDJH0. False means
// no confirmation was received; the database work of the cancel must then be undone.
bool TfrmZYSF_CANCEL_JS0000::ReverseWhole(const QString& kind, const QString& stayNo, const QString& document,
                                          qint64 stay) {
  insurance::YBExchangeValues& yb = insurance::YB();
  // WriteYBRequestFile gets neither number as an argument; they are handed over in the shared
  // record and so must be set before the call.
  yb.YBReplyZylsh = stayNo;
  yb.YBReplyCxdjh = document;
  if (!insurance::WriteYBRequestFile(QStringLiteral("住院收费_住院收费冲销"), QString::number(stay), ruralFlag_, kind)) {
    // The work is undone before the box opens, so no locks are held while the cashier reads it.
    RollBack();
    ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("医保接口文件生成不成功,操作失败!"), BoxInfo);
    return false;
  }
  insurance::YBWaitOptions options;
  options.kind = kind;
  if (insurance::WaitForYBReply(QStringLiteral("Timer_ZYCX"), options) != insurance::YBWaitResult::Ok) return false;
  // Cancel() relies on this append: after a true return it takes confirmed_.last() as the serial
  // for the ledger.
  confirmed_ << yb.YBReplyDjlsh;
  confirmedKinds_ << qMakePair(kind, yb.YBReplyDjlsh);
  return true;
}

// Runs after a cancel that did not complete. It must follow the rollback, since its own writes
// would otherwise be undone together with the cancel's.
void TfrmZYSF_CANCEL_JS0000::KeepNewbornReversals() {
  if (newbornReversed_.isEmpty()) return;
  // The insurer took the newborn's upload back though the cancel did not
  // stay: the settlement is marked not uploaded, so that it can be sent again.
  const qint64 stay = Value("ZYID00").toLongLong();
  QStringList documents;
  try {
    for (const auto& [settlement, document] : newbornReversed_) {
      insurance::KeepNewbornDocument(HisDb(), stay, settlement, QString());
      documents << document;
    }
    ShowCaptionedBox(QStringLiteral("提示"),
                     QStringLiteral("医保中心已冲销婴儿的医保费用,冲销单据号:") + documents.join(QLatin1Char(',')) +
                         QStringLiteral(",但取消结算未完成,请到“新生儿数据异常补传”窗口重新上传!"),
                     BoxWarning);
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"),
                QStringLiteral("医保中心已冲销婴儿的医保费用,但本系统保存失败,请与医保中心核对!"), e.text());
  }
  // Cleared whether or not the saving succeeded, so the same reversals are not reported twice.
  newbornReversed_.clear();
}

// Reports insurer confirmations that outlived a rollback and writes a ledger entry for each. It
// has to be called after the rollback, or the entries would go down with it. Without confirmations
// it does nothing, so failure paths may call it without checking first.
void TfrmZYSF_CANCEL_JS0000::TellConfirmedAfterRollback(qint64 stay, qint64 patient, qint64 settlement) {
  if (confirmed_.isEmpty()) return;
  // The insurer holds these reversals though the hospital's side rolled
  // back: the cashier is told, and the ledger keeps them.
  ShowCaptionedBox(QStringLiteral("提示"),
                   QStringLiteral("医保中心已冲销该结算,冲销单据号:") + confirmed_.join(QLatin1Char(',')) +
                       QStringLiteral(",但取消结算未完成,请与医保中心核对!"),
                   BoxWarning);
  // The rows are the settlement's of the stay, each a chain of its own, with
  // no reply amounts.
  SettlementRun run;
  // The run is filled only with the stay's identity from the current row, so the selection must
  // not have moved since the cancel began.
  run.ZYID00 = stay;
  run.BRID00 = patient;
  run.inpatientNo = Value("ZYH000");
  run.YBZYH0 = Value("YBZYH0");
  run.BJZYH0 = Value("BJZYH0");
  run.ledgerOn = Param("ZY_SFBCYBJKRZ", "N").toUpper() == QLatin1String("Y");
  // Each confirmation keeps the kind it was sent under. A stay reversed under kind "0" and then
  // under the third-folder kind leaves two entries, each with its own serial.
  for (const auto& [kind, serial] : confirmedKinds_) {
    run.ledger = {};
    WriteYBLog(HisDb(), run, {kYBLogReversed, kind, 3, settlement, serial, QStringLiteral("Y")},
               insurance::YBExchangeValues{});
  }
}

bool TfrmZYSF_CANCEL_JS0000::btnOKClick() {
  if (rows_.size() == 0) return false;
  // Disabled while the cancel runs, because its questions and waits may let the window take
  // another click.
  btnOK->setEnabled(false);
  // All three lists start empty, so the failure reports below name reversals of this attempt only.
  confirmed_.clear();
  confirmedKinds_.clear();
  newbornReversed_.clear();
  bool done = false;
  try {
    done = Cancel();
  } catch (const DbError& e) {
    // Rolled back first: the report after it writes ledger entries that must not belong to the
    // failed transaction.
    RollBack();
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("取消结算失败！"), e.text());
    TellConfirmedAfterRollback(Value("ZYID00").toLongLong(), Value("BRID00").toLongLong(),
                               Value("JZDH00").toLongLong());
  }
  if (!done) KeepNewbornReversals();
  if (done) {
    // close() on a window with WA_DeleteOnClose only schedules the deletion, so the return below
    // still runs on a living object.
    close();
    return true;
  }
  btnOK->setEnabled(true);
  return false;
}

// Does the whole cancel for the current row and returns false when it stops early. Questions, the
// supervisor's consent and the connection checks come before the transaction; inside it the
// hospital's record is cancelled first, so a refusal there costs no insurer reversal. The insurer
// follows, then the invoice and the commit.
bool TfrmZYSF_CANCEL_JS0000::Cancel() {
  Database& db = HisDb();
  const qint64 settlement = Value("JZDH00").toLongLong(), stay = Value("ZYID00").toLongLong(),
               patient = Value("BRID00").toLongLong();
  const QString ybdjh = Value("YBDJH0"), ybzyh = Value("YBZYH0"), sydjh = Value("SYDJH0"),
                bjzyh = Value("BJZYH0"), bjdjh = Value("BJDJH0"), baby = Value("YEXM00");
  const CancelPatient p = ReadCancelPatient(db, patient);
  // Kept in a member because ReverseWhole reads it when it writes the request file.
  ruralFlag_ = p.ruralFlag;
  insurance::YBExchangeValues& yb = insurance::YB();
  yb.YBRequestSfzhao = p.identityNo;
  // Only an unticked box is preset again; doing it for a ticked one would discard the cashier's
  // choice to keep the insurer's settlement.
  if (!cbYBCX->isChecked()) p_setfsyb00(QStringLiteral("0"));

  // Example: YBDJH0 "8801" with YBZYH0 "0" is an insurer's settlement on a stay without an insured
  // number, so the first question is asked, and the "0" also keeps the insurer block below from
  // running.
  const QString question = Given(ybdjh) && ybzyh == QLatin1String("0")
                               ? QStringLiteral("结算单属于医保结算记录，确定非医保病人进行取消结算吗?")
                               : QStringLiteral("确定对该病人进行取消结算记录吗?");
  if (!AskYesNo(question, QStringLiteral("取消结算确认"))) return false;
  if (!AskYesNo(QStringLiteral("请收回病人手中的原发票及其它相关的票据,确认已收回了吗?"), QStringLiteral("票据回收确认")))
    return false;
  // Keeping the insurer's settlement of an insured stay while the hospital's
  // is cancelled is a supervisor's decision, and it is recorded.
  const bool insured = Given(ybzyh) && Value("FBBH00") == QLatin1String("3");
  // A disabled tick was set by p_setfsyb00 and needs no consent; only a tick the cashier could
  // have removed does.
  if (insured && cbYBCX->isChecked() && cbYBCX->isEnabled() && !SupervisorAllowsKeepingInsurer()) return false;

  // Three outcomes are told apart further down: "0" skips the insurer's reversal, an empty text
  // stops the cancel when a reversal is due, and another value is the document sent for reversal.
  const QString document = ReversalDocumentOf(db, stay, settlement);
  const cashier::EBillSettings eSettings = cashier::SessionEBillSettings();
  const int eBill = cashier::GetEBillState(db, eSettings);
  // State 2 stops here, before a write or an insurer request, since the invoice step comes last
  // and could no longer prevent them.
  if (eBill == 2) {
    ShowCaptionedBox(QStringLiteral("错误"), QStringLiteral("新财政发票远程连接失败,无法正常打印发票！"), BoxError);
    return false;
  }
  const printing::KPSettings kp = printing::SessionKPSettings();
  // An unreachable invoicing system stops the cancel only when the electronic-bill state is -1; in
  // state 0 or 1 the void goes through the electronic-bill service instead.
  if (kp.inUse() && printing::ConnectKP(db, kp) == 0 && eBill == -1) {
    ShowCaptionedBox(QStringLiteral("错误"), QStringLiteral("连接开票系统不成功,请检查系统！"), BoxError);
    return false;
  }
  const bool newbornsOn = Param("ZY_XSEYBDJ", "N").toUpper() == QLatin1String("Y");

  // Opened after the questions above, so that no transaction waits for the cashier's answers to
  // them.
  TransactionGuard tx(db);
  const ProcMessage m = CancelSettlementRecord(db, settlement, Session().OperatorId, Session().OperatorName);
  if (!m.ok()) {
    tx.rollback();
    ShowMessageDialog(QStringLiteral("操作失败"), m.user, m.system);
    return false;
  }
  // A newborn's upload is taken back once the cancel has passed its own
  // checks, inside its work; an upload the insurer keeps stops the cancel,
  // since a cancelled settlement's upload could no longer be reached.
  if (newbornsOn && !baby.isEmpty()) {
    const insurance::NewbornCancelResult nb = insurance::CancelNewbornYBCharges(baby, QStringLiteral("N"), settlement, stay);
    // Stored before the outcome is checked: some uploads may have been reversed even when others
    // failed, and btnOKClick reports them from this member.
    newbornReversed_ = nb.reversed;
    if (nb.waitEnded || !nb.failed.isEmpty()) {
      tx.rollback();
      if (!nb.heldBack.message.isEmpty())
        ShowMessageDialog(nb.heldBack.caption, nb.heldBack.message, nb.heldBack.detail);
      ShowCaptionedBox(QStringLiteral("提示"),
                       QStringLiteral("新生儿医保费用冲销未成功,不能取消婴儿的结算!\n") +
                           nb.failed.join(QLatin1Char('\n')),
                       BoxWarning);
      return false;
    }
  }
  const bool ledgerOn = Param("ZY_SFBCYBJKRZ", "N").toUpper() == QLatin1String("Y");
  if (Given(ybzyh) && document != QLatin1String("0") && !cbYBCX->isChecked()) {
    // The session's folder is set for each patient: the railway one, or the original put back, so
    // that a railway patient does not leave his folder to the next one.
    if (!Session().TLExchangeDir.isEmpty())
      Session().YBExchangeDir =
          insurance::IsRailwayYBPatient(db, patient) ? Session().TLExchangeDir : Session().YBExchangeDirOrig;
    const bool maternity = Given(sydjh);
    // Set in both cases, because the value stays in the session; an ordinary stay after a
    // maternity one must find it empty.
    Session().YBInterfaceKind = maternity ? QStringLiteral("sy") : QString();
    const QString kind = maternity ? QStringLiteral("1") : QStringLiteral("0");
    yb.YBReplyId = p.insuredId;
    yb.YBReplyCardNo = p.cardNo;
    if (document.isEmpty()) {
      tx.rollback();
      ShowCaptionedBox(QStringLiteral("提示"),
                       QStringLiteral("医保收费冲销生成接口文件失败，查找不到对应的医保冲销单据号！"), BoxInfo);
      return false;
    }
    // A count of 2 means the settlement was split, and its parts are reversed one by one; other
    // counts are reversed as one document.
    if (CountDBZSplitSettlements(db, LoadSettleLookupParams(), stay, settlement) == 2) {
      if (!ReverseSplitSettlements(true, true, stay, patient, settlement)) {
        tx.rollback();
        TellConfirmedAfterRollback(stay, patient, settlement);
        return false;
      }
    } else {
      if (!ReverseWhole(kind, ybzyh, document, stay)) {
        tx.rollback();
        TellConfirmedAfterRollback(stay, patient, settlement);
        return false;
      }
      if (ledgerOn) MarkLedgerReversed(db, settlement, stay, confirmed_.last(), false);
    }
    // A second insurer document exists only when both numbers are given; with BJDJH0 "0" this step
    // is skipped.
    if (Given(bjdjh) && Given(bjzyh)) {
      // Set again because the exchange before this one went through the same shared record.
      yb.YBReplyId = p.insuredId;
      yb.YBReplyCardNo = p.cardNo;
      if (!ReverseWhole(insurance::kKindThirdFolder, bjzyh, bjdjh, stay)) {
        tx.rollback();
        TellConfirmedAfterRollback(stay, patient, settlement);
        return false;
      }
      // The last argument tells this ledger mark from the one for the stay's own document, which
      // passes false.
      if (ledgerOn) MarkLedgerReversed(db, settlement, stay, confirmed_.last(), true);
    }
  }
  // Repeats the condition of the insurer block above; the two must be changed together, or newborn
  // uploads would be taken back without the stay's own reversal.
  const bool insurerReversed = Given(ybzyh) && document != QLatin1String("0") && !cbYBCX->isChecked();
  if (!VoidInvoiceAndCommit(tx, eBill, stay, patient, settlement)) return false;
  // The cancel is kept: the newborns' uploads of the stay follow it back.
  if (newbornsOn && insurerReversed) {
    // An empty name with "Y" is the call for the stay's newborns, against the baby's name with "N"
    // before the commit. A failure here is only shown, since the cancel is already committed.
    const insurance::NewbornCancelResult nb = insurance::CancelNewbornYBCharges(QString(), QStringLiteral("Y"), settlement, stay);
    if (!nb.failed.isEmpty())
      ShowCaptionedBox(QStringLiteral("提示"),
                       QStringLiteral("结算已取消,但以下新生儿医保费用冲销未成功,请到“新生儿数据异常补传”窗口冲销:\n") +
                           nb.failed.join(QLatin1Char('\n')),
                       BoxWarning);
  }
  return true;
}

// Ends the cancel's transaction by one of three routes, tried in order: the non-tax platform, the
// electronic-bill service, or a plain commit followed by the invoicing system. On the first two a
// refused void rolls everything back; on the third the commit comes first.
bool TfrmZYSF_CANCEL_JS0000::VoidInvoiceAndCommit(TransactionGuard& tx, int eBill, qint64 stay, qint64 patient,
                                                  qint64 settlement) {
  Database& db = HisDb();
  const QString serial = Value("PJXH00");
  const qint64 paper = Value("PJH000").toLongLong();
  const bool fiscalVoid = ChBSFZYFP->isChecked();
  const cashier::NonTaxSettings nonTax = cashier::SessionNonTaxSettings();
  if (nonTax.on()) {
    cashier::NonTaxCallRecord& call = cashier::NonTaxCallInfo();
    // Clears what an earlier call left in the shared record before the void is filled in.
    call = cashier::NonTaxCallRecord{};
    call.Code = cashier::kNonTaxVoid;
    call.Text = QStringLiteral("取消结算作废|") + serial;
    // The platform is told of the cancel with or without the tick; the tick only changes the flag,
    // "Y" or "N".
    call.Flag = fiscalVoid ? QStringLiteral("Y") : QStringLiteral("N");
    call.StayId = stay;
    call.SettlementNo = settlement;
    call.Result = cashier::SendNonTaxBill(db, nonTax, call);
    if (call.Result != 0) {
      tx.rollback();
      ShowMessageBox(QStringLiteral("取消结算已使用发票作废错误:") + call.ErrorText, BoxPlain);
      return false;
    }
    tx.commit();
    return true;
  }
  // State 2 has already stopped Cancel(), so only 0 and 1 are handled here; the others fall
  // through to the plain commit.
  if (eBill == 0 || eBill == 1) {
    // Without the tick the cancel is committed and the electronic bill is left as it is.
    if (fiscalVoid) {
      const int kind = eBill == 0 ? cashier::kEBillVoid : cashier::kEBillEmergencyVoid;
      cashier::CallBillRecord& bill = cashier::CallBillInfo();
      bill.BillState = eBill;
      bill.Kind = kind;
      bill.PatientId = patient;
      bill.SettlementNo = settlement;
      bill.ReceiptId = paper;
      bill.BillNo = serial;
      bill.CommitFlag = QStringLiteral("N");
      bill.Result = cashier::CallEBillService(db, cashier::SessionEBillSettings(), serial, kind, patient, settlement,
                                              paper, 0);
      if (bill.Result != 0) {
        tx.rollback();
        return false;
      }
      // Saved before the commit, so that the void's result and the cancelled settlement are kept
      // together.
      cashier::SaveEBillResult(db, serial, QStringLiteral("N"), kind, patient, settlement, paper, 0);
    }
    tx.commit();
    return true;
  }
  tx.commit();
  // The invoicing system voids after the cancel is kept; its failure leaves
  // the cancel committed and the attempt waiting in the re-transfer window.
  const printing::KPSettings kp = printing::SessionKPSettings();
  // Without the invoicing system the commit above was the last step.
  if (!kp.inUse()) return true;
  try {
    if (!printing::VoidKPInvoice(db, kp, kp.ZY_KP_ZYFPDYPLBH, serial, settlement)) {
      ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("开票系统作废票据失败！"), BoxInfo);
      return false;
    }
  } catch (const std::exception&) {
    // An exception is treated like a false answer: the cashier is told, and the commit stands.
    ShowCaptionedBox(QStringLiteral("信息提示"), QStringLiteral("开票系统作废票据失败!"), BoxInfo);
    return false;
  }
  return true;
}

}  // namespace his::settlement
