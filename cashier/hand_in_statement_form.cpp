/*
 * Lets the signed-in operator count their own hand-ins over a chosen window and print the result.
 * BtnTJClick hands the window to RunHandInStatistics, keeps the returned period text in period_
 * and fills DBGrid3. Both print handlers query nothing themselves: they print DBGrid3 and period_
 * as the last successful run left them, so a run has to come first.
 */
#include "cashier/hand_in_statement_form.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "cashier/hand_in_grids.h"
#include "cashier/hand_in_print_routines.h"
#include "core/messages/messages.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"

namespace his::cashier {

TfrmZYSF_BRJKQR_cx0000::TfrmZYSF_BRJKQR_cx0000(QWidget* parent) : TfrmOperateModel(parent) {
  setWindowTitle(QStringLiteral("住院收费员缴款查询"));
  // The window frees itself when closed, and its child widgets go with it, so a caller must not
  // use its pointer after that.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* root = new QVBoxLayout(this);
  auto* window = new QHBoxLayout;
  DateTimePicker1 = new QDateEdit(QDate::currentDate(), this);
  DateTimePicker3 = new QTimeEdit(QTime(0, 0, 0), this);
  DateTimePicker2 = new QDateEdit(QDate::currentDate(), this);
  for (QDateEdit* d : {DateTimePicker1, DateTimePicker2}) d->setDisplayFormat(kHandInDateFormat);
  // With 0:00:00 above, the default window is the whole of today, down to 23:59:59.
  DateTimePicker4 = new QTimeEdit(QTime(23, 59, 59), this);
  for (QTimeEdit* t : {DateTimePicker3, DateTimePicker4}) t->setDisplayFormat(QStringLiteral("H:mm:ss"));
  BtnTJ = new QPushButton(QStringLiteral("统计(&U)"), this);
  BtnPrint = new QPushButton(QStringLiteral("打印列表(&P)"), this);
  BtnSpecial = new QPushButton(QStringLiteral("特殊打印(&V)"), this);
  // Both prints stay off until a run has put rows in the grid.
  for (QPushButton* b : {BtnPrint, BtnSpecial}) b->setEnabled(false);
  auto* exit = new QPushButton(QStringLiteral("退出(&X)"), this);
  window->addWidget(new QLabel(QStringLiteral("统计时间"), this));
  window->addWidget(DateTimePicker1);
  window->addWidget(DateTimePicker3);
  window->addWidget(new QLabel(QStringLiteral("至"), this));
  window->addWidget(DateTimePicker2);
  window->addWidget(DateTimePicker4);
  window->addStretch();
  window->addWidget(BtnTJ);
  window->addWidget(BtnPrint);
  window->addWidget(BtnSpecial);
  window->addWidget(exit);
  root->addLayout(window);
  DBGrid3 = new QTableWidget(this);
  DBGrid3->setEditTriggers(QAbstractItemView::NoEditTriggers);
  root->addWidget(DBGrid3);
  connect(BtnTJ, &QPushButton::clicked, this, &TfrmZYSF_BRJKQR_cx0000::BtnTJClick);
  connect(BtnPrint, &QPushButton::clicked, this, &TfrmZYSF_BRJKQR_cx0000::BtnPrintClick);
  connect(BtnSpecial, &QPushButton::clicked, this, &TfrmZYSF_BRJKQR_cx0000::BtnSpecialClick);
  connect(exit, &QPushButton::clicked, this, &QWidget::close);
}

void TfrmZYSF_BRJKQR_cx0000::BtnTJClick() {
  BtnTJ->setEnabled(false);
  // The operator's own id limits the run to their payments; branch "0" takes in every branch.
  const HandInStatistics s =
      RunHandInStatistics(HisDb(), QDateTime(DateTimePicker1->date(), DateTimePicker3->time()),
                          QDateTime(DateTimePicker2->date(), DateTimePicker4->time()), Session().OperatorId, "0");
  BtnTJ->setEnabled(true);
  // A refusal returns before period_ and the grid are touched, so the two still belong to the same
  // earlier run.
  if (!s.ok()) {
    ShowMessageDialog(QStringLiteral("收费员现缴款清单统计失败!"), s.userMessage, s.systemMessage);
    return;
  }
  period_ = s.period;
  ShowHandInStatistics(DBGrid3, s);
  // A run without rows switches the prints off again.
  for (QPushButton* b : {BtnPrint, BtnSpecial}) b->setEnabled(DBGrid3->rowCount() > 0);
}

void TfrmZYSF_BRJKQR_cx0000::BtnPrintClick() {
  HandInListReport report;
  report.grid = DBGrid3;
  report.plainGrid = true;
  report.title = Session().HospitalShortName + QStringLiteral("收费员缴款报表");
  // Of the four labels only lblYY gets a text, the period counted; the other three are passed
  // empty.
  report.labels = {{QStringLiteral("qrlbHJJE00_L"), QString()},
                   {QStringLiteral("qrlbHJJE00_V"), QString()},
                   {QStringLiteral("lblSFY"), QString()},
                   {QStringLiteral("lblYY"), QStringLiteral("缴款时间:") + period_}};
  PrintListReport(report);
}

void TfrmZYSF_BRJKQR_cx0000::BtnSpecialClick() {
  // The same grid, title and period as BtnPrintClick, with a footer added: a blank for the
  // checker's signature, the operator as maker and today's date.
  PrintGrid(DBGrid3, Session().HospitalShortName + QStringLiteral("收费员缴款报表"),
            QStringLiteral("缴款时间:") + period_,
            QStringLiteral("审核人:_________    制表人: ") + Session().OperatorName + QStringLiteral("   制表时间:") +
                QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
}

}  // namespace his::cashier
