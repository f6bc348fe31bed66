#pragma once
// TfrmZYSF_FYJS00 "住院病人中途结算": the working form on which the cashier
// settles the unsettled charges of one stay, in one of four modes (interim,
// discharge, absconded, annual settlement of an insured stay). An opener
// (the charge finder in "中途结算", the discharge list in its modes) calls
// SetJSMode, sets the cut-off, the shown fields and the stay, then
// LoadJSPatient: the form shows the totals of all owners (the mother, each
// baby), the invoice-item summary with the chosen item's lines, the
// balances and arrears, the single-disease and work-injury state and the
// preset settlement type. Choosing an owner reloads its totals.
// The settlement itself (BtnConfirm) comes with the settlement engine; until
// then the button stays disabled.
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

#include "core/db/money.h"
#include "core/widgets/base_forms.h"
#include "settlement/settle_form_service.h"
#include "settlement/settle_kind.h"
#include "insurance/front_page.h"
#include "settlement/settle_run.h"
#include "settlement/yb_settle_request.h"
#include "settlement/yb_ledger.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class QTableWidget;

namespace his::settlement {

class ChargeLinesModel;

class TfrmZYSF_FYJS00 : public TfrmOperateModel {
  Q_OBJECT
 public:
  explicit TfrmZYSF_FYJS00(QWidget* parent = nullptr);
  ~TfrmZYSF_FYJS00() override;

  Q_INVOKABLE void SetJSMode(const QString& mode);
  // Loads the patient of the stay already set in ZYID00. A failure is shown
  // and leaves the totals cleared; false then.
  Q_INVOKABLE bool LoadJSPatient(qint64 patient);
  bool LoadTotals(const QString& ownerText, const QString& ownerValue, qint64 patient, int listReady);
  Q_INVOKABLE void SetLimitByCutoff(const QString& flag) { LimitByCutoff = flag; }
  // The annual-settlement flag the discharge list sets ("Y" bounds every
  // charge query by the cut-off outside interim mode too).
  Q_INVOKABLE void SetAnnualSettleFlag(const QString& flag) { SetLimitByCutoff(flag); }

  // The charge finder's hand-over (opener steps 2, 4 and 5) from its row and
  // cut-off date; the finder calls LoadJSPatient after it.
  Q_INVOKABLE void TakeFinderStay(const QVariantMap& row, const QString& cutoff);
  // What the finder must do before it opens an interim settlement of the
  // row: 0 open it, 1 stay (a check text flagged "1" was shown, or the
  // cashier declined to correct open orders), 2 open the correction instead.
  Q_INVOKABLE int CheckInterimStay(const QVariantMap& row, const QString& cutoff);

  // The loading calls other Parts of the form rely on.
  void LoadOwnerList(const QString& cutoff, qint64 stay, qint64 account, qint64 patient);
  QString LoadChargeOwners(const QString& cutoff, const QString& currentText, qint64 patient, qint64 account,
                           qint64 stay);
  void CBMYXM00Change();
  void PresetSettleType(const QString& ownerValue, const QString& admissionCategory, int fee, qint64 patient);
  // The settlement-kind panel (PresetSettleType under the name the
  // settlement's services use); it also starts a new ledger chain.
  void SetSettleKindPanel(const QString& ownerValue, const QString& admissionCategory, qint64 patient, int fee) {
    PresetSettleType(ownerValue, admissionCategory, fee, patient);
  }
  // Moves the insured stay to the maternity (kSwitchToMaternity) or the
  // ordinary registration (kSwitchToOrdinary): the cashier chooses whether
  // the old registration is cancelled first; the new one is sent either way
  // and its serials are kept on the stay.
  void SwitchYBAdmissionKind(const QString& kind, const QString& ruralFlag, qint64 stay);
  void btZSYRYClick() { SwitchYBAdmissionKind(QStringLiteral("0"), SFXNH0, ZYID00); }
  void btZYBRYClick() { SwitchYBAdmissionKind(QStringLiteral("1"), SFXNH0, ZYID00); }
  // Registers the stay with the insurer of the exchange kind (the third
  // folder for kind "3"); true when confirmed, BJZYH0 then holds its serial.
  // Nothing is written to the database.
  bool RegisterYBAdmission(const QString& kind, const QString& ruralFlag, qint64 stay);
  void RefreshInvoiceNo();
  void CheckReductionApplications(const QString& stay);
  // The names the settlement's services call these by.
  void ShowCurrentFPNumber() { RefreshInvoiceNo(); }
  void CheckPendingReductions(const QString& stay) { CheckReductionApplications(stay); }
  void LoadMYXMList(const QString& cutoff, qint64 patient, qint64 account, qint64 stay) {
    LoadOwnerList(cutoff, stay, account, patient);
  }
  QString ReloadMYXMList(const QString& cutoff, const QString& settledText, qint64 patient, qint64 account,
                         qint64 stay) {
    return LoadChargeOwners(cutoff, settledText, patient, account, stay);
  }
  // The two invoices of a split single-disease settlement, the
  // single-disease part's first, each after the cashier confirms the paper.
  void PrintTwoDBZInvoices(qint64 stay, qint64 dbzSettlementNo, qint64 otherSettlementNo);
  // Registers the blood-fee reimbursement the blood service reported (kind
  // "0" before the settlement, "1" reimbursed or "2" reversed after it);
  // false, with the refusal shown and BtnConfirm enabled again, when it was
  // not taken. Runs only outside the settlement's transaction.
  bool RegisterXFBX(const QString& kind, const QString& commit, qint64 stay, int operatorId, qint64 settlementNo);
  // "预结算": what the insurer would pay of the open charges, shown to the
  // cashier; nothing of it is kept.
  void btnYJS000Click();
  // What an insurance charge request needs from the cashier besides the
  // stored data, asked right before the request is written: for a
  // rural-scheme patient the medical card number and the two scheme
  // questions, the disease codes (special diseases, or the single disease
  // and its quota) and the bed days. Nothing is written to the database.
  void PrepareYBSettleInputs();
  // After a discharge settlement: offers the daily-bill summary of the stay
  // when ZY_CYJSTKAYJJ asks for it and the summary window is there.
  void AskPrintSummaryBill();
  // The insured stay goes on as self-pay without the insurer being told:
  // fee category "自费", the insurance identities cleared, committed at once
  // (after an annual settlement that registered everything); false after a
  // refusal shown.
  bool ChangeToSelfPay();
  // "转自费": asked first; the form shows the stay again after the change, so
  // that a confirm never settles a self-pay stay with the insurer.
  void btnZZF000Click();
  // "工伤申报": the open charges of a work-injury stay declared to the
  // work-injury fund, then the declaration (ZY_GSSBDJ) and the discharge
  // registered together; a declaration the fund took whose local writes
  // fail is cancelled at the fund.
  void btnGSFYSBClick();
  bool WriteGSFYSBRequest();
  // The stay's medical-record front page (insurance/front_page.h): written
  // for the insurer ("zybasy", "gszybasy") or taken back ("zybasycx",
  // "gszybasycx") with the working card and insured id.
  bool WriteBasyRequest(const QString& section);
  bool WriteBasyCancelRequest(const QString& section);
  // "病案传送" and "取消传送".
  void BtnSendBasyClick();
  void BtnCancelBasyClick();
  // The upload after a discharge settlement: the operation records checked,
  // the discharge summary asked when the extended page has none, the page
  // sent and kept with the insurer's answer.
  void SendBasyAfterJS(qint64 settlementNo);
  bool CheckBasyOperations();
  bool SaveBasyInfo(bool sent, bool showErrors);
  insurance::FrontPageValues BasyValues;
  QString BasySummary;  // the discharge summary the extended page sends
  // The single-disease amounts of the insurer's reply, confirmed or changed
  // by the cashier (the disease dialog's amounts page).
  RQDDiseaseAmounts AskDBZAmounts();
  void BitBtn1Click();
  // "病人详情信息": the patient's details, once their window is registered.
  void BitBtn2Click();
  // The line list changed: in interim mode the settlement may start exactly
  // while there are lines, once the settlement engine handles the button.
  void DataSource1DataChange();
  // The show steps (the invoice number, the front-page buttons, the
  // parameter copies, the settlement values reset); once per form.
  void FormShow();

  // The settlement run of the form: its fields as a run value of the
  // settlement type (settle_run.h), and what a run left taken back onto
  // them (and the program's settlement values).
  SettlementRun FillRun(const QString& settleType) const;
  void TakeRun(const SettlementRun& run);
  // What the engine shows: the totals and the account it read, the money
  // due back it booked; after one owner is settled, the owners left.
  void ShowRun(const SettlementRun& run);
  void ShowNextOwner(const SettlementRun& run);

  // The engine's steps under the form's names, each on the form's run
  // (settle_form_run.cpp).
  // The exchange ledger row of one step of this stay's settlement (see
  // yb_ledger.h); never reports a failure.
  void WriteYBLog(int state, const QString& kind, int fee, qint64 settlementNo, const QString& document,
                  const QString& commit);
  // The settlement request to the insurer (yb_settle_request.h) for the
  // form's stay and owner; the request's figures stay in YBRequest for the
  // engine, a request sent (not a pre-settlement) gets its ledger row.
  bool WriteYBSettleRequest(const QString& variant, const QString& settleType);
  bool WriteBJSettleRequest(const QString& variant, const QString& settleType);
  // The regional scheme's upload of the unsent charges before a settlement
  // (yb_daily_upload.h): result "0", "1" or "2".
  void SendRQDBeforeJS(const QString& settleType, QString& result);
  YBSettleRequestState YBRequest;
  // The run's first and last charge document and its settlement number, set
  // by the engine; whether a rural patient is a provincial one.
  qint64 QSDJH0 = 0, ZZDJH0 = 0, JZDH00 = 0;
  QString ProvincialRural;
  // Takes back the insurer's document of the kind with the working card
  // number and insured id; 1 when the insurer confirmed it, else 0.
  int ReverseYBCharge(const QString& kind, const QString& document);
  // Takes back the insurer's charge of this run: a work-injury stay's
  // through the work-injury interface (its card and registration), any
  // other's as ReverseYBCharge of the settlement type's kind. 1 when the
  // insurer confirmed it, else 0.
  int ReverseRunCharge(const QString& settleType, const QString& document);

  // The confirm button (settle_checks_form.cpp): the settlement type, the
  // owner, invoice and bill-service checks, the cashier's confirmation, the
  // discharge checks, the deposits to take back and the engine's run.
  void BtnConfirmClick();
  // 2 stops the settlement; any other value lets it go on.
  int CheckHighPriceApprovals(const QString& stay);
  void RunSettlement(const QString& settleType);
  bool CheckDischargeBeforeSettle();
  // What one run leaves for the engine and the steps after it.
  QString DischargeRegistered = "1", PrintSummaryBill = "1", YJJReceipts = "0";
  Money StayTotal;

  // The settlement engine (settle_engine.h) on the form's run.
  bool ExecuteSettlement(const QString& settleType);
  // `alongside` commits with the discharge (see settle_engine.h); true when
  // the discharge was registered.
  bool RegisterDischarge(const QString& ownerText, const std::function<QString(Database&)>& alongside = {});

  // --- the fields the settlement Parts share ---
  QString JSMode, JSModeOrig, AbscondedFlag = "0", CZBZ = "0";
  QString JSZZRQ;
  QString LimitByCutoff = "N";
  // "1" when the discharge list asked for the year-end forced discharge.
  QString YearEndForcedDischarge = "0";
  qint64 ZYID00 = 0, BRID00 = 0, JFLBID = 0;
  QString YBZYH0;
  QString AdmitDate, AdmitTime, ReadmitSelfPay;
  int OwnerCount = 1;
  QString BRZJBH, YBKH00, YBID00, YBLB00, FBBH00, YBBRLB, SFSY00, SFBJ00, TTBRID, TTLX00;
  // The card number and insured id the requests send (a rural-scheme
  // patient's typed medical card number replaces both), the typed number,
  // and the bed days of the last inputs (the provincial-scheme answer is
  // ProvincialRural).
  QString CardNo2, InsuredId2;
  QString RuralCardNo, PTBCTS = "0", CRBCTS = "0";
  QString SFXNH0, YBMC00, YBZXLB, YBBHSB;
  QString GSDJH0, YBZYCS, CSLX00, AdmissionDate, AdmissionCategory, TTZYH0, TTZYID, DWID00;
  QString CSLXText;
  QString GSDJLSH0 = "0", GSCARDNO = "0";
  bool WorkInjuryDaysPassed = true;
  QString StayYBZYH0, SYZYH0, BJZYH0, MRN000;
  qint64 RYBQ00 = 0, RZKS00 = 0, DQBQ00 = 0, DQKS00 = 0;
  QStringList RequestLines;
  // The chain of this settlement's ledger rows.
  YBLogChain YBLog;
  Money XFBXAmount;
  // Copies of parameters read when the form is shown.
  QString OtherDeptCheck = "N";   // ZY_YJKSKDWGZBYXCYJS
  QString YBPreSettleCheck = "N"; // ZY_ZYYBYJSXJKSFQY
  // The maternity flags of the settlement-type panel: the stay uses the
  // maternity interface, reserved, its main diagnosis is a maternity disease.
  bool SYInterfaceFlag = false, SYReservedFlag = false, SYDiseaseFlag = false;
  QString MainDiagCode;
  // The fee category of the patient-view row (the settlement's Parts read it).
  QString ViewFBBH00;
  // Set by the settlement engine once BtnConfirm settles: until then the
  // button stays disabled whatever the lines say.
  bool SettleEngineReady = false;
  // Whether the last load filled the form completely.
  bool Loaded() const { return loaded_; }

  // --- components ---
  QLineEdit *edZYH000, *edMRN000, *edBRXM00, *edBRXB00, *edKSMC00, *edBQMC00, *edCWH000, *edFBMC00;
  QLineEdit *edYBZXMC, *edSFJSDW, *EdBRZJBH, *EdBRDH00, *edRYRQ00, *EDRLLB, *edJFLBMC, *edCYZDXX, *edCYZD00;
  QLineEdit* edCYDJRQ;
  QLabel* Label3;
  QComboBox* CBMYXM00;
  QGroupBox* Pl_JSLX00;
  QRadioButton *CBSFYBJS, *CBSFSYJS, *CBSFBJJS, *CBJSBFSYB;
  QPushButton *btZSYRY, *btZYBRY;
  QLineEdit *edHJJE00, *edXJJE00, *edJZJE00, *edGFJE00;
  QLineEdit *edXJYE00, *edZZYE00, *edQFJE00;
  QLineEdit* edFPH000;
  // The money due back of the last settlement, in cash and by transfer.
  QLineEdit *edXJTK00, *edZZTK00;
  QLabel* Label19;
  QTableWidget* DBGrid2;  // the invoice-item summary, the total first
  QTableView* DBGrid1;  // the unsettled lines of the chosen item (a long stay has thousands)
  QPushButton *BtnConfirm, *btnYJS000, *btnGSFYSB, *btnZZF000, *BtnSendBasy, *BtnCancelBasy, *BitBtn1, *BitBtn2,
      *BtnExit;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void ShowBalances(const AccountBalances& account);
  YBAdmissionStay AdmissionStay(const QString& ruralFlag, qint64 stay) const;
  ChargeScope Scope(const QString& ownerText, const QString& ownerValue) const;
  QString EffectiveCutoff() const;
  QString CurrentOwnerValue() const;
  void ClearLoadedTotals();
  void ShowSummary(const std::vector<ItemTotal>& rows);
  void LoadItemLines();
  bool LoadTotalsSteps(const QString& ownerText, const QString& ownerValue, qint64 patient, int listReady);
  void FillOwners(const std::vector<OwnerGroup>& groups, bool withAll);
  void SetOwnerListShown(bool shown);

  bool loaded_ = false;
  bool shown_ = false;
  std::vector<ItemTotal> summary_;
  ChargeLinesModel* lines_ = nullptr;
};

// The form's engine under the names the confirm's hooks use.
bool ExecuteSettlement(TfrmZYSF_FYJS00& form, const QString& settleType);
void RegisterDischarge(TfrmZYSF_FYJS00& form, const QString& ownerText);

// The engine the confirm runs (types "0", "1", "-1") and the discharge it
// registers for a stay with nothing to settle; the settlement's register
// installs them. Unset, the confirm stops before anything is written and
// says so.
struct SettleRunHooks {
  std::function<bool(TfrmZYSF_FYJS00&, const QString& settleType)> execute;
  std::function<void(TfrmZYSF_FYJS00&, const QString& ownerText)> registerDischarge;
};
SettleRunHooks& SettleRun();

}  // namespace his::settlement
