#pragma once
// TfrmZYSF_YJJTK0_TKSH00_REG000 "退款审核提示": before a money-moving
// correction (a deposit refund or void, a charge correction, a refund of
// settled charges, a re-settlement) the cashier gives the reason, the
// approver's name and, for refunds and voids, the approval date. The prompt
// checks only that reason and approver are not blank; verifying the approver
// is the caller's business.
#include <QDialog>
#include <QString>
#include <optional>

#include "core/db/database.h"
#include "deposits/deposit_correction_service.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace his::deposits {

class TfrmZYSF_YJJTK0_TKSH00_REG000 : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmZYSF_YJJTK0_TKSH00_REG000(QWidget* parent = nullptr);

  // "全部", "母亲" or a baby's name; call before SetMode.
  void SetMotherBaby(const QString& choice) { motherBaby_ = choice; }
  // Whether the stay's ward has discharged it; call before SetMode. A
  // re-settlement of a stay still in hospital presets "重新结算" rather than
  // a discharge registration the stay cannot have yet.
  void SetWardDischarged(bool discharged) { wardDischarged_ = discharged; }
  // The action word: "退款", "作废", "更正", "重新结算", "逃跑病人重新结算并出院".
  void SetMode(const QString& word);

  // After OK: the reason, the approver and the date as "YYYY-MM-DD".
  QString Reason() const;
  QString Approver() const;
  QString ApprovalDate() const;

  QLabel* Label1;
  QComboBox* edTKYY00;
  QLabel* Label2;
  QLineEdit* edTKSHR0;
  QLabel* Label3;
  QDateEdit* edTKSHSJ;
  QPushButton* BtnConfirm;
  QPushButton* BtnExit;

 public slots:
  void BtnConfirmClick();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QString word_;
  QString motherBaby_;
  bool wardDischarged_ = true;
};

// The approver's authorisation code, asked when the hospital keeps one (the
// staff row of badge "FCT"): true when none is kept or the typed one
// matches; otherwise the cashier is told and false comes back.
bool AskApproverCode(Database& db);

// Creates the prompt for the word, shows it modally and gives its values on
// OK; nullopt on any other result.
std::optional<Approval> AskApproval(QWidget* parent, const QString& word, const QString& motherBaby = {});

}  // namespace his::deposits
