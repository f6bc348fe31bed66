#pragma once
// TFormZYSF_SetParams "设置统计参数" (heading "设置系统统计参数"): which
// accounting items the income statistics give a column, and in which order.
// The administrator moves items between "核算项目：" (kept in code order) and
// "需要统计的收费项目：" by buttons or by dragging, orders the chosen ones and
// saves them for the whole hospital.
#include <QDialog>
#include <QStringList>

class QListWidget;
class QPushButton;
class QToolButton;

namespace his::report_framework {

class TFormZYSF_SetParams : public QDialog {
  Q_OBJECT
 public:
  explicit TFormZYSF_SetParams(QWidget* parent = nullptr);

  // The codes at the lists' positions (each list's twin).
  QStringList AvailableCodes() const;
  QStringList ChosenCodes() const;

  QListWidget* lbAvailable;  // 核算项目：
  QListWidget* lbChosen;     // 需要统计的收费项目：
  QToolButton* SpeedButton1;  // 增加
  QToolButton* SpeedButton2;  // 增加全部
  QToolButton* SpeedButton3;  // 删除
  QToolButton* SpeedButton4;  // 全部删除
  QToolButton* SpeedButton5;  // 上移一位
  QToolButton* SpeedButton6;  // 下移一位
  QToolButton* SpeedButton7;  // 上移到顶
  QToolButton* SpeedButton8;  // 下移到底
  QPushButton* BitBtn1;       // 确定&Q
  QPushButton* BitBtn2;       // 取消&X

  void FormShow();
  void SpeedButton1Click();
  void SpeedButton2Click();
  void SpeedButton3Click();
  void SpeedButton4Click();
  void SpeedButton5Click();
  void SpeedButton6Click();
  void SpeedButton7Click();
  void SpeedButton8Click();
  void BitBtn1Click();
  // Dropping: the selected items of the other list onto one list, or the
  // chosen list's selected items onto the position of its item `row`.
  void DropOnChosen();
  void DropOnAvailable();
  void DropWithinChosen(int row);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // An item back in the available list, before the first greater code.
  void ReturnItem(const QString& text, const QString& code);
  void MoveSelectedTo(int target);
};

}  // namespace his::report_framework
