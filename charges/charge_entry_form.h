#pragma once
// TfrmZYSF_FYXX00_REG000 "住院病人费用登记": the form on which the cashier
// puts charges onto one inpatient stay. The opener (the charge finder) sets
// the mode, the stay, the patient, the insurance stay number and the header,
// then calls LoadStay with the stay's account category. The cashier fills
// the item grid through the item, combined-item, department and doctor
// pickers; the form keeps amounts, totals and balances up to date; F12
// (btnOK) checks and saves the charge document, then offers the next one.
#include <QString>
#include <QVariantMap>
#include <vector>

#include "charges/charge_documents_service.h"
#include "charges/charge_entry_service.h"
#include "charges/item_picker_service.h"
#include "core/widgets/base_forms.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace his::charges {

class TfrmZYSF_FYXX00_REG000 : public TfrmOperateModel {
  Q_OBJECT
 public:
  // The grid's department and doctor columns (their place depends on the form's mode).
  int DeptCol() const;
  int DoctorCol() const;
  explicit TfrmZYSF_FYXX00_REG000(QWidget* parent = nullptr);

  void SetMode(const QString& mode);
  void LoadStay(int accountCategory);
  void RecalcRow();
  void RecalcGrid();
  void btnOKClick();
  void BitB_YxqfClick();
  void BtnStatClick();
  // End / Home: the uncharged prescriptions and medical-tech documents.
  void SpeedButton1Click();
  void SpeedButton2Click();
  // Adds one document (kind "0" prescription, "1" medical-tech document);
  // false when it was refused (the cashier was told).
  bool AddDocument(const QString& number, const QString& kind);
  void ShowYFZYCF00();
  void ReleaseCashPrescriptions();

  // Set by the opener.
  qint64 ZYID00 = 0;
  qint64 BRID00 = 0;
  QString YBZYH0;

  // The header the opener fills.
  QLineEdit *edZYH000, *edBRXM00, *edXB0000, *edFBBH00, *edFBMC00, *edYBZXMC, *edSFJSDW, *edMRN000, *edRZBQMC,
      *edCWH000, *edBRLB00, *edDQKS00, *edDQKSMC, *edZZYS00, *edZZYSXM, *edBRZT00;
  QComboBox* edYJJZH0;
  QPushButton* sptZHLBMC;
  QLabel* LB_YE0000;
  QComboBox* EdCmbBoxYE;
  QLineEdit *edHJJE00, *edZFJE00, *edJZJE00, *edGFJE00, *edFPXH00, *edZHYE00, *edYXQF00, *edKYJE00, *edYKZYE0;
  QPushButton *BtnStat, *btnKYJE00, *SpeedButton1, *SpeedButton2, *btnOK, *BitB_Yxqf, *BitBtn2;
  QTableWidget* SGridSFXM00;

  const std::vector<ChargeRow>& Rows() const { return rows_; }
  int CategoryId() const { return categoryId_; }
  // The document number of the last successful save.
  qint64 LastDocument() const { return lastDocument_; }
  // The settlement of the last save, 0 when it stayed on the account.
  qint64 LastSettlement() const { return lastSettlement_; }

 protected:
  // Approved-charge entry: the twin form with the approved self-paid column.
  void MakeApproved();
  bool approved_ = false;
  void FormKeyDown(int& key, Qt::KeyboardModifiers modifiers) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  bool Insured() const;
  DocumentRowsContext DocumentContext() const;
  QString* Cell(ChargeRow& r, int c) const;
  int ColCount() const;
  void RecalcOneRow(ChargeRow& row);
  void ShowRows();
  void ShowTotals(const GridTotals& t);
  void UpdateOkButton();
  void ShowBalance(const AccountBalance& a);
  void CategoryChanged(const QString& name);
  void PickItem(int row, const QString& typed);
  void PickDoctor(int row, const QString& typed = {});
  void PickDepartment(int row, const QString& typed = {});
  void AddCombination(int row);
  void DeleteRows(int row);
  void GridEnter(int row, int column);
  void AddRowIfComplete(int row);
  void AddRow();
  void CellEdited(int row, int column);
  void SaveCharges();
  void PrintSettlementInvoice(const SaveResult& r);
  void PrepareChargeExchange(SaveRequest& req);
  void OfferHealthRecord(qint64 settlement);
  void FocusGrid(int row, int column);
  bool shown_ = false;
  std::vector<RestrictionEntry> RestrictionRows() const;

  QString mode_;
  int categoryId_ = 0;
  StayInsurance insurance_;
  std::vector<ChargeRow> rows_;
  RecalcResult lists_;
  bool restrict_ = false;
  bool showing_ = false;
  bool saved_ = false;
  qint64 lastDocument_ = 0;
  qint64 lastSettlement_ = 0;
  insurance::YBWaitFailure exchangeFailure_;
};

// TfrmZYSF_FYXX01_REG000 "住院病人审批费用登记": charge entry whose cashier
// approves each row's self-paid part; every save stays on the account.
class TfrmZYSF_FYXX01_REG000 : public TfrmZYSF_FYXX00_REG000 {
  Q_OBJECT
 public:
  explicit TfrmZYSF_FYXX01_REG000(QWidget* parent = nullptr);
};

// The session's exchange of a charge settled at once: the request written into
// the ordinary or the rural folder and, when `wait`, the bounded wait for its
// reply ("Timer_ZYSF"); the reply set, or nothing (the wait's failure dialog
// kept in `failure` for after the rollback).
std::optional<insurance::YBExchangeValues> RunChargeExchange(const insurance::YBRequestFile& file, bool rural,
                                                             bool wait, insurance::YBWaitFailure* failure);

// Fills a charge entry's header from a stay row of VW_ZY_BRZY00, sets its
// mode, loads the stay and shows the form.
void FillChargeEntry(TfrmZYSF_FYXX00_REG000* f, const QVariantMap& row, const QString& mode);
TfrmZYSF_FYXX01_REG000* OpenApprovedChargeEntryForStay(const QVariantMap& row);

// A new charge entry for a stay row of VW_ZY_BRZY00, its header filled, the
// stay loaded and the form shown (the charge finder's way of opening it).
TfrmZYSF_FYXX00_REG000* OpenChargeEntryForStay(const QVariantMap& row, const QString& mode, bool allowArrears);

}  // namespace his::charges
