#pragma once
// A fresh database for each test, with the schema and the demo seed, on
// SQLite always and on PostgreSQL as well when HIS_TEST_PG names a server
// (libpq-style "host=/run/his-pg port=5432 user=postgres").
//
//   class MyTest : public his::testing::DbTest {};
//   TEST_P(MyTest, Something) { db().exec(...); }
//   HIS_INSTANTIATE_DB_TEST(MyTest);

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "core/session/data_module.h"
#include "core/db/database.h"
#include "testing/recording_presenter.h"

namespace his {
inline void PrintTo(Engine e, std::ostream* os) { *os << (e == Engine::PostgreSQL ? "PostgreSQL" : "SQLite"); }
}  // namespace his

namespace his::testing {

std::vector<Engine> enginesUnderTest();
// The PostgreSQL server HIS_TEST_PG names (empty without one), its role, and
// its connection text for one database of it.
QString pgServer();
QString pgUser();
QString pgServerWithDb(const QString& dbname);
// The first-stage account of a program folder on that server (its own role).
void writeFirstLoginForPg(const QString& dir);
std::string engineTestName(const ::testing::TestParamInfo<Engine>& info);

// The PostgreSQL server HIS_TEST_PG names ("" without one), its role, the
// same connection text aimed at another database, and the settings of an
// administrator's connection to its maintenance database (every statement
// committing at once).
QString pgServer();
QString pgUser();
QString pgServerWithDb(const QString& dbname);
ConnectionSettings pgAdminSettings();

// A QApplication for widget tests (offscreen); created once per process.
void ensureApplication();

class DbTest : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override;
  void TearDown() override;

  Engine engine() const { return GetParam(); }
  // The session connection "His_DB", connected as the schema owner.
  Database& db() { return dm_->DBHis; }
  TfrmDB& dm() { return *dm_; }
  // The temporary program folder holding Login.INI, FirstLogin.INI, Security.INI.
  QString programDir() const { return dir_->path(); }
  // Writes a key of the test's Login.INI.
  void setLoginIni(const QString& section, const QString& key, const QString& value);
  // Opens another connection to the same database (another workstation).
  std::unique_ptr<Database> openSecondConnection(const QString& name);

  RecordingPresenter messages;

 private:
  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<TfrmDB> dm_;
  ConnectionSettings settings_;
  QString pgDatabase_;
};

}  // namespace his::testing

#define HIS_INSTANTIATE_DB_TEST(Fixture)                                                     \
  INSTANTIATE_TEST_SUITE_P(Engines, Fixture,                                                 \
                           ::testing::ValuesIn(::his::testing::enginesUnderTest()),          \
                           ::his::testing::engineTestName)
