/*
 * Shows uploads already sent to the insurer and reverses them from the chosen row. The search
 * header's fields go into a filter, LoadRecords reads the matching records into rows_, and the
 * table repeats them in the same order, so a table row number is also an index into rows_.
 * BtnCancelClick relies on that match, checks for a settlement first, hands the reversal on, and
 * then loads the list again.
 */
#include "settlement/yb_upload_records_form.h"

#include <QCheckBox>
#include <QDate>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"
#include "core/session/db_lookups.h"
#include "core/session/session_state.h"
#include "insurance/yb_wait_form.h"
#include "patients/discharge_cancel_service.h"
#include "settlement/yb_upload_search.h"

namespace his::settlement {

TfrmZYSF_RQDFSJL_VKYB::TfrmZYSF_RQDFSJL_VKYB(QWidget* parent) : TfrmOperateModel(parent) {
  setObjectName(QStringLiteral("frmZYSF_RQDFSJL_VKYB"));
  setWindowTitle(QStringLiteral("医保日清单发送记录查询"));
  setAttribute(Qt::WA_DeleteOnClose);
  auto* head = new QGridLayout;
  search_ = new UploadSearchHeader(this, head, QStringLiteral("输入码"), QDate::currentDate());
  // Sets the window's own field pointers, edSRM and edFromDate among them, so it has to come
  // before any use of them here or in BtnCancelClick.
  search_->Name(*this);
  CBFSYB = new QCheckBox(QStringLiteral("不发送医保冲销请求"), this);
  BtnQuery = new QPushButton(QStringLiteral("查询(&Q)"), this);
  BtnCancel = new QPushButton(QStringLiteral("冲销(&C)"), this);
  BtnExit = new QPushButton(QStringLiteral("退出(&X)"), this);
  // The order of these captions is the order of the cells built in LoadRecords; a column added
  // here needs its value at the same place there.
  const QStringList captions{"病区名称", "床位号", "住院号", "姓名", "性别", "起始单据号", "终止单据号",
                             "医保发送单号", "发送日期", "发送时间", "现金支付", "个人帐户支付", "统筹基金支付",
                             "商保个人账户支付", "商保统筹基金支付", "冲销标志"};
  DBGrid1 = UploadGrid(this, "DBGrid1", captions);
  search_->PlaceDates(head, 1, QStringLiteral("发送日期："));
  head->addWidget(CBFSYB, 1, 4, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* b : {BtnQuery, BtnCancel, BtnExit}) buttons->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(head);
  layout->addWidget(DBGrid1, 1);
  layout->addLayout(buttons);
  search_->LoadWards();
  // With submit left unset, Enter in the text field runs this search too. Nothing is loaded until
  // the user asks for it.
  search_->search = [this] { LoadRecords(); };
  search_->list = [this] { return DBGrid1; };
  connect(BtnQuery, &QPushButton::clicked, this, [this] { LoadRecords(); });
  connect(BtnCancel, &QPushButton::clicked, this, [this] { BtnCancelClick(); });
  connect(BtnExit, &QPushButton::clicked, this, [this] { close(); });
  supervisor = [this](qint64 stay) {
    return insurance::SupervisorAllowsKeepingInsurer(this, [stay](Database& own, int allowedBy) {
      patients::RecordKeptInsurerStay(own, Session().OperatorId, allowedBy, stay,
                                      QStringLiteral("日清单冲销不发送医保冲销请求"));
    });
  };
  edSRM->setFocus();
}

void TfrmZYSF_RQDFSJL_VKYB::LoadRecords() {
  // The prefix is session state that outlives a query. Without the reset, a search over all wards
  // would still filter by the prefix of a ward chosen earlier.
  Session().BedNoPrefix.clear();
  UploadListFilter f;
  search_->Fill(f);
  f.datesAlways = true;
  try {
    if (!f.ward.isEmpty() && f.ward != kAllWards) LoadBedNoPrefix(f.ward, QString());
    f.bedPrefix = Session().BedNoPrefix;
    rows_ = LoadSentUploads(HisDb(), f);
  } catch (const DbError& e) {
    // The exception leaves rows_ unassigned and the table untouched, so the previous result stays
    // on screen and the two still match.
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("查询发送记录失败！"), e.text());
    return;
  }
  DBGrid1->setRowCount(int(rows_.size()));
  for (int r = 0; r < int(rows_.size()); ++r) {
    const SentUpload& u = rows_[size_t(r)];
    const QStringList cells{u.BMMC00, u.RYCWH0, u.ZYH000, u.XM0000, u.XB0000, QString::number(u.QSDJH0),
                            QString::number(u.ZZDJH0), u.YBFSDH, u.FSRQ00, u.FSSJ00, u.ZFJE00.toString(2),
                            u.GRZHZF.toString(2), u.TCJJZF.toString(2), u.SBGRZH.toString(2), u.SBTCJJ.toString(2),
                            u.CXBZ00()};
    for (int c = 0; c < cells.size(); ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      if (u.CXBZ01 == "1") item->setForeground(Qt::red);
      DBGrid1->setItem(r, c, item);
    }
  }
  // The first row becomes current after each load, so a row chosen before a reload does not stay
  // chosen.
  if (!rows_.empty()) DBGrid1->setCurrentCell(0, 0);
}

void TfrmZYSF_RQDFSJL_VKYB::BtnCancelClick() {
  const int row = DBGrid1->currentRow();
  // An empty table has current row -1, and the button then does nothing.
  if (row < 0 || row >= int(rows_.size())) return;
  // A copy, because rows_ may be refilled while a message or dialog is open.
  const SentUpload u = rows_[size_t(row)];
  try {
    if (UploadRangeSettled(HisDb(), u.ZYID00, u.QSDJH0, u.ZZDJH0)) {
      ShowMessageBox(QStringLiteral("该病人已经结算,无法冲销!"), BoxPlain);
      return;
    }
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("冲销检查失败！"), e.text());
    return;
  }
  insurance::UploadReversal r;
  r.cardNo = u.YBKH00;
  r.insuredId = u.YBID00;
  r.ruralFlag = u.SFXNH0;
  r.stayId = u.ZYID00;
  // Read from the date field at the click, not from the row: 2026-12-14 goes out as "20261214".
  r.sentFrom = edFromDate->date().toString("yyyyMMdd");
  ReverseFromDesk(r, CBFSYB->isChecked(), true, supervisor);
  LoadRecords();
}

}  // namespace his::settlement
