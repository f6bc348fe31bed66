/*
 * Builds the window for sending daily bills and turns its buttons into runs. Each of the three
 * send handlers gathers a list of stays in its own way and hands it to RunStays, which sets up an
 * exchange and a DailyBillRun for that one run. The run reports back through hooks that append to
 * Memo and change the window title. billDate_ keeps the date of the last run for the heading that
 * N4Click writes.
 */
#include "settlement/yb_daily_bill_form.h"

#include <QCloseEvent>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/pickers/patient_picker_form.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "insurance/yb_exchange.h"
#include "insurance/yb_sequences.h"
#include "insurance/yb_session.h"
#include "settlement/yb_pre_settle_form.h"

namespace his::settlement {

TfrmZYSF_YBBRRQDFS::TfrmZYSF_YBBRRQDFS(QWidget* parent) : TfrmOperateModel(parent) {
  setObjectName(QStringLiteral("frmZYSF_YBBRRQDFS"));
  setWindowTitle(QStringLiteral("医保病人日清单发送"));
  setAttribute(Qt::WA_DeleteOnClose);
  billDate_ = QDate::currentDate().toString("yyyyMMdd");
  Memo = NewRunLog(this, [this] { N4Click(); });
  BitBtn1 = new QPushButton(QStringLiteral("全院医保日清单发送"), this);
  BitBtn2 = new QPushButton(QStringLiteral("单个病人日清单发送"), this);
  BitBtn3 = new QPushButton(QStringLiteral("部分日清单发送(&B)"), this);
  BtnExit = new QPushButton(QStringLiteral("退出(&X)"), this);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {BitBtn1, BitBtn2, BitBtn3}) buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(BtnExit);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("医保日清单发送"), this));
  layout->addWidget(Memo, 1);
  layout->addLayout(buttons);
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
  connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
  connect(BtnExit, &QPushButton::clicked, this, [this] { close(); });
  // A dismissed dialog gives nullopt, which BitBtn3Click treats as nothing to do.
  chooseGroup = [this]() -> std::optional<BoundClause> {
    TfrmZYSF_ShowSomeBR d(this);
    d.FormShow();
    if (d.exec() != QDialog::Accepted) return std::nullopt;
    return d.Condition();
  };
}

void TfrmZYSF_YBBRRQDFS::Log(const QString& line) { Memo->appendPlainText(line); }

void TfrmZYSF_YBBRRQDFS::N4Click() {
  Memo->clear();
  Log(Session().HospitalShortName + "医保病人日清单发送(" + billDate_ + ")");
}

// DailyBillRun keeps references to the local settings, exchange and hooks, so they must outlive
// it. With logErrors false a database error leaves by exception, and billDate_ then keeps its
// former value.
void TfrmZYSF_YBBRRQDFS::RunStays(const std::vector<PreSettleStay>& stays, bool logErrors) {
  insurance::YBExchangeSettings settings = insurance::SessionYBSettings();
  insurance::YBExchangeService exchange(HisDb(), settings, insurance::YB(), insurance::SessionYBAsker());
  DailyBillHooks h;
  h.wait = [](const insurance::YBWaitOptions& o) {
    return insurance::WaitForYBReply(QStringLiteral("Timer_ZYRQDFS"), o);
  };
  h.log = [this](const QString& line) { Log(line); };
  h.caption = [this](const QString& text) { setWindowTitle(text); };
  // The run reads this same settings object through its reference, so the directory refreshed here
  // is the one WriteRequest uses when the stay is not Rural.
  h.pointRailway = [&settings](bool railway) {
    insurance::PointRailwayYB(railway);
    settings.ybDir = Session().YBExchangeDir;
  };
  DailyBillRun run(HisDb(), exchange, settings, insurance::YB(), Params().HasRailwayYB, h);
  run.LogRunErrors = logErrors;
  run.RunStays(stays);
  // BillDate is still empty when the list held no stay, and the earlier date is kept.
  billDate_ = run.BillDate.isEmpty() ? billDate_ : run.BillDate;
}

void TfrmZYSF_YBBRRQDFS::BitBtn1Click() {
  if (!AskYesNo(QStringLiteral("确定对全院的医保病人进行日清单发送处理吗?"), QStringLiteral("确认"))) return;
  BitBtn1->setEnabled(false);
  try {
    // A database error while a stay is being sent is logged inside the run; a failure to read the
    // list lands in the handler below.
    RunStays(HospitalDailyBillStays(HisDb(), QDate::currentDate().toString("yyyyMMdd")), true);
  } catch (const DbError& e) {
    Log("●×失败! 住院号: 系统操作失败!" + e.text());
  }
  BitBtn1->setEnabled(true);
}

void TfrmZYSF_YBBRRQDFS::BitBtn2Click() {
  BitBtn2->setEnabled(false);
  PatientPickerOptions o;
  o.insuredOnly = true;
  const std::optional<QVariantMap> row = PickInHospitalPatient(this, o);
  if (row) {
    const PreSettleStay s{row->value("ZYID00").toLongLong(), row->value("BRID00").toLongLong(),
                          row->value("YBZYH0").toString(), row->value("ZYH000").toString().trimmed()};
    RunStays({s}, true);
  }
  BitBtn2->setEnabled(true);
}

void TfrmZYSF_YBBRRQDFS::BitBtn3Click() {
  const std::optional<BoundClause> condition = chooseGroup();
  // A blank condition would leave the query without the group's limit, so it ends the action just
  // as a cancelled dialog does.
  if (!condition || condition->text.trimmed().isEmpty()) return;
  try {
    // Passing false lets a stay's database error reach this handler and be shown in a box. Bills
    // recorded before it are already committed.
    RunStays(GroupDailyBillStays(HisDb(), *condition), false);
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("系统操作失败!"), e.text());
  }
}

void TfrmZYSF_YBBRRQDFS::closeEvent(QCloseEvent* event) {
  // The log is taken from Memo while the window still exists, since WA_DeleteOnClose destroys the
  // form after an accepted close.
  SaveRunLog(Memo, QStringLiteral("日清单发送情况.txt"));
  TfrmOperateModel::closeEvent(event);
}

}  // namespace his::settlement
