#pragma once
// TFrmZYSF_ChangeBrid "病人ID转换" (menu "病人ID转换", Action_ZH_BRIDZH):
// joins two records of one person, the one found by the patient's card (its
// id stays) and the one found by a stay's record number (its rows move to the
// card's id). An MDI child that frees itself when closed.
#include <functional>

#include "core/db/database.h"
#include "core/widgets/base_forms.h"

class QLineEdit;
class QPushButton;

namespace his::patients {

class TFrmZYSF_ChangeBrid : public TfrmOperateModel {
  Q_OBJECT
 public:
  explicit TFrmZYSF_ChangeBrid(QWidget* parent = nullptr);

  void setDatabase(Database* db) { db_ = db; }
  void setCardReader(std::function<QString()> reader) { cardReader_ = std::move(reader); }

  void Button1Click();
  void BtnQueryClick();
  void btnIDCHANGEClick();

  QLineEdit* edICKH00 = nullptr;
  QPushButton* Button1 = nullptr;
  QLineEdit* edBRID00 = nullptr;
  QLineEdit* edMRN000 = nullptr;
  QPushButton* BtnQuery = nullptr;
  QLineEdit* edBRID01 = nullptr;
  QPushButton* btnIDCHANGE = nullptr;
  QPushButton* btnExit = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  Database& database() const;
  void updateChangeButton();

  Database* db_ = nullptr;
  std::function<QString()> cardReader_;
  qint64 cardPatient_ = 0, recordPatient_ = 0;
  bool shownOnce_ = false;
};

}  // namespace his::patients
