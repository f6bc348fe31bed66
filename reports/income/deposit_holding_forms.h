#pragma once
// 住院预交金暂存明细表 (TfrmZYSF_YJJZC0_RBB000) and 住院预缴金预额日报表
// (TFrmZYSF_ZYYJJYEBB): two deposit windows that show their layout and
// close, and nothing else — no query, procedure or layout is attached to
// them, so "统计(&U)" does nothing and the prints stay off.
#include <QWidget>

class QDateEdit;
class QPushButton;
class QTableView;

namespace his::income {

class TfrmZYSF_YJJZC0_RBB000 : public QWidget {
  Q_OBJECT
 public:
  explicit TfrmZYSF_YJJZC0_RBB000(QWidget* parent = nullptr);
  QDateEdit *edFromDate = nullptr, *edToDate = nullptr;
  QPushButton *BtnQuery = nullptr, *BtnPrint = nullptr, *BtnTSDY = nullptr, *BtnExit = nullptr;
  QTableView* DBGridEh1 = nullptr;
};

class TFrmZYSF_ZYYJJYEBB : public QWidget {
  Q_OBJECT
 public:
  explicit TFrmZYSF_ZYYJJYEBB(QWidget* parent = nullptr);
};

}  // namespace his::income
