/*
 * Lets the cashier search discharged stays and undo the discharge of one of them. A search fills
 * the list model, whose reset enables or disables the cancel button. The cancel checks the age of
 * the discharge against the server's date, asks for confirmation, obtains a supervisor's leave
 * where needed, and only then hands a filled request to the service. The outcome is kept for the
 * caller and shown in boxes, and the window closes only after a committed cancel. Database,
 * exchanger and supervisor check can each be replaced from outside before use.
 */
#include "patients/discharge_cancel_form.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "insurance/yb_rules_service.h"
#include "insurance/yb_session.h"
#include "insurance/yb_wait_form.h"
#include "patients/desk_widgets.h"
#include "patients/stay_insurance_ids.h"

namespace his::patients {

namespace {

// The second string of each pair is the column name in the search result. The cancel also reads
// columns that are not listed here, such as BRID00, ZYID00 and YBZYH0, so they must stay in the
// query.
const QList<RecordListColumn> kColumns = {
    {"病区名称", "DQBQMC"}, {"床位号", "RYCWH0"},   {"住院号", "ZYH000"},   {"病案号", "MRN000"},   {"姓名", "XM0000"},
    {"性别", "XB0000"},     {"入院日期", "RYRQ00"}, {"入院时间", "RYSJ00"}, {"出院日期", "CYRQ00"}, {"出院时间", "CYSJ00"},
};

}  // namespace

TfrmZYSF_CYDJ00_Cancel::TfrmZYSF_CYDJ00_Cancel(QWidget* parent) : TfrmOperateModel(parent) {
  setObjectName(QStringLiteral("frmZYSF_CYDJ00_Cancel"));
  setWindowTitle(QStringLiteral("取消病人出院记录"));
  auto* root = new QVBoxLayout(this);
  auto* search = new QGroupBox(QStringLiteral("查询已出院的病人"), this);
  auto* grid = new QGridLayout(search);
  edZYH000 = NamedEdit(search, "edZYH000");
  edCYRQ00 = new QDateEdit(search);
  edCYRQ00->setObjectName(QStringLiteral("edCYRQ00"));
  edCYRQ00_END = new QDateEdit(search);
  edCYRQ00_END->setObjectName(QStringLiteral("edCYRQ00_END"));
  for (QDateEdit* d : {edCYRQ00, edCYRQ00_END}) d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  BtnRefresh = NamedButton(search, "BtnRefresh", "刷新(&R)");
  BtnExit = NamedButton(search, "BtnExit", "退出(&X)");
  grid->addWidget(new QLabel(QStringLiteral("住院号"), search), 0, 0);
  grid->addWidget(edZYH000, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("出院日期"), search), 0, 2);
  grid->addWidget(edCYRQ00, 0, 3);
  grid->addWidget(new QLabel(QStringLiteral("至"), search), 0, 4);
  grid->addWidget(edCYRQ00_END, 0, 5);
  grid->addWidget(BtnRefresh, 0, 6);
  grid->addWidget(BtnExit, 0, 7);
  root->addWidget(search);
  root->addWidget(new QLabel(QStringLiteral("已出院病人列表："), this));
  model_ = new RecordListModel(kColumns, this);
  DBGrid1 = NewRecordGrid(this, "DBGrid1", model_);
  root->addWidget(DBGrid1, 1);
  auto* bottom = new QHBoxLayout;
  cbYBCX = new QCheckBox(QStringLiteral("不发送医保冲销请求"), this);
  cbYBCX->setObjectName(QStringLiteral("cbYBCX"));
  btnOK = NamedButton(this, "btnOK", "取消出院状态(&Q)");
  btnOK->setEnabled(false);
  bottom->addWidget(cbYBCX);
  bottom->addStretch();
  bottom->addWidget(btnOK);
  root->addLayout(bottom);

  connect(BtnRefresh, &QPushButton::clicked, this, &TfrmZYSF_CYDJ00_Cancel::BtnRefreshClick);
  connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
  connect(btnOK, &QPushButton::clicked, this, &TfrmZYSF_CYDJ00_Cancel::btnOKClick);
  // The button follows the model's reset rather than the search code, so an empty result disables
  // it by itself.
  connect(model_, &QAbstractItemModel::modelReset, this, &TfrmZYSF_CYDJ00_Cancel::srcGetCYBRXXDataChange);
  edZYH000->installEventFilter(this);
}

Database& TfrmZYSF_CYDJ00_Cancel::database() const { return db_ ? *db_ : HisDb(); }

void TfrmZYSF_CYDJ00_Cancel::showEvent(QShowEvent* event) {
  TfrmOperateModel::showEvent(event);
  // The dates are preset on the first show only; hiding and showing the window again keeps the
  // range the cashier chose.
  if (shownOnce_) return;
  shownOnce_ = true;
  const QDate today = QDate::currentDate();
  edCYRQ00->setDate(today);
  edCYRQ00_END->setDate(today);
  edZYH000->setFocus();
}

bool TfrmZYSF_CYDJ00_Cancel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edZYH000 && event->type() == QEvent::KeyPress &&
      IsEnterKey(static_cast<QKeyEvent*>(event)->key())) {
    // Enter only moves on to the refresh button and does not search yet. Returning true keeps the
    // key from the edit.
    BtnRefresh->setFocus();
    return true;
  }
  return TfrmOperateModel::eventFilter(watched, event);
}

void TfrmZYSF_CYDJ00_Cancel::BtnRefreshClick() { SearchDischarged(); }

void TfrmZYSF_CYDJ00_Cancel::SearchDischarged() {
  DischargeSearch s;
  s.fromDay = edCYRQ00->date().toString(QStringLiteral("yyyyMMdd"));
  s.toDay = edCYRQ00_END->date().toString(QStringLiteral("yyyyMMdd"));
  s.inpatientNo = edZYH000->text();
  s.operWard = int(Session().OperWardNo);
  PickRows rows;
  // On a database error the function leaves before the model is touched, so the earlier list and
  // its selection remain usable.
  try {
    rows = SearchCancellableDischarges(database(), s);
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("查询出院病人信息失败!"), e.text());
    return;
  }
  model_->setRecords(std::move(rows));
  if (model_->rowCount() == 0) {
    ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("没有查找到符合条件的出院病人信息！"), BoxInfo);
    return;
  }
  SelectRow(0);
}

void TfrmZYSF_CYDJ00_Cancel::SelectRow(int row) { DBGrid1->selectRow(row); }

void TfrmZYSF_CYDJ00_Cancel::srcGetCYBRXXDataChange() { btnOK->setEnabled(model_->rowCount() > 0); }

int TfrmZYSF_CYDJ00_Cancel::currentRow() const {
  const QModelIndex i = DBGrid1->currentIndex();
  // The grid's row is mapped through sourceRow because its position in the view need not be the
  // record's index. Without a current cell the first record is taken, and -1 is returned only for
  // an empty list.
  return i.isValid() ? model_->sourceRow(i.row()) : (model_->rowCount() > 0 ? 0 : -1);
}

QVariant TfrmZYSF_CYDJ00_Cancel::Value(const char* column) const {
  const int row = currentRow();
  // An empty list gives a null value, which reads as an empty string or 0 in the callers.
  return row < 0 ? QVariant() : model_->records().value(row, QString::fromLatin1(column));
}

void TfrmZYSF_CYDJ00_Cancel::btnOKClick() {
  // After a refusal or failure the window stays open with its list, so another stay can be picked
  // or the cancel repeated.
  if (CancelDischarge()) close();
}

bool TfrmZYSF_CYDJ00_Cancel::CancelDischarge() {
  // Cleared first, so that an attempt stopped before the service runs does not leave the previous
  // attempt's result in LastOutcome().
  last_ = DischargeCancelOutcome();
  if (currentRow() < 0) return false;
  Database& db = database();
  QDate today;
  try {
    // The limit is measured by the server's date, so a wrong workstation clock neither widens nor
    // narrows it.
    today = db.serverNow().date();
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("读取服务器日期失败!"), e.text());
    return false;
  }
  if (!WithinDischargeCancelDays(Value("CYRQ00").toString(), Params().ParamQXCYQX, today)) {
    ShowCaptionedBox(QStringLiteral("非法操作"),
                     QStringLiteral("非法操作!本系统出于安全考虑,取消出院登记的病人仅仅限于系统设置期限的出院的病人!"),
                     BoxInfo);
    return false;
  }
  if (!AskYesNo(QStringLiteral("确定对该病人进行取消出院登记吗?"), QStringLiteral("取消出院确认"))) return false;

  DischargeCancel run;
  run.patientId = Value("BRID00").toLongLong();
  run.stayId = Value("ZYID00").toLongLong();
  run.cashier = Operator{Session().OperatorId, Session().OperatorName, 0};
  run.today = today;
  run.reviewDays = Params().ParamSBGSJZFYSPTS;
  // Either serial makes the stay insured. When neither is held, ticking the box needs no
  // supervisor, as there is nobody to inform.
  const bool insured =
      HoldsSerial(Value("YBZYH0").toString().trimmed()) || HoldsSerial(Value("BJZYH0").toString().trimmed());
  run.keepInsurer = cbYBCX->isChecked();
  if (run.keepInsurer && insured) {
    // Leaving the insurer uninformed is a supervisor's decision, and it is recorded.
    const bool allowed = supervisor_ ? supervisor_(run.stayId)
                                     : insurance::SupervisorAllowsKeepingInsurer(
                                           this, [stay = run.stayId](Database& own, int supervisor) {
                                             RecordKeptInsurerStay(own, Session().OperatorId, supervisor, stay,
                                                                   QStringLiteral("取消出院不发送医保冲销请求"));
                                           });
    if (!allowed) return false;
  }
  {
    // The object lives just for this block: it covers the interface lookup and the exchanges, and
    // is gone before the boxes below wait for the cashier.
    RailwayFolderForOneExchange folder(db, run.patientId);
    try {
      // Both the interface and the main diagnosis must qualify for "sy"; otherwise the kind keeps
      // its default. With an injected exchanger the lookup is skipped altogether.
      if (!exchanger_ && HoldsSerial(Value("YBZYH0").toString().trimmed())) {
        const insurance::YBExchangeSettings settings = insurance::SessionYBSettings();
        if (insurance::UsesSYInterface(db, settings, run.patientId) &&
            insurance::IsSYDisease(db, settings, insurance::GetMainDiagnosisCode(db, 0, run.patientId)))
          run.interfaceKind = QStringLiteral("sy");
      }
    } catch (const DbError& e) {
      ShowDbError(QStringLiteral("操作失败"), QStringLiteral("读取病人医保信息失败!"), e.text());
      return false;
    }
    const StayExchanger exchange = exchanger_ ? exchanger_(db) : MakeStayExchanger(db);
    // The namespace is needed because the member function of the same name hides the service
    // function.
    last_ = patients::CancelDischarge(db, run, exchange);
  }
  // Notices come before the test for success, since a run can leave one and still fail: a
  // work-injury stay under review adds a notice, then the third scheme's exchange may be refused.
  for (const QString& notice : last_.notices) ShowMessageBox(notice, BoxPlain);
  if (!last_.ok) {
    // The service uses this caption for procedure and database failures, which carry a detail
    // text; exchange refusals have another caption and no detail. Changing the caption on one side
    // only would lose the detail.
    if (last_.caption == QStringLiteral("操作失败"))
      ShowMessageDialog(last_.caption, last_.message, last_.detail);
    else
      ShowCaptionedBox(last_.caption, last_.message, BoxInfo);
    return false;
  }
  return true;
}

}  // namespace his::patients
