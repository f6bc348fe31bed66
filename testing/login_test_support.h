#pragma once
// A fresh session for the login's tests: the session values read from the
// test's Login.INI, the workstation pinned to the demo machine's address.

#include <QCoreApplication>
#include <QDate>
#include <QTimer>

#include "core/session/app_control.h"
#include "core/base/crypto.h"
#include "core/params/system_params.h"
#include "core/session/machine_window.h"
#include "core/session/session_state.h"
#include "testing/db_fixture.h"

namespace his::testing {

class LoginDbTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Session() = SessionState{};
    ReadLoginIni();
    SetHostAddressOverride("127.0.0.1");
    resetEventLoops();
  }
  // An earlier end of the program (RequestTerminate) leaves Qt's "quit now"
  // mark, which makes every later modal loop return at once; one pass of the
  // application loop clears it, so the tests also run in one process.
  static void resetEventLoops() {
    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
  }
  void TearDown() override {
    SetHostAddressOverride(QString());
    SysParams.reset();
    Session() = SessionState{};
    DbTest::TearDown();
  }
  // Re-reads Login.INI after the test changed it.
  void reloadIni() { ReadLoginIni(); }
  void setParam(const QString& name, const QString& value) {
    db().exec("delete from XT_XTCS00 where NAME00=:n", {{":n", name}});
    db().exec("insert into XT_XTCS00 (NAME00, VALUE0, SYXT00, YYID00) values (:n, :v, '999', '0')",
              {{":n", name}, {":v", value}});
    db().commit();
  }
  void setPassword(int id, const QString& password) {
    db().exec("update BM_YGBM00 set YHKL00=:d where YGBH00=:id", {{":d", MakePasswordDigest(id, password)}, {":id", id}});
    db().commit();
  }
  // The session as the login dialog leaves it for operator 1001 in the cashier office.
  void loginAs1001() {
    SessionState& s = Session();
    s.OperatorId = 1001;
    s.OperatorName = "王收费";
    s.LoginUser = "1001";
    s.DeptId = 101;
    s.DeptName = "住院收费处";
    s.HostName = "desk-1";
  }
  static QString daysAgo(int n) { return QDate::currentDate().addDays(-n).toString("yyyyMMdd"); }
};

}  // namespace his::testing
