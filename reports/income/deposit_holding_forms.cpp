/*
 * Builds two plain Qt windows in their constructors, with no database access. The first puts a
 * date range and four buttons in a row above a grid and connects its exit button alone; the second
 * sets a title and nothing more. Both delete themselves when closed.
 */
#include "reports/income/deposit_holding_forms.h"

#include <QBoxLayout>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include "report_framework/report_window.h"

namespace his::income {

TfrmZYSF_YJJZC0_RBB000::TfrmZYSF_YJJZC0_RBB000(QWidget* parent) : QWidget(parent) {
  // Closing destroys the widget, so it has to be created with new, and a pointer kept by the
  // creator dangles afterwards.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("住院预交金暂存明细表"));
  auto* root = new QVBoxLayout(this);
  auto* panel = new QGroupBox(this);
  auto* row = new QHBoxLayout(panel);
  row->addWidget(new QLabel(QStringLiteral("操作日期"), panel));
  edFromDate = new QDateEdit(panel);
  edFromDate->setObjectName(QStringLiteral("edFromDate"));
  edFromDate->setCalendarPopup(true);
  row->addWidget(edFromDate);
  row->addWidget(new QLabel(QStringLiteral("至"), panel));
  edToDate = new QDateEdit(panel);
  edToDate->setObjectName(QStringLiteral("edToDate"));
  edToDate->setCalendarPopup(true);
  row->addWidget(edToDate);
  BtnQuery = report_framework::ReportButton(panel, QStringLiteral("统计(&U)"), "BtnQuery");
  BtnPrint = report_framework::ReportButton(panel, QStringLiteral("打印列表(&P)"), "BtnPrint");
  BtnTSDY = report_framework::ReportButton(panel, QStringLiteral("特殊打印(&T)"), "BtnTSDY");
  BtnExit = report_framework::ReportButton(panel, QStringLiteral("退出(&X)"), "BtnExit");
  for (QPushButton* b : {BtnQuery, BtnPrint, BtnTSDY, BtnExit}) row->addWidget(b);
  row->addStretch(1);
  BtnPrint->setEnabled(false);
  BtnTSDY->setEnabled(false);
  root->addWidget(panel);
  DBGridEh1 = new QTableView(this);
  DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
  DBGridEh1->setToolTip(QStringLiteral("鼠标右键显示排序方式"));
  // The stretch of 1 gives the grid the spare height when the window grows, while the panel keeps
  // its own.
  root->addWidget(DBGridEh1, 1);
  connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
}

TFrmZYSF_ZYYJJYEBB::TFrmZYSF_ZYYJJYEBB(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("住院预缴金预额日报表"));
}

}  // namespace his::income
