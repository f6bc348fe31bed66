#pragma once
// TfrmMZSF_BRXXB0 "请输入病人基本信息" (住院病人信息查询) and its result window
// TfrmMZSF_ShowDetailBRXX00 "显示病人详细信息": the criteria form finds
// inpatient stays by any patient attribute, or the insured discharged stays
// whose front page was never sent; the result window lists them coloured by
// their front-page state, shows the current patient's accounts, payments,
// charges and stays, and opens the patient detail window.
#include <QDate>
#include <QString>
#include <QStyledItemDelegate>

#include "core/db/money.h"
#include "core/widgets/base_forms.h"
#include "insurance/front_page.h"
#include "settlement/patient_query_service.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace his {
class TInputEditBDE;
class TDBGridEh;
class TDbGridEhFilter;
class TDBgridEhAgent;
}

namespace his::settlement {

class TfrmMZSF_ShowDetailBRXX00;

// A date picker that can be unchecked (its range then takes no part).
struct CheckedDate {
  QCheckBox* check = nullptr;
  QDateEdit* date = nullptr;
  bool checked() const;
  void setChecked(bool on) const;
};

class TfrmMZSF_BRXXB0 : public TfrmOperateModel {
  Q_OBJECT
 public:
  explicit TfrmMZSF_BRXXB0(QWidget* parent = nullptr);

  // The criteria as the controls hold them, the ward's bed prefix loaded.
  PatientCriteria Criteria() const;
  // The condition of the current criteria.
  PatientCondition BuildCondition() const;
  // Opens the result window on the condition and closes this form; the
  // result window that found nothing has said so and closed itself, and
  // this form stays. Gives the result window or nullptr.
  TfrmMZSF_ShowDetailBRXX00* OpenDetailWindow();

  QLineEdit *edMRN000, *edZYH000, *edICKH00, *EdtCH, *edBRXM00, *edBRCSRQ, *edBRZJBH, *edBRLX00, *edBRDH00,
      *edBRDYFW, *edBRJKQK, *edBRZY00, *edBRMZ00, *edBRJTDZ, *edBRYB00, *edBRXX00, *edTYDWMC, *edBRZTQK, *edBRGJ00,
      *edBRLXXM, *edBRLXDH, *edBRLXGX;
  QComboBox *edBRFBMC, *EcombBQ, *edBRXB00, *edBRHYZK, *edBRZJLX, *cbbYBFS;
  CheckedDate DtpRyQsrq, DtpRyJsrq, DtpCyQsrq, DtpCyJsrq, DtpCyDjQsrq, DtpCyDjJsrq, DtpRkQsrq, DtpRkJsrq;
  QPushButton *btnReadCard, *btnQuery, *btnExit;
  // The name lookup a space in 姓名 opens over it: the inpatients by record
  // number (its code) or name; the chosen row's name goes into 姓名.
  TInputEditBDE* edBRXM00_1;
  void ShowNameLookup();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void LinkPickers();
  // The lookup leaves: its name into 姓名, hidden, the focus to `next`.
  void TakeLookedUpName(QWidget* next);
  bool filled_ = false;
};

// Draws a row in the colour of its front-page state.
class StayRowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  std::function<StayRowColour(int row)> colourOf;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

class TfrmMZSF_ShowDetailBRXX00 : public TfrmOperateModel {
  Q_OBJECT
 public:
  explicit TfrmMZSF_ShowDetailBRXX00(QWidget* parent = nullptr);
  ~TfrmMZSF_ShowDetailBRXX00() override;

  // Runs the patient query. Found nothing (not from the kind box): says so,
  // closes the window and gives false.
  bool QueryPatients(const PatientCondition& condition);
  // Reads one stay again into the list.
  void RequeryStay(qint64 stay);
  // The colour of a shown row.
  StayRowColour RowColour(int row) const;
  // Opens the patient detail window on the current row; nullptr when it is
  // not there or the list is empty.
  QWidget* OpenPatientDetail();
  // "打印预收医疗款" and "打印医药明细账": the current stay's ledger into its
  // grid and the grid printer; false when the procedure refused (said so).
  bool PrintPrepaidLedger();
  // "补打病案首页": through template ZY_PRINTBASYZDY when one is set, else the
  // identity block; why nothing printed (said too), empty otherwise.
  QString ReprintFrontPage();
  bool PrintChargeLedger();
  // The heading under both ledgers' titles.
  QString LedgerSubtitle() const;

  // The insurer's exchanges of the current stay.
  bool WriteDownloadRequest();
  bool WriteEstimateRequest();
  bool WriteEstimateReversalRequest();
  void DownloadCharges();   // "收费明细下载"
  void EstimateCost();      // "住院测算"
  void ReverseEstimate();   // "费用测算冲销"
  void ExchangeSingleDisease(const QString& section, qint64 stay);
  void ExchangeWorkInjury(const QString& kind);

  // The front page exchange.
  void SendFrontPages();     // "传送病案首页"
  void SendAllFrontPages();  // "一键发送病案首页": asked first, then SendAllBASY
  void SendAllBASY();
  void ReverseFrontPage();   // "病案首页冲销"
  bool WriteBASYRequest(const QString& section, const QString& feeCategory, qint64 stay);
  bool WriteBASYReversalRequest(const QString& section, qint64 stay);
  // Keeps the page with the last reply's error; false when that failed.
  bool SaveBASYRecord(qint64 stay, bool sent, bool showErrors);
  insurance::FrontPageValues BASYValues;
  QString DownloadStart, DownloadEnd;
  Money EstimateTotal;

  PatientCondition LastCondition;
  QString InsuranceKindFilterText;
  QString ConditionRequery = QStringLiteral("0");
  QString BASYDischargeDate;
  QString DBZInterfaceFlag;

  TDBGridEh* DBGrid1;
  QComboBox* cbbNB;
  QCheckBox* cbShowAccounts;
  QTabWidget* pcAccounts;
  TDBGridEh *dbgAccounts, *dbgPayments, *dbgDocuments, *dbgLines, *dbgStays;
  QPushButton *btnDetail, *btnPrint, *btnFilter, *btnRefresh, *btnOptions, *btnExit;
  QPushButton *btnReprintBASY, *btnPrintYSYLK, *btnPrintYYFYMXZ;
  QPushButton *btnDownload, *btnEstimate, *btnEstimateReversal, *BTDBZDJ, *BTDBZQX;
  QPushButton *btnSendBASY, *btnSendAllBASY, *btnReverseBASY;
  TDBGridEh *dbgPrepaidLedger, *dbgChargeLedger;
  QLabel* lblHint;

 private:
  void RowChanged();
  void OpenAccountPages();
  void DocumentChanged();
  void KindChanged(int index);
  QLineEdit* DetailEdit(const char* field);
  // The stays a send covers: the current row, or every selected row in
  // selection order (never several with the extended page).
  QList<qint64> FrontPageRows() const;
  // One stay's send; false ends the action.
  bool SendFrontPageOf(qint64 stay, bool extended, bool several);
  void TakeBackFrontPage(qint64 stay, bool workInjury);

  StayRowDelegate* delegate_;
  TDbGridEhFilter* filter_;
  TDBgridEhAgent* chooser_;
  QList<std::pair<QString, QLineEdit*>> detail_;
};

}  // namespace his::settlement
