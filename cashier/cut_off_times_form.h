#pragma once
// TFormZYSF_JKJZSJSZ "缴款截至时间设置": the weekday hand-in times of one
// branch hospital, edited in a grid and saved together, and the copy of a
// full set to a branch that lacks one ("初始分院设置"). Also the shared
// routine GetDailyJKTime, which gives the date pickers of the confirmation
// and report windows the hand-in time of their date's weekday.
#include <QDialog>
#include <QTime>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace his::cashier {

class TFormZYSF_JKJZSJSZ : public QDialog {
  Q_OBJECT
 public:
  explicit TFormZYSF_JKJZSJSZ(QWidget* parent = nullptr);

  QLabel* lblTitle;
  QComboBox* edYYJC00;        // "分院简称:"; item data the branch id
  QPushButton* BtnYYIDCopy;   // "初始分院设置"
  QTableWidget* StringGrid1;  // XQXH00, 星期, 默认缴款时间, 分院, 分院ID (hidden), YYID00 (hidden)
  QPushButton* BitBtn1;       // "确定&Q"
  QPushButton* BitBtn2;       // "取消&X"

  void FormShow();
  void LoadCutOffTimes();
  void BitBtn1Click();
  void BtnYYIDCopyClick();

 private:
  QString side_;
  bool loading_ = false;
};

// GetDailyJKTime: the hand-in time of the weekday of a date picker's date,
// from the rows of the session's branch (DeptHospitalId), else of branch
// '0'; nullopt (the routine's 0) when the control is no date picker or no
// row matches.
std::optional<QTime> GetDailyJKTime(QWidget* control);

}  // namespace his::cashier
