#pragma once
// TfrmZYSF_YBBRYJS "医保病人费用预结算": the finance office pre-settles the
// insured stays in hospital, the whole hospital (BitBtn1), one stay from the
// in-hospital picker (BitBtn2) or a group from TfrmZYSF_ShowSomeBR (BitBtn3),
// one run-log line per stay; closing saves the log as "预结算情况.txt".
// TfrmZYSF_ShowSomeBR "病人类别选择": the group of stays by ward, insurance
// centre and branch; after OK its Condition() holds bound clauses.
#include <QDialog>
#include <QString>
#include <functional>

#include "core/widgets/base_forms.h"
#include "insurance/yb_exchange_service.h"
#include "settlement/yb_group_dialog_service.h"
#include "settlement/yb_pre_settle_service.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace his::settlement {

// The run log of the batch and upload forms: a read-only memo whose pop-up
// item N4 "清空信息" runs `clear`; saved as `fileName` in the current folder
// when its form closes.
QPlainTextEdit* NewRunLog(QWidget* form, std::function<void()> clear);
void SaveRunLog(const QPlainTextEdit* memo, const QString& fileName);

class TfrmZYSF_ShowSomeBR : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmZYSF_ShowSomeBR(QWidget* parent = nullptr);
  // Fills the three lists and selects their first entries.
  void FormShow();
  // Lists the stays of the current choice and keeps its condition.
  void Query();
  const BoundClause& Condition() const { return condition_; }

  QComboBox *edBQMC00, *edYBZXLB, *edYYJC00;
  QCheckBox* CKNHBR;
  QTableWidget* DBGrid1;
  QLabel* lblCount;
  QPushButton *BtnQuery, *BtnOK, *BtnCancel;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  GroupLists lists_;
  BoundClause condition_;
  bool filling_ = false;
};

class TfrmZYSF_YBBRYJS : public TfrmOperateModel {
  Q_OBJECT
 public:
  explicit TfrmZYSF_YBBRYJS(QWidget* parent = nullptr);

  void BitBtn1Click();
  void BitBtn2Click();
  void BitBtn3Click();
  void N4Click();
  // Pre-settles the stays in the run mode; errors of the run are the caller's.
  void RunStays(const std::vector<PreSettleStay>& stays, const QString& mode);

  QPlainTextEdit* Memo;
  QPushButton *BitBtn1, *BitBtn2, *BitBtn3, *BtnExit;
  PreSettleParams Parameters;
  // The dialog the group run shows (a test answers it).
  std::function<std::optional<BoundClause>()> chooseGroup;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Log(const QString& line);
};

}  // namespace his::settlement
