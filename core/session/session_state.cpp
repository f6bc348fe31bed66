/*
 * Holds the process's one SessionState and fills it from Login.INI. ReadStartupIni and
 * ReadLoginIni each open the file anew and set different fields, with a default for many missing
 * keys. Most values are kept as text and compared elsewhere. Numbers differ in strictness: a bad
 * ward number counts as 0, while a bad YB96 or CWXSSJ throws.
 */
#include "core/session/session_state.h"

#include <QFile>
#include <QTextStream>
#include <stdexcept>

#include "core/base/app_paths.h"
#include "core/base/ini_file.h"

namespace his {

namespace {
// Null until SetIdCardReaderOpener is called, which must happen before ReadStartupIni for the
// reader to be usable.
IdCardReaderOpener g_idOpener = nullptr;

QString loginIniPath() { return programFile("Login.INI"); }

int strictInt(const QString& text, const char* what) {
  bool ok = false;
  const int v = text.trimmed().toInt(&ok);
  // Throws a std::runtime_error naming the key, not a DbError, so handlers for database errors do
  // not take it.
  if (!ok) throw std::runtime_error(std::string("'") + text.toStdString() + "' is not a valid integer value (" + what + ")");
  return v;
}
}  // namespace

// Built on the first call and kept until the process ends; every caller gets a reference to the
// same object, so a change is seen everywhere at once.
SessionState& Session() {
  static SessionState s;
  return s;
}

void SetIdCardReaderOpener(IdCardReaderOpener opener) { g_idOpener = opener; }

void ReadStartupIni() {
  SessionState& s = Session();
  const IniFile ini(loginIniPath());
  bool ok = false;
  const double ward = ini.value("ZYSF", "CZBQBH", "0").trimmed().toDouble(&ok);
  // "12" gives 12; "A" gives 0.
  s.OperWardNo = ok ? ward : 0;
  s.IDCardReaderOn = ini.value("OTHER", "SFSYEDZ", "N");
  s.IDCardReaderPort = ini.intValue("OTHER", "SFZDKDK", 1);
  s.BillingPointName = ini.value("OTHER", "KPDMC0");
  s.YBAdmissionCategoryMode = ini.value("OTHER", "RYLBMC", "N");
  s.YBInterfaceKindUpper = ini.value("OTHER", "YBJKLB").toUpper();
  s.BJExchangeDir = ini.value("BJJK", "DIR");
  s.TraceLogOn = ini.value("OTHER", "CZRZKQ").toUpper();
  // The opener is called only when the setting is exactly "Y". Without an opener, or when it
  // reports failure, the switch falls back to "N" and later code sees no reader.
  if (s.IDCardReaderOn == "Y" && !(g_idOpener && g_idOpener())) s.IDCardReaderOn = "N";
}

void ReadLoginIni() {
  SessionState& s = Session();
  const IniFile ini(loginIniPath());
  s.ProdServerName = ini.value("MAIN", "ZSKSERVERNAME", "N");
  s.QueryServerName = ini.value("MAIN", "CXKSERVERNAME", "N");
  // This default and the "SQLITE" default of DBTYPE belong together: with both keys missing the
  // program uses a local SQLite file.
  s.ServerName = ini.value("MAIN", "SERVERNAME", "his_demo.db");
  s.SchemaUser = ini.value("MAIN", "USERNAME", "km_Verdanto");
  s.DatabaseEngine = ini.value("MAIN", "DBTYPE", "SQLITE").trimmed().toUpper();
  s.LoginType = ini.value("MAIN", "LoginType", "0");
  // The appended ";" closes the last entry, so "1" becomes "1;"; the reader types and patient card
  // kinds get the same ending.
  s.CardReaderPorts = ini.value("ICK", "COM", "1") + ";";
  s.CardReaderTypes = ini.value("ICK", "ICKJ", "MW-RD-QV") + ";";
  s.StaffCardKind = ini.value("ICK", "YGKL", "SLE4442");
  s.StaffCardKind2 = ini.value("ICK", "YGKL2");
  s.PatientCardKinds = ini.value("ICK", "BRKL", "SLE4442") + ";";
  s.InsuranceCardKind = ini.value("ICK", "YBKL", "SLE4442");
  // A throw here ends the reading midway: the fields above are already set, those below keep their
  // former values.
  s.YBCardMode = strictInt(ini.value("ICK", "YB96", "0"), "[ICK] YB96");
  s.AutoLogin = ini.value("LOGIN", "AUTOLOGIN", "N").trimmed();
  s.AutoLoginUser = ini.value("LOGIN", "AUTOUSER").trimmed();
  s.AutoLoginPassword = ini.value("LOGIN", "AUTOPASS").trimmed();
  s.CardPortInUse = ini.value("ICK", "COMIN", "0");
  s.CardAutoClose = ini.value("ICK", "AUTOC", "0");
  s.ErrorDisplayMode = ini.value("ICK", "CWXSFS", "0");
  s.ToastSeconds = ini.value("ICK", "CWXSSJ", "2");
  // Two seconds is the least: "1" becomes "2", "5" stays, and a text that is no whole number
  // throws.
  if (strictInt(s.ToastSeconds, "[ICK] CWXSSJ") < 2) s.ToastSeconds = "2";
  s.CardAutoOpen = ini.value("ICK", "AUTOO", "0");
  s.YBExchangeDir = ini.value("YBJK", "DIR");
  s.YBExchangeDirOrig = s.YBExchangeDir;
  s.YBClientExe = ini.value("YBJK", "EXE", "YYSFJK.EXE");
  // Falls back to [ICK] COMIN, so CardPortInUse must be read before this line and before the TLJK
  // one.
  s.YBCardPortInUse = ini.value("YBJK", "COMIN", s.CardPortInUse);
  s.TLExchangeDir = ini.value("TLJK", "DIR");
  s.TLClientExe = ini.value("TLJK", "EXE", "KRYYJK.EXE");
  s.TLCardPortInUse = ini.value("TLJK", "COMIN", s.CardPortInUse);
  s.NHExchangeDir = ini.value("NHJK", "DIR");
  // Needs YBExchangeDir read above; an empty NHJK directory shares the insurance one.
  if (s.NHExchangeDir.isEmpty()) s.NHExchangeDir = s.YBExchangeDir;
  s.VoiceShowOn = ini.value("VoiceShow", "VoiceShow", "N");
  s.AllowMultiInstance = ini.value("OTHER", "SFDXTYX", "N");
  s.LoginDeptLimit = ini.value("OTHER", "XZDLBM");
  s.DefaultCashierWindowNo = ini.value("OTHER", "MRCKBH", "0");
  s.ReleaseWindowAtExit = ini.value("OTHER", "CKTCXG", "0");
  s.TestBuildFlag = ini.value("OTHER", "CSBB", "N");
  s.InvoiceYearMonth = ini.value("OTHER", "FPNY");
  // The same key as YBInterfaceKindUpper, here in lower case; comparisons must use the matching
  // case.
  s.YBInterfaceKind = ini.value("OTHER", "YBJKLB").toLower();
  s.DeptOnly = ini.value("OTHER", "DeptOnly", "0");
  s.LocalCardFileDir = ini.value("OTHER", "YNDKWJML");
  s.LocalHospitalId = ini.value("OTHER", "YYID00");

  // A test build shows itself on the first start of a workstation only.
  const QString marker = workingFile("csbb.ini");
  // The marker file turns the flag off on later starts. It is written only while the flag is "Y";
  // if it cannot be created, the next start counts as the first again.
  if (QFile::exists(marker)) s.TestBuildFlag = "N";
  if (s.TestBuildFlag == "Y") {
    QFile f(marker);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      f.write(QStringLiteral("测试版本，不可给用户正式使用！\r\n否则，出现任何后果，Zorvik科技概不负责！\r\n").toUtf8());
    }
  }

  s.InvoicePrinter = ini.value("Printer", "FPPrint");
  s.OtherPrinter = ini.value("Printer", "QTPrint");
}

}  // namespace his
