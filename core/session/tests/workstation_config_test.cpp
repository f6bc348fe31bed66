// Reading the workstation's Login.INI into the session values.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

#include "core/base/app_paths.h"
#include "core/base/ini_file.h"
#include "core/session/session_state.h"

using namespace his;

namespace {

// Writes small Login.INI files into a temporary program folder, reads them and checks the
// resulting values in Session(). ReadStartupIni and ReadLoginIni each fill part of the session, so
// most tests run both, in that order. The identity card reader is replaced by a fake whose answer
// is this flag. The test-build marker is looked for in the working folder, which is therefore a
// second temporary folder. A last test, without the fixture, checks how CheckServerName accepts or
// refuses connection texts.
bool g_readerPresent = false;
bool fakeReaderOpener() { return g_readerPresent; }

// Program folder, working folder, reader opener and Session() are all global to the process, so
// SetUp replaces each of them and TearDown puts them back.
class WorkstationConfig : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(programDir_.isValid());
    ASSERT_TRUE(workDir_.isValid());
    setProgramDir(programDir_.path());
    // Must be read before setCurrent below, or TearDown would return to the temporary folder.
    savedCwd_ = QDir::currentPath();
    // The test-build marker lives in the working folder.
    ASSERT_TRUE(QDir::setCurrent(workDir_.path()));
    Session() = SessionState{};
    g_readerPresent = false;
    SetIdCardReaderOpener(fakeReaderOpener);
  }
  void TearDown() override {
    // Leaves the temporary folder before its QTemporaryDir member is destroyed and deletes it;
    // some systems do not remove a folder that is in use as the current one.
    QDir::setCurrent(savedCwd_);
    setProgramDir(QString());
    SetIdCardReaderOpener(nullptr);
    Session() = SessionState{};
  }

  // Writes Login.INI as raw text (so tests control case and layout).
  void writeIni(const QString& text) {
    // The file closes when f goes out of scope, so the text is on disk before a reader opens it.
    // Truncate makes each call replace the whole content.
    QFile f(QDir(programDir_.path()).filePath("Login.INI"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
  }
  void readBoth() {
    ReadStartupIni();
    ReadLoginIni();
  }
  QString markerPath() const { return QDir(workDir_.path()).filePath("csbb.ini"); }

  QTemporaryDir programDir_;
  QTemporaryDir workDir_;
  QString savedCwd_;
};

TEST_F(WorkstationConfig, MissingOrEmptyFileGivesEveryDefault) {
  // The missing file comes first, because once writeIni has run the file stays for the rest of the
  // test.
  for (bool fileExists : {false, true}) {
    SCOPED_TRACE(fileExists ? "empty Login.INI" : "no Login.INI");
    Session() = SessionState{};
    if (fileExists) writeIni("");
    readBoth();
    const SessionState& s = Session();
    EXPECT_EQ(s.OperWardNo, 0);
    EXPECT_EQ(s.IDCardReaderOn, "N");
    EXPECT_EQ(s.IDCardReaderPort, 1);
    EXPECT_EQ(s.CardReaderPorts, "1;");
    EXPECT_EQ(s.CardReaderTypes, "MW-RD-QV;");
    EXPECT_EQ(s.StaffCardKind, "SLE4442");
    EXPECT_EQ(s.PatientCardKinds, "SLE4442;");
    EXPECT_EQ(s.InsuranceCardKind, "SLE4442");
    EXPECT_EQ(s.YBCardMode, 0);
    EXPECT_EQ(s.ToastSeconds, "2");
    EXPECT_EQ(s.YBExchangeDir, "");
    EXPECT_EQ(s.NHExchangeDir, "");
    EXPECT_EQ(s.TLExchangeDir, "");
    EXPECT_EQ(s.BJExchangeDir, "");
    EXPECT_EQ(s.YBClientExe, "YYSFJK.EXE");
    EXPECT_EQ(s.TLClientExe, "KRYYJK.EXE");
    EXPECT_EQ(s.AutoLogin, "N");
    EXPECT_EQ(s.AllowMultiInstance, "N");
    EXPECT_EQ(s.LoginType, "0");
    EXPECT_EQ(s.SchemaUser, "km_Verdanto");
    EXPECT_EQ(s.ProdServerName, "N");
    EXPECT_EQ(s.QueryServerName, "N");
    EXPECT_EQ(s.VoiceShowOn, "N");
    EXPECT_EQ(s.TestBuildFlag, "N");
    EXPECT_EQ(s.DefaultCashierWindowNo, "0");
    // Without the CSBB key the build is no test build, and then no marker may be left behind.
    EXPECT_FALSE(QFile::exists(markerPath()));
  }
}

// One key set, one effect checked; each row starts from an otherwise empty file.
TEST_F(WorkstationConfig, KeyRules) {
  struct Case {
    const char* name;
    const char* ini;
    std::function<void(const SessionState&)> check;
  };
  // Toast seconds have a floor of 2: 0, 1 and -3 become "2" while 5 stays, and the value is kept
  // as text. List values gain a closing separator, so "2;3" is stored as "2;3;". A bad reader port
  // or ward falls back to 1 or 0 without an error.
  const Case cases[] = {
      {"toast seconds 0 becomes 2", "[ICK]\nCWXSSJ=0\n", [](auto& s) { EXPECT_EQ(s.ToastSeconds, "2"); }},
      {"toast seconds 1 becomes 2", "[ICK]\nCWXSSJ=1\n", [](auto& s) { EXPECT_EQ(s.ToastSeconds, "2"); }},
      {"toast seconds -3 becomes 2", "[ICK]\nCWXSSJ=-3\n", [](auto& s) { EXPECT_EQ(s.ToastSeconds, "2"); }},
      {"toast seconds 5 stays", "[ICK]\nCWXSSJ=5\n", [](auto& s) { EXPECT_EQ(s.ToastSeconds, "5"); }},
      {"rural folder falls back to the insurance folder", "[YBJK]\nDIR=/srv/yb\n",
       [](auto& s) {
         EXPECT_EQ(s.YBExchangeDir, "/srv/yb");
         EXPECT_EQ(s.YBExchangeDirOrig, "/srv/yb");
         // No NHJK section is given, so the rural folder takes over the insurance one.
         EXPECT_EQ(s.NHExchangeDir, "/srv/yb");
       }},
      {"rural folder of its own", "[YBJK]\nDIR=/srv/yb\n[NHJK]\nDIR=/srv/nh\n",
       [](auto& s) { EXPECT_EQ(s.NHExchangeDir, "/srv/nh"); }},
      {"port flags default to the card reader's", "[ICK]\nCOMIN=1\n[TLJK]\nCOMIN=0\n",
       [](auto& s) {
         EXPECT_EQ(s.CardPortInUse, "1");
         // No key of its own is set, so it follows COMIN under ICK; the TLJK section has its own
         // key and keeps 0.
         EXPECT_EQ(s.YBCardPortInUse, "1");
         EXPECT_EQ(s.TLCardPortInUse, "0");
       }},
      {"list keys get a separator", "[ICK]\nCOM=2;3\nICKJ=XX\nBRKL=M1\n",
       [](auto& s) {
         EXPECT_EQ(s.CardReaderPorts, "2;3;");
         EXPECT_EQ(s.CardReaderTypes, "XX;");
         EXPECT_EQ(s.PatientCardKinds, "M1;");
       }},
      {"non-numeric reader port reads as 1", "[OTHER]\nSFZDKDK=COM3\n",
       [](auto& s) { EXPECT_EQ(s.IDCardReaderPort, 1); }},
      {"numeric reader port", "[OTHER]\nSFZDKDK=4\n", [](auto& s) { EXPECT_EQ(s.IDCardReaderPort, 4); }},
      {"non-numeric ward reads as 0", "[ZYSF]\nCZBQBH=ward\n", [](auto& s) { EXPECT_EQ(s.OperWardNo, 0); }},
      {"numeric ward", "[ZYSF]\nCZBQBH=301\n", [](auto& s) { EXPECT_EQ(s.OperWardNo, 301); }},
      {"interface kind kept upper and lower", "[OTHER]\nYBJKLB=SzYb\n",
       [](auto& s) {
         EXPECT_EQ(s.YBInterfaceKindUpper, "SZYB");
         EXPECT_EQ(s.YBInterfaceKind, "szyb");
       }},
      {"trace switch upper case", "[OTHER]\nCZRZKQ=y\n", [](auto& s) { EXPECT_EQ(s.TraceLogOn, "Y"); }},
      {"automatic login values trimmed", "[LOGIN]\nAUTOLOGIN= Y \nAUTOUSER=  1001\nAUTOPASS=pw  \n",
       [](auto& s) {
         // Only blanks around the values are cut here. KPDMC0 in the next row keeps its blanks, so
         // trimming is not a general rule of the reader.
         EXPECT_EQ(s.AutoLogin, "Y");
         EXPECT_EQ(s.AutoLoginUser, "1001");
         EXPECT_EQ(s.AutoLoginPassword, "pw");
       }},
      {"other values taken as written", "[OTHER]\nKPDMC0= point A \n",
       [](auto& s) { EXPECT_EQ(s.BillingPointName, " point A "); }},
      {"section and key names ignore case", "[icK]\ncwxssj=7\n[other]\nsfdxtyx=Y\n[printer]\nfpprint=LPT9\n",
       [](auto& s) {
         EXPECT_EQ(s.ToastSeconds, "7");
         EXPECT_EQ(s.AllowMultiInstance, "Y");
         EXPECT_EQ(s.InvoicePrinter, "LPT9");
       }},
      {"insurance card mode", "[ICK]\nYB96=3\n", [](auto& s) { EXPECT_EQ(s.YBCardMode, 3); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh session and a rewritten file keep a value from the previous row from passing for
    // this row's result.
    Session() = SessionState{};
    writeIni(QString::fromUtf8(c.ini));
    readBoth();
    c.check(Session());
  }
}

TEST_F(WorkstationConfig, NonNumericCountsRaise) {
  // A key that is present but blank raises too, whereas a missing CWXSSJ gives the default of 2.
  // These counts are stricter than the reader port and the ward, which fall back quietly.
  for (const char* ini : {"[ICK]\nYB96=abc\n", "[ICK]\nCWXSSJ=two\n", "[ICK]\nCWXSSJ=\n"}) {
    SCOPED_TRACE(ini);
    writeIni(QString::fromUtf8(ini));
    EXPECT_THROW(ReadLoginIni(), std::runtime_error);
  }
}

TEST_F(WorkstationConfig, IdentityCardReaderOffWhenItCannotBeOpened) {
  writeIni("[OTHER]\nSFSYEDZ=Y\n");
  // The file asks for the reader throughout this test; only the opener's answer changes, and it
  // has the last word.
  g_readerPresent = false;
  ReadStartupIni();
  EXPECT_EQ(Session().IDCardReaderOn, "N");

  g_readerPresent = true;
  ReadStartupIni();
  EXPECT_EQ(Session().IDCardReaderOn, "Y");

  // Without any reader layer installed there is no reader either.
  SetIdCardReaderOpener(nullptr);
  // The previous read left "Y", so this also shows that a repeated read switches the value back
  // off.
  ReadStartupIni();
  EXPECT_EQ(Session().IDCardReaderOn, "N");
}

TEST_F(WorkstationConfig, TestBuildShowsOnTheFirstStartOnly) {
  writeIni("[OTHER]\nCSBB=Y\n");
  ASSERT_FALSE(QFile::exists(markerPath()));

  ReadLoginIni();
  EXPECT_EQ(Session().TestBuildFlag, "Y");
  ASSERT_TRUE(QFile::exists(markerPath()));
  QFile f(markerPath());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(f.readAll());
  EXPECT_TRUE(text.contains("测试版本，不可给用户正式使用！"));
  EXPECT_TRUE(text.contains("否则，出现任何后果，Zorvik科技概不负责！"));
  // The marker goes to the working folder, not the program folder.
  EXPECT_FALSE(QFile::exists(QDir(programDir_.path()).filePath("csbb.ini")));

  // An empty session stands for the next program start. Only the marker on disk is carried over,
  // and it turns the flag to "N" although the file still says CSBB=Y.
  Session() = SessionState{};
  ReadLoginIni();
  EXPECT_EQ(Session().TestBuildFlag, "N");
}

TEST_F(WorkstationConfig, NoMarkerWrittenForAReleaseBuild) {
  writeIni("[OTHER]\nCSBB=N\n");
  ReadLoginIni();
  EXPECT_EQ(Session().TestBuildFlag, "N");
  EXPECT_FALSE(QFile::exists(markerPath()));
}

}  // namespace

#include "core/session/data_module.h"

namespace {

// SERVERNAME is refused naming the key as the client library would read it,
// before any connection is tried.
TEST(ServerNameCheck, KeysValuesAndPortsAreCheckedAsTheClientLibraryReadsThem) {
  // For a refused text, named is the part that the error message must mention.
  struct Case {
    const char* server;
    const char* named;  // nullptr: accepted
  };
  // Keys must be in lower case, so HOST, SSLMODE and Port are refused as written. Ports run from 1
  // to 65535, with both ends accepted and 0 and 65536 refused. A key with an empty value is named
  // itself, options and password are refused even with a value, and a blank text is reported under
  // SERVERNAME.
  const Case cases[] = {
      {"host=db.hospital.local port=5432 dbname=wardfold", nullptr},
      {"host=/tmp dbname=wardfold sslmode=require connect_timeout=5", nullptr},
      {"port=1 dbname=a", nullptr},
      {"port=65535 dbname=a", nullptr},
      {"HOST=db port=5432 dbname=wardfold", "HOST"},
      {"host=db SSLMODE=require", "SSLMODE"},
      {"host=db Port=5432", "Port"},
      {"host=db port=abc", "abc"},
      {"host=db port=0", "“0”"},
      {"host=db port=65536", "65536"},
      {"host=db port=-1", "-1"},
      {"host= dbname=a", "host"},
      {"host=db dbname=", "dbname"},
      {"host=db options=-csearch_path=x", "options"},
      {"host=db password=x", "password"},
      {"", "SERVERNAME"},
      {"   ", "SERVERNAME"},
  };
  for (const Case& c : cases) {
    const QString server = QString::fromUtf8(c.server);
    try {
      his::CheckServerName(server);
      EXPECT_EQ(c.named, nullptr) << c.server << ": accepted";
    } catch (const his::DbError& e) {
      // Has to stop the row here: a null name would turn into an empty string, which contains()
      // finds in any message.
      ASSERT_NE(c.named, nullptr) << c.server << ": " << e.text().toStdString();
      EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.named))) << c.server << ": " << e.text().toStdString();
      // The message must not blame the network, as the fault lies in the setting.
      EXPECT_FALSE(e.text().contains(QStringLiteral("网络"))) << e.text().toStdString();
    }
  }
}

}  // namespace
