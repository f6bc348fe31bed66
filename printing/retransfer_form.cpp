/*
 * Lists one operator's failed transfers in a period and sends the selected one again. The
 * constructor builds the controls and calls FormShow for the defaults; BtnTJClick turns the
 * controls into a filter, keeps the result in rows_ and fills the grid from it. BtnCXZRClick takes
 * the current grid row as an index into rows_, passes that record to the service and queries
 * again. Grid and rows_ must therefore stay in the same order.
 */
#include "printing/retransfer_form.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "cashier/hand_in_grids.h"
#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "core/widgets/lookup_edit.h"
#include "printing/retransfer_service.h"

namespace his::printing {

TfrmZYSF_ZYPJCXZR::TfrmZYSF_ZYPJCXZR(QWidget* parent) : TfrmOperateModel(parent) {
  setObjectName(QStringLiteral("frmZYSF_ZYPJCXZR"));
  setWindowTitle(QStringLiteral("票据重新转入打印或作废"));
  // The form deletes itself when closed, so it must be created with new and its pointer not used
  // afterwards.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* root = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  dtpKSRQ = new QDateEdit(QDate::currentDate(), this);
  dtpJSRQ = new QDateEdit(QDate::currentDate(), this);
  for (QDateEdit* d : {dtpKSRQ, dtpJSRQ}) d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  dtpKSSJ = new QTimeEdit(this);
  dtpJSSJ = new QTimeEdit(this);
  for (QTimeEdit* t : {dtpKSSJ, dtpJSSJ}) t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
  edCZY000 = new TInputEditBDE(this);
  edCZY000->setObjectName(QStringLiteral("edCZY000"));
  edCZY000->QueryOption = TQueryOption::Over(
      QStringLiteral("VW_ZY_YGBM00"),
      {"ZWXM00", "姓名", "80", "是", "XKH000", "胸卡号", "60", "是", "PYSM00", "拼音编码", "60", "是", "WBSM00",
       "五笔编码", "60", "是", "BMMC00", "所在部门", "90", "是"},
      "XKH000", "ZWXM00", "PYSM00", "WBSM00");
  TakeSessionLookupDefaults(edCZY000);
  cbPJZT00 = new QComboBox(this);
  cbPJZT00->addItems({QStringLiteral("所有"), QStringLiteral("转入失败"), QStringLiteral("作废失败")});
  BtnTJ = new QPushButton(QStringLiteral("统计(&U)"), this);
  BtnCXZR = new QPushButton(QStringLiteral("重新转入(&R)"), this);
  BtnPrint = new QPushButton(QStringLiteral("打印(&P)"), this);
  auto* exit = new QPushButton(QStringLiteral("退出(&X)"), this);
  // Both stay off until a query has returned rows.
  for (QPushButton* b : {BtnCXZR, BtnPrint}) b->setEnabled(false);
  top->addWidget(new QLabel(QStringLiteral("使用时间"), this));
  top->addWidget(dtpKSRQ);
  top->addWidget(dtpKSSJ);
  top->addWidget(new QLabel(QStringLiteral("至"), this));
  top->addWidget(dtpJSRQ);
  top->addWidget(dtpJSSJ);
  top->addWidget(new QLabel(QStringLiteral("操作员"), this));
  top->addWidget(edCZY000);
  top->addWidget(new QLabel(QStringLiteral("票据状态"), this));
  top->addWidget(cbPJZT00);
  top->addStretch();
  for (QPushButton* b : {BtnTJ, BtnCXZR, BtnPrint, exit}) top->addWidget(b);
  root->addLayout(top);
  DBGrid1 = cashier::NewHandInGrid(this, "DBGrid1",
                                   {{"票据类型编号", "PLBH00"}, {"票据流水号", "JZDH00"}, {"票据序号", "PJXH00"},
                                    {"转入日期", "ZRRQ00"}, {"转入时间", "ZRSJ00"}, {"转入操作员", "CZYXM0"},
                                    {"备注", "BZ0000"}});
  root->addWidget(DBGrid1);
  auto* status = new QHBoxLayout;
  status->addWidget(new QLabel(QStringLiteral("只有原来转入(或作废)失败的才可以重新进行转入(或作废)"), this));
  status->addWidget(new QLabel(QStringLiteral("红色表示作废失败的票据"), this));
  root->addLayout(status);
  connect(BtnTJ, &QPushButton::clicked, this, &TfrmZYSF_ZYPJCXZR::BtnTJClick);
  connect(BtnCXZR, &QPushButton::clicked, this, &TfrmZYSF_ZYPJCXZR::BtnCXZRClick);
  connect(exit, &QPushButton::clicked, this, &QWidget::close);
  // Runs last because it writes into the controls created above.
  FormShow();
}

// Meant to run once per form: a second call would append the invoicing status to the window title
// again.
void TfrmZYSF_ZYPJCXZR::FormShow() {
  // Falls back to the default when the parameter is empty or not written as HH:mm:ss, so "8:00"
  // gives the default while "08:00:00" is taken. Without usable parameters the period covers the
  // day from 00:00:00 to 23:59:59.
  const auto time = [](const QString& t, const QTime& def) {
    const QTime v = QTime::fromString(t.trimmed(), QStringLiteral("HH:mm:ss"));
    return v.isValid() ? v : def;
  };
  dtpKSSJ->setTime(time(Params().StatStartTime, QTime(0, 0, 0)));
  dtpJSSJ->setTime(time(Params().StatEndTime, QTime(23, 59, 59)));
  edCZY000->setText(Session().OperatorName);
  const KPSettings s = SessionKPSettings();
  if (s.inUse()) setWindowTitle(windowTitle() + GetKPStatusText(HisDb(), s, 1));
}

void TfrmZYSF_ZYPJCXZR::BtnTJClick() {
  RetransferFilter f;
  f.operatorName = edCZY000->text().trimmed();
  if (f.operatorName.isEmpty()) ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("请选择一个操作员!"), BoxInfo);
  f.from = QDateTime(dtpKSRQ->date(), dtpKSSJ->time());
  f.to = QDateTime(dtpJSRQ->date(), dtpJSSJ->time());
  // The list order carries the meaning: "所有" is index 0 and becomes -1 (no state filter), "转入失败"
  // becomes 0 and "作废失败" becomes 1. A new entry must keep this offset.
  f.state = cbPJZT00->currentIndex() - 1;
  try {
    rows_ = FailedKPTransfers(HisDb(), f);
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("查询失败!"), e.text());
    // A failed query empties the list, so the grid and buttons below do not go on showing the
    // previous result.
    rows_.clear();
  }
  cashier::FillHandInGrid(DBGrid1, rows_);
  // Failed voids in red.
  for (int r = 0; r < rows_.size(); ++r)
    if (rows_[r].value(QStringLiteral("PJZT00")).toString() == QLatin1String("1"))
      for (int c = 0; c < DBGrid1->columnCount(); ++c)
        if (QTableWidgetItem* item = DBGrid1->item(r, c)) item->setForeground(Qt::red);
  for (QPushButton* b : {BtnCXZR, BtnPrint}) b->setEnabled(!rows_.isEmpty());
}

void TfrmZYSF_ZYPJCXZR::BtnCXZRClick() {
  const int r = DBGrid1->currentRow();
  // Covers an empty grid and no selection, where the current row is -1.
  if (r < 0 || r >= rows_.size()) return;
  if (!AskYesNo(QStringLiteral("确定要重新转入吗?"), QStringLiteral("确认"))) return;
  // A reference into rows_, which BtnTJClick replaces; the values are copied into the row struct
  // before that happens.
  const QVariantMap& m = rows_[r];
  RetransferRow row{m.value(QStringLiteral("ZRKPID")).toLongLong(), m.value(QStringLiteral("JZDH00")).toLongLong(),
                    m.value(QStringLiteral("PJZT00")).toString(), m.value(QStringLiteral("PJXH00")).toString()};
  try {
    RetransferKPRow(HisDb(), SessionKPSettings(), SessionInvoicePrintSettings(HisDb()), row);
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("转入异常错误,请检查设置！"), e.text());
  }
  // Queried again after a failure too, because a failed retry can also close the old row and leave
  // a new one.
  BtnTJClick();
}

}  // namespace his::printing
