#pragma once
// TfrmZYSF_YBBRRQDFS "医保病人日清单发送": the finance office sends today's
// daily bill of the insured stays in hospital, the whole hospital (BitBtn1),
// one stay from the in-hospital picker (BitBtn2) or a group from
// TfrmZYSF_ShowSomeBR (BitBtn3), one run-log line per stay; closing saves
// the log as "日清单发送情况.txt".
#include <QString>
#include <functional>
#include <optional>

#include "core/widgets/base_forms.h"
#include "settlement/yb_daily_bill_service.h"

class QPlainTextEdit;
class QPushButton;

namespace his::settlement {

class TfrmZYSF_YBBRRQDFS : public TfrmOperateModel {
  Q_OBJECT
 public:
  explicit TfrmZYSF_YBBRRQDFS(QWidget* parent = nullptr);

  void BitBtn1Click();
  void BitBtn2Click();
  void BitBtn3Click();
  void N4Click();

  QPlainTextEdit* Memo;
  QPushButton *BitBtn1, *BitBtn2, *BitBtn3, *BtnExit;
  // The dialog the group run shows (a test answers it).
  std::function<std::optional<BoundClause>()> chooseGroup;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void RunStays(const std::vector<PreSettleStay>& stays, bool logErrors);
  void Log(const QString& line);
  QString billDate_;
};

}  // namespace his::settlement
