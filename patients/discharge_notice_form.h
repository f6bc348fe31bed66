#pragma once
// TfrmZYSF_FSCYTZ "发送病人出院通知" (menu "发送病人出院通知",
// Action_ZY_FSTZ): lists the stays whose discharge the cashier's office has
// completed, by card or inpatient number, those discharged in arrears in
// red, and previews the discharge notice the patient takes to the ward.
// Writes nothing. A child window that frees itself.
#include <QHash>
#include <functional>

#include "core/db/database.h"
#include "core/widgets/base_forms.h"
#include "patients/record_grid.h"

class QLineEdit;
class QPushButton;

namespace his {
class TDBGridEh;
}

namespace his::patients {

class TfrmZYSF_FSCYTZ : public TfrmOperateModel {
  Q_OBJECT
 public:
  explicit TfrmZYSF_FSCYTZ(QWidget* parent = nullptr);

  void setDatabase(Database* db) { db_ = db; }
  void setCardReader(std::function<QString()> reader) { cardReader_ = std::move(reader); }
  // The notice's preview; the layout's preview window by default.
  void setNoticePreview(std::function<void(const QHash<QString, QString>&)> preview) { preview_ = std::move(preview); }

  void BtnQueryClick();
  void SpeedButton1Click();
  void SearchDischarged();
  void BtnPrintClick();
  void PrintDischargeNotice(qint64 stayId);
  int RowCount() const { return model_->rowCount(); }
  // The text colour of a row as the grid draws it.
  QColor RowColour(int row) const;

  QLineEdit* edICKH00 = nullptr;
  QPushButton* SpeedButton1 = nullptr;
  QLineEdit* edZYH000 = nullptr;
  QPushButton* BtnQuery = nullptr;
  QPushButton* BtnExit = nullptr;
  QPushButton* BtnPrint = nullptr;
  TDBGridEh* DBGrid1 = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Database& database() const;
  int currentRow() const;
  void srcGetCYBRXXDataChange();

  Database* db_ = nullptr;
  std::function<QString()> cardReader_;
  std::function<void(const QHash<QString, QString>&)> preview_;
  RecordListModel* model_ = nullptr;
  bool shownOnce_ = false;
};

}  // namespace his::patients
