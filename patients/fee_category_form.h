#pragma once
// TfrmZYSF_FBEDIT "住院病人费别修改" (menus "住院病人特殊费别修改",
// Action_XT_FBXG00, and "住院病人费别修改", Action_XT_FBXG01; the known
// patient's admission with "费别转换"): finds a stay in hospital, offers the
// categories the operator may give and their insurance centres, checks the
// change and makes it, through the insurer when "医保" is left or taken.
// A dialog that frees itself through its opener.
#include <QDialog>
#include <functional>
#include <optional>

#include "core/db/database.h"
#include "patients/fee_category_service.h"
#include "patients/record_grid.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace his {
class TDBGridEh;
class TInputEditBDE;
}

namespace his::patients {

inline const QString kAllStaysFeeMode = QStringLiteral("全部住院病人费别修改");
inline const QString kGeneralFeeMode = QStringLiteral("一般住院病人费别修改");

class TfrmZYSF_FBEDIT : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmZYSF_FBEDIT(QWidget* parent = nullptr);

  void setDatabase(Database* db) { db_ = db; }
  void setCardReader(std::function<QString()> reader) { cardReader_ = std::move(reader); }
  // The change's peers and questions; the session's exchange and message boxes by default.
  void setPeers(std::function<FeeChangePeers(Database&)> make) { peers_ = std::move(make); }
  void setPrompts(FeeChangePrompts* prompts) { prompts_ = prompts; }
  // The supervisor's leave for "不发送医保" on an insured change; the check dialog by default.
  void setSupervisor(std::function<bool(qint64 stayId)> allows) { supervisor_ = std::move(allows); }

  void SetMode(const QString& mode);
  QString TsbzFlag() const { return tsbz_; }
  void QueryStays();
  void SpeedButton1Click();
  void cbbRYBQ00Change();
  void edFBMC00_NEWChange();
  void UpdateNoSendBox(int currentFeeNo, const QString& newCategory);
  // True when the change was made (the dialog closes).
  bool BtnSaveClick();
  int RowCount() const { return model_->rowCount(); }
  const FeeChangeOutcome& LastOutcome() const { return last_; }

  QLineEdit* edICKH00 = nullptr;
  QPushButton* SpeedButton1 = nullptr;
  QLineEdit* edMRN000 = nullptr;
  QLineEdit* edBRXM00 = nullptr;
  QLineEdit* edZYH000 = nullptr;
  QLineEdit* edCH0000 = nullptr;
  QComboBox* cbbRYBQ00 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QPushButton* BtnQuery = nullptr;
  QPushButton* BtnCancel = nullptr;
  QPushButton* BtnSave = nullptr;
  TDBGridEh* DBEHbrxx = nullptr;
  QComboBox* edFBMC00_NEW = nullptr;
  TInputEditBDE* edYBZXMC = nullptr;
  QComboBox* EDRYLB00 = nullptr;
  QComboBox* CB_CSLX00 = nullptr;
  QCheckBox* CB_SFFSYB = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Database& database() const;
  int currentRow() const;
  QVariant Value(const char* column) const;
  bool HospitalSwitchOn() const;
  void srcGetBRXX00DataChange();

  Database* db_ = nullptr;
  std::function<QString()> cardReader_;
  std::function<FeeChangePeers(Database&)> peers_;
  FeeChangePrompts* prompts_ = nullptr;
  std::function<bool(qint64)> supervisor_;
  RecordListModel* model_ = nullptr;
  QString tsbz_ = QStringLiteral("2");
  FeeChangeOutcome last_;
  bool shownOnce_ = false;
};

// TfrmZYSF_ZFZQYB "住院病人自费与区医保互转" (menu Action_YZ_ZFZQYB): a stay
// in hospital moved between self-pay and the district insurance with the new
// category's centre; saving serves one hospital only (a deployment setting).
class TfrmZYSF_ZFZQYB : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmZYSF_ZFZQYB(QWidget* parent = nullptr);

  void setDatabase(Database* db) { db_ = db; }
  void setCardReader(std::function<QString()> reader) { cardReader_ = std::move(reader); }
  // The other-admission dialog's two values; the dialog by default (nullopt: it was left).
  void setEarlierStays(std::function<std::optional<std::pair<int, Money>>()> ask) { earlier_ = std::move(ask); }

  void BtnQueryClick();
  void SearchStays();
  void SpeedButton1Click();
  void edFBMC00_NEWChange();
  // True when the change was saved (the dialog closes).
  bool btnSaveClick();
  int RowCount() const { return model_->rowCount(); }

  QLineEdit* edICKH00 = nullptr;
  QPushButton* SpeedButton1 = nullptr;
  QLineEdit* edMRN000 = nullptr;
  QLineEdit* edBRXM00 = nullptr;
  QComboBox* edBRXB00 = nullptr;
  QLineEdit* edZYH000 = nullptr;
  QPushButton* BtnQuery = nullptr;
  TDBGridEh* DBGrid1 = nullptr;
  QComboBox* edFBMC00_NEW = nullptr;
  QPushButton* SpeedButton2 = nullptr;
  QComboBox* edYBZXMC = nullptr;
  QPushButton* BtnSave = nullptr;
  QPushButton* BtnCancel = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Database& database() const;
  int currentRow() const;
  QVariant Value(const char* column) const;

  Database* db_ = nullptr;
  std::function<QString()> cardReader_;
  std::function<std::optional<std::pair<int, Money>>()> earlier_;
  RecordListModel* model_ = nullptr;
  bool shownOnce_ = false;
};

// Whether this installation's hospital is the one a hospital switch
// (Login.INI [SWITCHES] key) names; an empty switch is off.
bool HospitalSwitchOn(const QString& key);

}  // namespace his::patients
