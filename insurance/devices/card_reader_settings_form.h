#pragma once
// TfrmICK_DKJXX "读卡设置" (main window: 修改卡具类型, Action_Help_XGKJ): the
// workstation's card readers. The window shows the session's readers, lets
// the operator choose the count, each reader's port, type and patient card
// kind, the insurance and employee card kinds and the port state; "确定"
// puts them into the session, reads the reader tables again and writes
// Login.INI [ICK]; "取消" leaves everything as it was.

#include <QWidget>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QPushButton;
class QTabWidget;

namespace his::insurance {

class TfrmICK_DKJXX : public QWidget {
  Q_OBJECT
 public:
  explicit TfrmICK_DKJXX(QWidget* parent = nullptr);

  QButtonGroup* RdGroupCOMIN;  // 0 关闭, 1 占用
  QButtonGroup* RdGroupKJS;    // 0..3: one to four readers
  QTabWidget* PageControl1;    // 卡具1 .. 卡具4
  QButtonGroup* RadioGroupKJ[4];  // 0..3 COM1..COM4, 4 USB
  QComboBox* EpCmbBoxKJ[4];       // 卡具：
  QComboBox* EpCmbBoxBRK[4];      // 病人卡：
  QComboBox* EpCmbBoxYBK;         // 医保卡：
  QComboBox* EpCmbBoxYGK;         // 员工卡：
  QPushButton* BitBtn3;           // 确定
  QPushButton* BitBtn4;           // 取消

  void FormShow();
  void BitBtn3Click();
  void BitBtn4Click();
  void RdGroupKJSClick();
  void EpCmbBoxKJChange(int reader);
  void SaveToLoginIni();

  // The count of readers the window shows.
  int chosenCount() const;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void fillReaders(int count);
  void fillKinds(int reader);

  int shownCount_ = 1;
  int ports_[4] = {1, 1, 1, 1};
  QString kindTexts_[4];   // each reader's kind text as the session had it
  bool kindTouched_[4] = {false, false, false, false};
  bool filling_ = false;
};

}  // namespace his::insurance
