#pragma once
// TfrmMZSF_YBBRZH_CIR000 "住院病人医保账户查询": what the insurance centre
// knows of an insured patient, read by swiping his insurance card through
// the insurance client program ("医保刷卡查询(&R)"), and the hospital's
// record of the patient brought in line with it ("医保信息同步").
#include <QWidget>
#include <functional>

#include "core/db/database.h"
#include "insurance/yb_account_query_service.h"

class QLineEdit;
class QPushButton;

namespace his::insurance {

class TfrmMZSF_YBBRZH_CIR000 : public QWidget {
  Q_OBJECT
 public:
  explicit TfrmMZSF_YBBRZH_CIR000(QWidget* parent = nullptr);

  // "门诊挂号_刷卡" makes the query use the outpatient swipe; anything else
  // the inpatient swipe "住院收费_刷卡".
  void SetSwipeOperation(const QString& operation) { swipeOperation_ = operation; }
  QString SwipeOperation() const { return swipeOperation_; }

  // --- what the window talks to; the session's unless set ---
  void setDatabase(Database* db) { db_ = db; }
  // The exchange cycle of the swipe (the session's exchange and wait window).
  void setCycle(std::function<YBCycle(const QString& swipeOperation)> cycle) { cycle_ = std::move(cycle); }
  // Reads the patient's hospital card: the patient's id, 0 without a card.
  void setCardReader(std::function<qint64()> reader) { cardReader_ = std::move(reader); }

  QLineEdit *edYBICKH, *edYBH000, *edvalid0, *edBRXM00, *edBRXB00, *edBRNL00, *edTYDWMC, *edicztmc, *edBRZTQK,
      *edBRDYFW, *edYBZXMC, *edgrzhye;
  QPushButton *BtnQuery, *btnTBKXX, *BtnExit;

 public slots:
  void BtnQueryClick();
  void btnTBKXXClick();

 private:
  Database& database() const;
  void Show(const YBAccountView& view);
  YBAccountView Shown() const;

  Database* db_ = nullptr;
  QString swipeOperation_;
  std::function<YBCycle(const QString&)> cycle_;
  std::function<qint64()> cardReader_;
};

}  // namespace his::insurance
