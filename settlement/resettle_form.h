#pragma once
// TfrmZYSF_FYXX00_CXJS00 "病人费用重新结算处理": the window for a settled
// stay's reversed charges. The finder opens it in one of three modes
// (re-settlement, re-settlement of an absconded patient, refund approval);
// the cashier approves reversing prescriptions, reversed medical-tech
// orders, invoiced charge lines and ward drug returns of one settlement into
// "已审批的项目(&H)", withdraws approvals, and in refund-approval mode
// confirms them for the later re-settlement. TfrmZYSF_YJJTK0_CXJS00_REG000
// "重新提示" picks the settlement to settle again.
#include <QDialog>
#include <QString>
#include <QVariantMap>

#include "core/pickers/pick_list_service.h"
#include "core/widgets/base_forms.h"
#include "settlement/resettle_service.h"
#include "settlement/yb_ledger.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class QTableWidget;

namespace his::settlement {

struct ResettleChoice;
struct ResettleDepositReturn;

class TfrmZYSF_FYXX00_CXJS00 : public TfrmOperateModel {
  Q_OBJECT
 public:
  explicit TfrmZYSF_FYXX00_CXJS00(QWidget* parent = nullptr);

  // The finder's hand-over: its mode word, then its row, then the load.
  Q_INVOKABLE void SetCXJSMode(const QString& mode);
  Q_INVOKABLE void TakeFinderStay(const QVariantMap& row);
  Q_INVOKABLE void LoadCXJSPatient(qint64 patient);

  void FormShow();
  void PageControl1Change();
  // "重新结算(&Q)": the checks, the settlement picked, the audit prompt, then
  // the re-settlement in one transaction; the window closes once it is done.
  void btnOKClick();
  // "重新申报(&B)": the work-injury declaration cancelled and made again
  // over the corrected charges.
  void btnGSFYSBClick();
  void btnShengPiClick();
  void btnSPOKClick();
  void BitBtn2Click();
  // Approves the current row of the active tab (pages 0 to 3).
  void ApproveSelected();
  // Withdraws the selected approved item (page 4).
  void RevokeApproval();
  void LoadApprovedItems();
  void RefreshLists();
  void SetSettleKindOptions(const QString& admissionCategory, int feeCategory);
  // Registers the stay's insurance admission again at the front end; true
  // when confirmed (the third-scheme stay number is then BJZYH0).
  bool RegisterYBAdmission(const QString& kind, const QString& ruralFlag, qint64 stay);

  int Mode() const { return mode_; }
  const RefundApprovals& Approvals() const { return approvals_; }
  int ListRowCount(int page) const;
  void SelectListRow(int page, int row);
  void SelectApprovedRow(int row) { approvedRow_ = row; }

  QGroupBox* GroupBox1;
  QLineEdit *edBRXM00, *edXB0000, *edJFLBMC, *edFBMC00, *edFBBH00, *edZYH000, *edMRN000, *edCWH000, *edDQBQMC,
      *edDQKSMC, *edFPH000;
  QLabel* lbFPH000;
  QPushButton *btnOK, *BitBtn2, *btnShengPi, *btnSPOK, *btnGSFYSB;
  QGroupBox* Pl_YBJSLX;
  QRadioButton *CBJSBFSYB, *CBSFYBJS, *CBSFSYJS, *CBSFBJJS;
  QCheckBox* cbYBCX;
  QTabWidget* PageControl1;
  QWidget *TabSheet3, *TabSheet4, *TabSheet2, *TabSheet5, *TabSheet1;
  QTableView *DBGridEh1, *DBGrid6, *DBGridEh2, *DBGrid2, *DBGridEh3, *DBGrid3, *DBGridEh4;
  QTableWidget* SGridSFXM00;

  // What the load kept of the stay.
  QVariantMap StayValues;
  QString WorkInjurySerialNo = QStringLiteral("0");
  QString InvoiceSentFlag;  // FSJKBZ of the cashier's invoice batch
  // The settle-kind choice: the maternity flags and the ledger chain.
  bool SYInterfaceFlag = false, SYDiseaseFlag = false;
  QString MainDiagCode;
  YBLogChain YBLog;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 protected:  // the refund desk shares the approval pages
  QTableView* MasterOf(int page) const;
  const PickRows& RowsOf(int page) const;
  void FillApprovedGrid();
  void ShowDetails(int page);
  // The picker "重新提示": the chosen settlement and its owner into `c`;
  // false when the cashier left it or it offered none.
  bool PickSettlement(ResettleChoice& c);
  // The deposit paper of a re-settlement's difference that crossed the desk
  // through the deposit account, after the commit.
  void PrintDepositReturnReceipt(Database& db, const ResettleDepositReturn& deposited);
  // An absconded patient's stay settled out ('4') once re-settled.
  void MarkAbscondedSettled(Database& db);

  int mode_ = kResettle;
  qint64 patient_ = 0, stay_ = 0;
  bool shown_ = false, closing_ = false;
  int approvedRow_ = 0;
  QVariantMap finderRow_;
  RefundApprovals approvals_{-1, false};
  PickRows prescriptions_, orders_, charges_, returns_;
  bool returnsSettledOnly_ = true;
  QStandardItemModel *m1_, *m6_, *m2_, *mDetail2_, *m3_, *mDetail3_, *m4_;
};

class TfrmZYSF_YJJTK0_CXJS00_REG000 : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmZYSF_YJJTK0_CXJS00_REG000(QWidget* parent = nullptr);
  void LoadSettlements(qint64 stay);
  // The chosen row (empty without one).
  QVariantMap ChosenRow() const;
  int RowCount() const { return rows_.size(); }

  QTableView* DBGrid1;
  QPushButton *BtnConfirm, *BtnExit;

 private:
  qint64 stay_ = 0;
  PickRows rows_;
  QStandardItemModel* model_;
};

}  // namespace his::settlement
