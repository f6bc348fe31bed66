/*
 * Runs the hand-in window from choosing a cashier and cut-off to the printed document. Opening the
 * form reads the time limit and shift time from the server and fills in the defaults; a query that
 * finds open payments then enables the settle button. Settling reads the input fields again,
 * checks the cut-off, registers the hand-in, confirms it first where a parameter demands that, and
 * prints. The shift time is kept in the shared parameters, where the check used by both query and
 * settlement finds it.
 */
#include "cashier/hand_in_registration_form.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <functional>

#include "cashier/hand_in_confirmation_service.h"
#include "cashier/hand_in_grids.h"
#include "cashier/hand_in_print_routines.h"
#include "cashier/hand_in_registration_service.h"
#include "core/db/stored_proc.h"
#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"

namespace his::cashier {

namespace {

void hint(const QString& text) { ShowCaptionedBox(QStringLiteral("提示"), text, BoxInfo); }

// The cashier box fills its list as it drops down: the cashiers with open
// takings change while the form stays open.
class CashierBox : public QComboBox {
 public:
  using QComboBox::QComboBox;
  // Called before the base class opens the popup, so the list is already refilled when it is
  // shown. An unset function is skipped.
  std::function<void()> beforeDropDown;
  void showPopup() override {
    if (beforeDropDown) beforeDropDown();
    QComboBox::showPopup();
  }
};

}  // namespace

TfrmZYSF_SFY000_Settle::TfrmZYSF_SFY000_Settle(QWidget* parent) : TfrmOperateModel(parent) {
  setObjectName(QStringLiteral("TfrmZYSF_SFY000_Settle"));
  setWindowTitle(QStringLiteral("住院收费员缴款设置"));
  auto* root = new QVBoxLayout(this);
  auto* box = new QGroupBox(QStringLiteral("查询收费员未缴款的信息(&S)"), this);
  auto* row = new QHBoxLayout(box);
  auto* cashiers = new CashierBox(box);
  cashiers->beforeDropDown = [this] { LoadCashiers(); };
  edSFY000 = cashiers;
  edSFY000->setObjectName(QStringLiteral("edSFY000"));
  edSFY000->setEditable(true);
  edSFY000->setMinimumWidth(160);
  edToSFDate = new QDateEdit(box);
  edToSFDate->setObjectName(QStringLiteral("edToSFDate"));
  edToSFDate->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
  edToTime = new QTimeEdit(box);
  edToTime->setObjectName(QStringLiteral("edToTime"));
  edToTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
  BtnQuery = new QPushButton(QStringLiteral("查询(&U)"), box);
  BtnQuery->setObjectName(QStringLiteral("BtnQuery"));
  row->addWidget(new QLabel(QStringLiteral("操作员"), box));
  row->addWidget(edSFY000);
  row->addWidget(new QLabel(QStringLiteral("结算截止时间"), box));
  row->addWidget(edToSFDate);
  row->addWidget(edToTime);
  row->addWidget(BtnQuery);
  row->addStretch();
  root->addWidget(box);
  auto* heading = new QHBoxLayout;
  heading->addWidget(new QLabel(QStringLiteral("未缴款信息列表:"), this));
  heading->addStretch();
  heading->addWidget(new QLabel(QStringLiteral("<font color=red>■</font>:作废记录"), this));
  heading->addWidget(new QLabel(QStringLiteral("<font color=blue>■</font>:退款记录"), this));
  root->addLayout(heading);
  DBGrid1 = NewHandInGrid(this, "DBGrid1",
                          {{"单据号", "DJH000"}, {"病案号", "MRN000"}, {"病人姓名", "BRXM00"}, {"性别", "BRXB00"},
                           {"交费日期", "JFRQ00"}, {"交费时间", "JFSJ00"}, {"支付方式", "ZFFSMC"},
                           {"交费金额", "JFJE00", true}, {"操作员", "CZYXM0"}, {"票据序号", "PJXH00"}});
  root->addWidget(DBGrid1);
  Label3 = new QLabel(this);
  Label3->setObjectName(QStringLiteral("Label3"));
  Label3->setWordWrap(true);
  root->addWidget(Label3);
  auto* bottom = new QHBoxLayout;
  edYJJXH0 = new QLineEdit(QStringLiteral("0"), this);
  edYJJXH0->setObjectName(QStringLiteral("edYJJXH0"));
  btnOK = new QPushButton(QStringLiteral("缴款结算(&Q)"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  // Stays disabled until BtnQueryClick has found at least one open payment.
  btnOK->setEnabled(false);
  BitBtn2 = new QPushButton(QStringLiteral("退  出(&X)"), this);
  BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
  bottom->addWidget(new QLabel(QStringLiteral("缴款单序号:"), this));
  bottom->addWidget(edYJJXH0);
  bottom->addStretch();
  bottom->addWidget(btnOK);
  bottom->addWidget(BitBtn2);
  root->addLayout(bottom);
  // These two grids get no place in the layout. They are filled after a registration and handed to
  // PrintDepositLists.
  DBGridEh1 = NewDepositIncomeGrid(this);
  DBGridEh2 = NewDepositWithdrawalGrid(this);
  // Closing the form also schedules its deletion, so whoever opened it must not use the pointer
  // once it has closed.
  setAttribute(Qt::WA_DeleteOnClose);

  connect(BtnQuery, &QPushButton::clicked, this, &TfrmZYSF_SFY000_Settle::BtnQueryClick);
  connect(btnOK, &QPushButton::clicked, this, &TfrmZYSF_SFY000_Settle::btnOKClick);
  connect(BitBtn2, &QPushButton::clicked, this, &QWidget::close);
  connect(edSFY000, &QComboBox::editTextChanged, this,
          [this](const QString& text) { BtnQuery->setEnabled(!text.trimmed().isEmpty()); });
  // Runs last because it needs every widget to exist. With the signals already connected, the
  // cashier text it sets also updates the enabled state of BtnQuery.
  FormShow();
}

void TfrmZYSF_SFY000_Settle::FormShow() {
  SystemParamValues& p = Params();
  Database& db = HisDb();
  lastHandIn_ = QStringLiteral("0");
  // Where the cut-off has to be the shift time, the time cannot be edited; the date still can.
  edToTime->setEnabled(p.ParamJKSFAJJBSJ != "Y");
  const QDateTime limit = HandInTimeLimit(db, p.ParamJKTQSJ);
  edToSFDate->setDate(limit.date());
  // The detour through text drops the milliseconds of the server's time.
  edToTime->setTime(QTime::fromString(limit.time().toString(QStringLiteral("HH:mm:ss")), QStringLiteral("HH:mm:ss")));
  nowText_ = limit.time().toString(QStringLiteral("HH:mm:ss"));
  limit_ = CutOffText(limit);
  const QString automatic =
      callFunction(db, QStringLiteral("SF_ZY_GETZDJKSJ"), {Session().DeptHospitalId.trimmed()}).toString().trimmed();
  // Kept in the shared parameters for shiftTimeHolds. Without a configured time the limit's own
  // time takes its place, so the time offered by default still passes that check.
  p.AutoHandInTime = automatic.isEmpty() ? nowText_ : automatic;
  // The form offers the latest cut-off it accepts, the limit set above: the
  // day's hand-in time would be refused before it comes and would leave out
  // an evening's takings after it. Only where the cut-off must be the shift
  // time itself is that time offered (the next day's once it has passed,
  // where the hospital moves the day on).
  if (p.ParamJKSFAJJBSJ == "Y" && !automatic.isEmpty()) {
    // Both texts are HH:mm:ss, so comparing them as text is comparing times. nowText_ already lies
    // the lead time behind the server: with a shift time of 17:30:00 and a lead of 5 minutes,
    // 17:33:00 on the server gives 17:28:00 and the day stays, while 17:40:00 gives 17:35:00 and
    // moves it to tomorrow.
    if (p.ParamJKRQSFGBCXGJKRQ == "Y" && nowText_ > automatic) edToSFDate->setDate(edToSFDate->date().addDays(1));
    const QTime t = QTime::fromString(automatic, QStringLiteral("HH:mm:ss"));
    edToTime->setTime(t.isValid() ? t : QTime::fromString(nowText_, QStringLiteral("HH:mm:ss")));
  }
  // The key is name, underscore, badge. The service compares this text as a whole with the same
  // composition in SQL, so its shape must not change on one side only.
  edSFY000->setEditText(Session().OperatorName.trimmed() + "_" + Session().OperatorBadge.trimmed());
  // In mode "1" the serial comes from the database for the logged-in operator and cannot be
  // edited. Otherwise it starts as "0" and can be typed over.
  if (p.ReceiptNoMode == "1") {
    edYJJXH0->setReadOnly(true);
    edYJJXH0->setText(CurrentSlipSerial(db, Session().OperatorId));
  } else {
    edYJJXH0->setText(QStringLiteral("0"));
  }
  // With the parameter at "1" the cashier is fixed to the logged-in operator, except for the one
  // badge named in ZY_JKWHRYGH. That comparison ignores case.
  edSFY000->setEnabled(p.ParamSFYJS0_BZ0000.trimmed() != "1" ||
                       Session().OperatorBadge.trimmed().toUpper() ==
                           StoreParam(QStringLiteral("ZY_JKWHRYGH"), QStringLiteral("WXPN")).toUpper());
}

void TfrmZYSF_SFY000_Settle::LoadCashiers() {
  // Clearing and refilling an editable box replaces its text, so the typed key is saved here and
  // put back afterwards. Otherwise merely opening the list would change the chosen cashier.
  const QString current = edSFY000->currentText();
  edSFY000->clear();
  edSFY000->addItems(LoadOpenCashiers(HisDb()));
  edSFY000->setEditText(current);
}

QString TfrmZYSF_SFY000_Settle::cutOffDate() const { return edToSFDate->date().toString(QStringLiteral("yyyyMMdd")); }
QString TfrmZYSF_SFY000_Settle::cutOffTime() const { return edToTime->time().toString(QStringLiteral("HH:mm:ss")); }

// Compares the time only, not the date, and as exact text: one second off the shift time is
// refused. It shows the message itself, so callers simply return on false.
bool TfrmZYSF_SFY000_Settle::shiftTimeHolds() {
  const QString shift = Params().AutoHandInTime;
  if (Params().ParamJKSFAJJBSJ != "Y" || cutOffTime() == shift) return true;
  hint(QStringLiteral("操作无效,系统要求缴款的截至时间必须是交接班时间(") + shift + QStringLiteral(")!"));
  edToSFDate->setFocus();
  return false;
}

void TfrmZYSF_SFY000_Settle::BtnQueryClick() {
  if (!shiftTimeHolds()) return;
  const OpenPaymentFilter filter{edSFY000->currentText().trimmed(), cutOffDate(), cutOffTime()};
  const QList<QVariantMap> rows = LoadOpenPayments(HisDb(), filter);
  FillHandInGrid(DBGrid1, rows, true);
  // Set on both outcomes, so an empty result also withdraws the permission left by an earlier
  // query.
  btnOK->setEnabled(!rows.isEmpty());
  // Payments after the cut-off are left out of this hand-in: said, not hidden.
  const QString later = LaterPaymentsText(OpenPaymentsAfterCutOff(HisDb(), filter));
  if (rows.isEmpty()) {
    Label3->setText(later);
    hint(QStringLiteral("系统查找不到收费员未缴款的记录！") + (later.isEmpty() ? QString() : QStringLiteral("\n") + later));
    return;
  }
  // The patient's name column shows ten characters.
  DBGrid1->setColumnWidth(2, DBGrid1->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 10);
  const QString totals = OpenPaymentTotals(HisDb(), filter);
  Label3->setText(later.isEmpty() ? totals : totals + QStringLiteral("\n") + later);
}

// Registers what the fields say now, not what the grid shows: a cashier or cut-off changed since
// the last query takes effect here. For that reason the shift time is checked again, and each
// check returns before RegisterHandIn writes anything.
void TfrmZYSF_SFY000_Settle::btnOKClick() {
  if (!shiftTimeHolds()) return;
  Database& db = HisDb();
  const OpenPaymentFilter filter{edSFY000->currentText().trimmed(), cutOffDate(), cutOffTime()};
  const QString cutOff = filter.date + filter.time;
  // Without a parameter store the value counts as "Y", which permits the manual hand-in.
  if (!CanHandInManually(db, SysParams ? SysParams->GetCS(QStringLiteral("ZY_ZDJKYXSDJK"), QStringLiteral("Y"))
                                       : QStringLiteral("Y"),
                         filter)) {
    hint(QStringLiteral("系统参数ZY_ZDJKYXSDJK设置手动缴款如果在自动缴款时间点之前有数据不允许手动缴款！"));
    return;
  }
  // The limit follows the server's clock while the form stays open.
  limit_ = CutOffText(HandInTimeLimit(db, Params().ParamJKTQSJ));
  // Equal to the limit is still accepted. With a limit of "2024030117:25:00", a cut-off of
  // "2024030117:25:01" is refused.
  if (cutOff > limit_) {
    hint(QStringLiteral("操作无效,缴款的截至时间必须比服务器时间早") + Params().ParamJKTQSJ + QStringLiteral("分钟"));
    edToSFDate->setFocus();
    return;
  }
  // The cut-off must be strictly later than the cashier's previous one; an equal one is refused. A
  // cashier without an earlier hand-in has no lower bound.
  if (const auto last = LastHandInOf(db, filter.cashierKey); last && !(*last < cutOff)) {
    hint(QStringLiteral("结算截止时间输入有误，请重新输入！"));
    return;
  }
  if (edYJJXH0->text().trimmed().isEmpty()) {
    hint(QStringLiteral("请先输入缴款单序号！"));
    edYJJXH0->setFocus();
    return;
  }
  const HandInResult r =
      RegisterHandIn(db, {filter, Session().OperatorId, Session().OperatorName, edYJJXH0->text().trimmed()});
  lastHandIn_ = r.handIn;
  if (!r.ok()) {
    ShowMessageDialog(QStringLiteral("缴款操作失败"), r.userMessage, r.systemMessage);
    return;
  }
  // Both lists are looked up by the new hand-in number, so they can only be loaded once the
  // registration has succeeded.
  const QList<QVariantMap> income = LoadDepositIncomeList(db, r.handIn);
  const QList<QVariantMap> withdrawal = LoadDepositWithdrawalList(db, r.handIn);
  FillHandInGrid(DBGridEh1, income);
  FillHandInGrid(DBGridEh2, withdrawal);
  // The form can stay open after this point when a confirmation fails, and the same click must not
  // register again. Only a new query that finds payments enables the button.
  btnOK->setEnabled(false);
  if (SysParams && SysParams->GetCS(QStringLiteral("ZY_SFYJKSFQRHCNDY"), QStringLiteral("N")) == "Y") {
    if (!AskYesNo(QStringLiteral("系统定义要求缴款确认后才能打印，请问现在是否进行缴款确认并打印？"),
                  QStringLiteral("询问"))) {
      // Declining skips the printing only; the hand-in is already registered and stays so.
      close();
      return;
    }
    // Takes the part before the first underscore: "NAME_0123" gives "NAME".
    const QString cashierName = filter.cashierKey.section('_', 0, 0);
    // May confirm more than the hand-in just registered, since it goes through every one returned
    // for this cashier name and cut-off. The first failure ends the loop, and with it the
    // printing, and leaves the form open.
    for (const QString& handIn : HandInsAwaitingConfirmation(db, cashierName, filter.date, cutOff)) {
      const HandInResult c = ConfirmHandIn(db, handIn, Session().OperatorId);
      if (!c.ok()) {
        ShowMessageDialog(QStringLiteral("住院收费员缴款确认操作失败,要打印请走收费员缴款确认界面"), c.userMessage,
                          c.systemMessage);
        return;
      }
    }
  }
  PrintJKD(r.handIn, edYJJXH0->text().trimmed());
  if (AskYesNo(QStringLiteral("是否要打印预交金的收入、退出明细信息吗?"), QStringLiteral("明细打印")))
    PrintDepositLists(DBGridEh1, income, DBGridEh2, withdrawal,
                      QStringLiteral("统计截止时间:") + edToSFDate->date().toString("yyyy-MM-dd") +
                          " " + cutOffTime(),
                      filter.cashierKey);
  close();
}

void TfrmZYSF_SFY000_Settle::FormKeyDown(int& key, Qt::KeyboardModifiers modifiers) {
  // Enter moves to the next field like Tab, but on a button it is left to the base class. Setting
  // key to 0 marks it as used up.
  if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !qobject_cast<QPushButton*>(focusWidget())) {
    focusNextChild();
    key = 0;
    return;
  }
  TfrmOperateModel::FormKeyDown(key, modifiers);
}

}  // namespace his::cashier
