/*
 * Lets a cashier search registered hand-ins, look at the payments of the selected one, reprint its
 * slip or open its sheet, and in cancel mode cancel it. A query fills rows_ and DBGrid1 in the
 * same order, and the handlers find their hand-in by using the grid's current row as an index into
 * rows_; sorting the grid alone would break that. showCurrent follows the selection and loads the
 * details. A reprint reads the slip number again afterwards, and a cancellation runs the query
 * again.
 */
#include "cashier/hand_in_query_form.h"

#include "cashier/hand_in_audit_sheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "cashier/hand_in_grids.h"
#include "cashier/hand_in_print_routines.h"
#include "cashier/hand_in_query_service.h"
#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "core/widgets/lookup_edit.h"

namespace his::cashier {

TfrmZYSF_SFY000_Cir000::TfrmZYSF_SFY000_Cir000(QWidget* parent) : TfrmOperateModel(parent) {
  setWindowTitle(QStringLiteral("住院收费员缴款查询"));
  // Closing destroys the form, so it has to be created with new, and a pointer kept elsewhere
  // dangles after close().
  setAttribute(Qt::WA_DeleteOnClose);
  auto* root = new QVBoxLayout(this);
  auto* filters = new QHBoxLayout;
  // The cashier is picked by name, badge or abbreviation; the list keeps to
  // the name chosen.
  auto* cashier = new TInputEditBDE(this);
  cashier->QueryOption = TQueryOption::Over(
      QStringLiteral("VW_SF_SFY000"),
      {"ZWXM00", "姓名", "70", "是", "XKH000", "胸卡号", "60", "是", "PYSM00", "拼音编码", "60", "是", "WBSM00",
       "五笔编码", "60", "是", "BMMC00", "所在部门", "90", "是"},
      QStringLiteral("ZWXM00"), QStringLiteral("ZWXM00"), QStringLiteral("PYSM00"), QStringLiteral("WBSM00"));
  cashier->setText(Session().OperatorName);
  edSFY000 = cashier;
  edFromDate = new QDateEdit(QDate::currentDate(), this);
  // The default period is the whole of today, 00:00:00 to 23:59:59.
  edFromTime = new QTimeEdit(QTime(0, 0, 0), this);
  edToDate = new QDateEdit(QDate::currentDate(), this);
  edToTime = new QTimeEdit(QTime(23, 59, 59), this);
  for (QTimeEdit* t : {edFromTime, edToTime}) t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
  for (QDateEdit* d : {edFromDate, edToDate}) d->setDisplayFormat(kHandInDateFormat);
  edYYJC00 = new QComboBox(this);
  edYJJXH0 = new QLineEdit(this);
  filters->addWidget(new QLabel(QStringLiteral("收费员"), this));
  filters->addWidget(edSFY000);
  filters->addWidget(new QLabel(QStringLiteral("缴款时间"), this));
  for (QWidget* w : std::initializer_list<QWidget*>{edFromDate, edFromTime}) filters->addWidget(w);
  filters->addWidget(new QLabel(QStringLiteral("至"), this));
  for (QWidget* w : std::initializer_list<QWidget*>{edToDate, edToTime}) filters->addWidget(w);
  filters->addWidget(new QLabel(QStringLiteral("分院简称"), this));
  filters->addWidget(edYYJC00);
  filters->addWidget(new QLabel(QStringLiteral("缴款序号"), this));
  filters->addWidget(edYJJXH0);
  root->addLayout(filters);
  DBGrid1 = NewHandInGrid(this, "DBGrid1",
                          {{"票据号", "PJXH00"}, {"缴款单号", "JKDH00"}, {"缴款日期", "JKRQ00"}, {"缴款时间", "JKSJ00"},
                           {"收费员", "SFYXM0"}, {"收款员", "CZYXM0"}, {"现金金额", "XJJE00", true}, {"转账金额", "ZZJE00", true},
                           {"微信支付", "WXZF00", true}, {"支付宝支付", "ZFBZF0", true}, {"票据名称", "PJMC00"},
                           {"起始号", "PJQSH0"}, {"终止号", "PJZZH0"}, {"作废数", "PJZFH0"}});
  root->addWidget(DBGrid1, 3);
  ckDetail = new QCheckBox(QStringLiteral("显示明细信息(&I)"), this);
  // Set before the box is connected to DBGrid2, which is visible from the start anyway, so the two
  // agree.
  ckDetail->setChecked(true);
  root->addWidget(ckDetail);
  DBGrid2 = NewHandInGrid(this, "DBGrid2",
                          {{"缴款单号", "JKBID0"}, {"单据号", "DJH000"}, {"支付方式", "ZFFSMC"}, {"支付金额", "JFJE00", true},
                           {"收费员", "CZYXM0"}, {"交费日期", "JFRQ00"}, {"交费时间", "JFSJ00"},
                           {"开票单位", "ZPDWMC"}, {"支票号", "ZPH000"}});
  root->addWidget(DBGrid2, 2);
  auto* buttons = new QHBoxLayout;
  BtnQuery = new QPushButton(QStringLiteral("查询(&U)"), this);
  BtnPrint = new QPushButton(QStringLiteral("补打票据(&P)"), this);
  BtnExit = new QPushButton(QStringLiteral("退出(&X)"), this);
  BtnExit->setObjectName(QStringLiteral("BtnExit"));
  buttons->addStretch();
  btnDetail = new QPushButton(QStringLiteral("显示缴款信息(&R)"), this);
  for (QPushButton* b : {BtnQuery, btnDetail, BtnPrint, BtnExit}) buttons->addWidget(b);
  root->addLayout(buttons);
  StatusBar1 = new QLabel(this);
  root->addWidget(StatusBar1);
  // Stays off until showCurrent finds a row to print.
  BtnPrint->setEnabled(false);

  // The query takes the item's data, not its text: "0" goes with the entry for all branches,
  // YYID00 with the others.
  edYYJC00->addItem(QStringLiteral("全 部"), QStringLiteral("0"));
  QSqlQuery q = HisDb().select(QStringLiteral("select YYJC00, YYID00 from XT_YYXX00 order by YYID00"));
  while (q.next()) edYYJC00->addItem(q.value(0).toString().trimmed(), q.value(1).toString().trimmed());
  // Ends the statement before LoadSlipNumber may use the same database.
  q.finish();
  ApplySessionLookupDefaults(this);
  LoadSlipNumber();

  connect(BtnQuery, &QPushButton::clicked, this, &TfrmZYSF_SFY000_Cir000::BtnQueryClick);
  connect(BtnPrint, &QPushButton::clicked, this, &TfrmZYSF_SFY000_Cir000::BtnPrintClick);
  connect(btnDetail, &QPushButton::clicked, this, &TfrmZYSF_SFY000_Cir000::btnDetailClick);
  connect(BtnExit, &QPushButton::clicked, this, &TfrmZYSF_SFY000_Cir000::BtnExitClick);
  // Moving to another column of the same row also fires this and loads the details again.
  connect(DBGrid1, &QTableWidget::currentCellChanged, this, [this] { showCurrent(); });
  connect(ckDetail, &QCheckBox::toggled, DBGrid2, &QWidget::setVisible);
}

void TfrmZYSF_SFY000_Cir000::setCancelMode(bool on) {
  cancelMode_ = on;
  // Puts back the plain caption, which also drops totals that a query had appended.
  setWindowTitle(baseCaption());
  BtnExit->setText(on ? QStringLiteral("取消") : QStringLiteral("退出(&X)"));
}

QString TfrmZYSF_SFY000_Cir000::baseCaption() const {
  return cancelMode_ ? QStringLiteral("取消住院收费员缴款") : QStringLiteral("住院收费员缴款查询");
}

void TfrmZYSF_SFY000_Cir000::LoadSlipNumber() {
  // In mode "1" the serial comes from CurrentSlipSerial for the operator and can't be typed over;
  // otherwise the field is editable and starts at "0".
  const bool fromStock = Params().ReceiptNoMode == "1";
  edYJJXH0->setReadOnly(fromStock);
  edYJJXH0->setText(fromStock ? CurrentSlipSerial(HisDb(), Session().OperatorId) : QStringLiteral("0"));
}

void TfrmZYSF_SFY000_Cir000::BtnQueryClick() {
  StatusBar1->clear();
  // The list and the totals in the title use this one query, so both cover the same period,
  // cashier and branch.
  const HandInQuery query{QDateTime(edFromDate->date(), edFromTime->time()), QDateTime(edToDate->date(), edToTime->time()),
                          edSFY000->text(), edYYJC00->currentData().toString()};
  rows_ = LoadHandIns(HisDb(), query);
  // Changing the row count can move the current cell, which would load details in the middle of
  // the fill. The selection is handled once the grid is complete.
  DBGrid1->blockSignals(true);
  FillHandInGrid(DBGrid1, rows_);
  DBGrid1->blockSignals(false);
  // Built from baseCaption and not from the present title, so totals don't pile up over repeated
  // queries.
  setWindowTitle(baseCaption() + HandInTotalsText(HisDb(), query));
  if (rows_.isEmpty()) {
    // Clears the old details and disables the row buttons before the message box opens.
    showCurrent();
    ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("系统查找不到满足条件的收费员缴款的记录！"), BoxInfo);
    edFromDate->setFocus();
    return;
  }
  DBGrid1->setCurrentCell(0, 0);
  // Needed when the current cell was already 0,0: setCurrentCell then emits nothing, and the
  // details would remain those of the previous result.
  showCurrent();
  DBGrid1->setFocus();
}

void TfrmZYSF_SFY000_Cir000::showCurrent() {
  const int r = DBGrid1->currentRow();
  // Covers both no selection (-1) and a row beyond the loaded list.
  const bool any = r >= 0 && r < rows_.size();
  BtnPrint->setEnabled(any);
  btnDetail->setEnabled(any);
  if (!any) {
    DBGrid2->setRowCount(0);
    return;
  }
  const QString handIn = rows_[r].value(QStringLiteral("JKDH00")).toString();
  FillHandInGrid(DBGrid2, LoadHandInPayments(HisDb(), handIn));
  StatusBar1->setText(HandInStatusText(HisDb(), handIn));
}

void TfrmZYSF_SFY000_Cir000::BtnPrintClick() {
  const int r = DBGrid1->currentRow();
  if (r < 0 || r >= rows_.size()) return;
  // A copy, so the values used after the dialog or the print don't depend on rows_ staying
  // unchanged.
  const QVariantMap row = rows_[r];
  // The reprint is registered before anything is printed. If it is refused, nothing prints and the
  // slip number stays as it was.
  const HandInResult out = ReprintHandInSlip(HisDb(), row.value(QStringLiteral("PJH000")).toLongLong(),
                                             edYJJXH0->text(), Session().OperatorId, Session().OperatorName);
  if (!out.ok()) {
    ShowMessageDialog(QStringLiteral("操作失败"), out.userMessage, out.systemMessage);
    return;
  }
  PrintJKD(row.value(QStringLiteral("JKDH00")).toString(), edYJJXH0->text().trimmed());
  // Must follow the print, which still takes its number from the field that this call overwrites.
  LoadSlipNumber();
}

void TfrmZYSF_SFY000_Cir000::BtnExitClick() {
  // In cancel mode this same button cancels the selected hand-in and leaves the window open.
  if (!cancelMode_) {
    close();
    return;
  }
  const int r = DBGrid1->currentRow();
  if (r < 0 || r >= rows_.size()) return;
  const QString handIn = rows_[r].value(QStringLiteral("JKDH00")).toString();
  if (!AskYesNo(QStringLiteral("是否取消缴款单[") + handIn + QStringLiteral("]?"), QStringLiteral("询问"))) return;
  try {
    CancelHandIn(HisDb(), handIn, Session().OperatorId);
  } catch (const DbError& e) {
    ShowDbError(windowTitle(), e.text(), e.text());
    // After a failure the list and the selection stay, so the operator can try again.
    return;
  }
  ShowInfoBox(QStringLiteral("取消缴款成功!"));
  // Reads the list and totals anew. If no hand-in is left in the period, the "not found" box
  // follows the success message.
  BtnQueryClick();
}

void TfrmZYSF_SFY000_Cir000::btnDetailClick() {
  const int r = DBGrid1->currentRow();
  if (r < 0 || r >= rows_.size()) return;
  const QString handIn = rows_[r].value(QStringLiteral("JKDH00")).toString();
  if (Params().ParamJKDSFSYFR3XS.trimmed() == "N") {
    // The daily report stands in for the sheet; its failures are not the query's.
    try {
      // The text stands where a slip number would go, since browsing uses none.
      PrintSFYDailyReport(handIn, QStringLiteral("查询浏览"));
    } catch (const std::exception&) {
    }
    return;
  }
  // Falls back to the given default while SysParams is null, and trims what is read so that padded
  // values still compare equal to "Y".
  const auto setting = [](const char* name, const QString& fallback) {
    return SysParams ? SysParams->GetCS(QString::fromLatin1(name), fallback).trimmed() : fallback;
  };
  AuditSheetOptions o;
  o.hospitalShortName = Session().HospitalShortName;
  o.itemInsurance = setting("ZY_SFXMYBJK", QStringLiteral("N")) == "Y";
  o.showInternalShare = setting("ZY_SFXSNBPFJE", QStringLiteral("N")) == "Y";
  o.incomeLine = Params().ParamSFMHEYJKD;
  // The options' own initial value serves as the default, so an unset parameter changes nothing.
  o.cityScheme = setting("ZY_SJSBZXMC", o.cityScheme);
  try {
    // The sheet's values and its lines are read while the arguments are evaluated, inside the try,
    // so a DbError from either is shown and no sheet opens.
    PrintAuditSheet(AuditSheetTemplate(o.itemInsurance), HandInAuditSheet(HisDb(), handIn.toLongLong(), o),
                    AuditSheetLines(HisDb(), handIn.toLongLong()));
  } catch (const DbError& e) {
    ShowDbError(windowTitle(), e.text(), e.text());
  }
}

}  // namespace his::cashier
