#pragma once
// The process-wide session values: the workstation's Login.INI, the operator,
// department and hospital of the login, the machine and cashier window.
// Values live from start-up (or the login) to the end of the process.

#include <QDateTime>
#include <QString>
#include <QtGlobal>

namespace his {

struct SessionState {
  // The inpatient-billing system's code in the hospital information system.
  QString SystemCode = "5";

  // --- Login.INI, first reading (ReadStartupIni) ---
  double OperWardNo = 0;
  QString IDCardReaderOn = "N";
  int IDCardReaderPort = 1;
  QString BillingPointName;
  QString YBAdmissionCategoryMode = "N";
  QString YBInterfaceKindUpper;
  QString BJExchangeDir;
  QString TraceLogOn;

  // --- Login.INI, second reading (ReadLoginIni) ---
  QString ProdServerName = "N";
  QString QueryServerName = "N";
  QString ServerName;
  QString SchemaUser = "km_Verdanto";
  QString DatabaseEngine = "SQLITE";  // [MAIN] DBTYPE: SQLITE or POSTGRESQL
  QString LoginType = "0";
  QString CardReaderPorts = "1;";
  QString CardReaderTypes = "MW-RD-QV;";
  QString StaffCardKind = "SLE4442";
  QString StaffCardKind2;
  QString PatientCardKinds = "SLE4442;";
  QString InsuranceCardKind = "SLE4442";
  int YBCardMode = 0;
  QString AutoLogin = "N";
  QString AutoLoginUser;
  QString AutoLoginPassword;
  QString CardPortInUse = "0";
  QString CardAutoClose = "0";
  QString ErrorDisplayMode = "0";
  QString ToastSeconds = "2";
  QString CardAutoOpen = "0";
  QString YBExchangeDir;
  QString YBExchangeDirOrig;
  QString YBClientExe = "YYSFJK.EXE";
  QString YBCardPortInUse = "0";
  QString TLExchangeDir;
  QString TLClientExe = "KRYYJK.EXE";
  QString TLCardPortInUse = "0";
  QString NHExchangeDir;
  QString VoiceShowOn = "N";
  QString AllowMultiInstance = "N";
  QString LoginDeptLimit;
  QString DefaultCashierWindowNo = "0";
  QString ReleaseWindowAtExit = "0";
  QString TestBuildFlag = "N";
  QString InvoiceYearMonth;
  QString YBInterfaceKind;
  QString DeptOnly = "0";
  QString LocalCardFileDir;
  QString LocalHospitalId;
  QString InvoicePrinter;
  QString OtherPrinter;

  // --- the operator, department and hospital of the login ---
  int OperatorId = -1;
  QString OperatorBadge;
  QString LoginUser;
  QString LoginPassword;
  QString OperatorName;
  int DeptId = 0;
  QString DeptName;
  QString GroupCode;
  QString GroupLevel;
  QString HospitalId;
  QString HospitalName;
  QString HospitalShortName;
  QString HostName;
  qint64 LoginSerial = 0;
  QString DeptHospitalId;
  QString YYIDFilter;
  QString YYIDFilterA;
  QString SiteId;
  QString MachineIP;
  QString MachineNo;
  QString CashierWindowNo;
  QString CashierWindowName;
  QString CashierWindowState;
  bool LoginOK = false;

  // --- what the login learns about the database and the card readers ---
  QString DbServerHost;
  QString DbInstanceName;
  QString SystemVersionInDb;
  QString HospitalMark1;
  QString HospitalMark2;
  QString LastCardNo;
  int CardReaderCount = 0;
  int CardReaderPortList[4] = {1, 1, 1, 1};
  int CardReaderPort = 1;
  QString CardReaderTypeList[4];
  QString CardReaderType;
  // The expiry dialog stored a new password in this session.
  bool PasswordConfirmed = false;
  // YF_CKJRZTXG: "Y" claims the cashier window for the operator, "M" without.
  QString ParamCKJRZTXG = "Y";

  // Card reads of this session (the clock is synchronised on the first).
  int CardReadCount = 0;

  // --- shared helpers ---
  // Display mask of amounts: "0.0" when the installation rounds to 角, else "0.00".
  QString MoneyFormat = "0.0";
  // Bed-number prefix (CHQZ00) of the department last asked for (LoadBedNoPrefix).
  QString BedNoPrefix;
  // The general-dictionary switch of the non-tax medical bill interface.
  QString NonTaxBillOn;
  // The evaluation module of the current operation, set by the forms.
  QString EvalModuleCode = "00";
  // --- the main window ---
  QDateTime CurrentDateTime;  // server time at the start checks, then the workstation clock
  QString TodayText;          // "2026年3月5日" of the server date
  QString AutoLockMinutes = "-1";
  QString DefaultPrinterName;
};

SessionState& Session();

// Reads the keys of the inpatient-billing desk (first of all at start-up).
void ReadStartupIni();
// Reads the rest of Login.INI and applies the test-build marker rule.
// Throws std::runtime_error for a value that must be a number and is not.
void ReadLoginIni();

// The identity-card reader check of the first reading; the card subsystem
// installs the real one.
using IdCardReaderOpener = bool (*)();
void SetIdCardReaderOpener(IdCardReaderOpener opener);

}  // namespace his
