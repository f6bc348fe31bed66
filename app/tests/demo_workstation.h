#pragma once
// The demo workstation of a new user: a program folder laid out as
// scripts/run-demo.sh lays out build/app (the files the build puts beside the
// program, then scripts/demo-folder.sh), its database made by
// `his_dbadmin setup-demo` (a SQLite file, or a fresh database on the
// PostgreSQL server HIS_TEST_PG names, or a server of the test's own that asks
// for passwords, set up as a hospital's with `--admin-user`), and the program
// itself started in an application object of its own and ended by its own
// teardown.
#include <QProcess>
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>

#include "app/tests/cashier.h"
#include "core/db/database.h"
#include "testing/db_fixture.h"
#include "testing/scratch_server.h"

namespace his::acceptance {

class DemoWorkstation : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override;
  void TearDown() override;
  // On PostgreSQL: a server of the test's own that asks every connection for
  // its password, its three roles made by `his_dbadmin setup-demo
  // --admin-user`; the program logs in as the working role.
  virtual bool onPasswordServer() const { return false; }
  testing::ScratchPgServer* passwordServer() { return passwordServer_.get(); }

  QString programDir() const { return dir_->path(); }
  // Runs the program with `scenario` at the keyboard; returns its exit code.
  // A scenario that stops early fails the test with its reason, and the
  // program is then ended as a cashier would end it.
  int runProgram(std::function<Step<>(Cashier&)> scenario);

  // The insurance client simulator on the program folder's exchange folder
  // and script, as run-demo.sh starts it; it ends with the test.
  void startInsuranceClient();

  // Why the last scenario stopped early (empty when it ran to its end).
  const QString& stopped() const { return stopped_; }

  // Reads from the demo database on a connection of its own that commits
  // every statement, so the program's locks are never held by the check.
  QVariant value(const QString& sql, const Binds& binds = {});
  std::vector<QVariantMap> rows(const QString& sql, const Binds& binds = {});
  // A hospital's setting changed in the demo database before the program starts.
  void execute(const QString& sql, const Binds& binds = {});
  // The connection behind value(), rows() and execute(), for the shared
  // checks of the books that read through a Database.
  Database& checker();
  // What the insurance client simulator has printed so far: each request
  // taken with its lines, and the documents it settled and reversed.
  QString insuranceClientSaid();

 private:
  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<Database> checker_;
  std::unique_ptr<QProcess> insuranceClient_;
  std::unique_ptr<testing::ScratchPgServer> passwordServer_;
  QString pgDatabase_;
  QString stopped_;
  QString insuranceClientSaid_;
};

}  // namespace his::acceptance
