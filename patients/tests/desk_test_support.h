#pragma once
// What the admission desks' widget tests share: a session of the demo
// cashier with the desk's parameters written as the hospital keeps them, and
// the cashier's way through a lookup edit (the rows it offers, picking one).
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "core/widgets/lookup_edit.h"
#include "testing/db_fixture.h"

namespace his::testing {

class DeskTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ensureApplication();
    Session() = SessionState{};
    Session().OperatorId = 1001;
    Session().OperatorName = QStringLiteral("王收费");
    Session().DeptId = 101;
    Session().VoiceShowOn = "N";
  }
  void TearDown() override {
    SysParams.reset();
    Session() = SessionState{};
    DbTest::TearDown();
  }

  // A system parameter of the hospital (XT_XTCS00), read again by the session.
  void setParam(const QString& name, const QString& value) {
    db().exec("delete from XT_XTCS00 where NAME00 = :n", {{":n", name}});
    db().exec("insert into XT_XTCS00 (NAME00, VALUE0, SYXT00, YYID00) values (:n, :v, '999', '0')",
              {{":n", name}, {":v", value}});
    db().commit();
    SysParams = std::make_unique<Tparameter>(Session().SystemCode);
  }
};

// The values of one column of the rows a lookup offers for a typed text, sorted.
inline QStringList OfferedNames(Database& db, TInputEditBDE* lookup, int column = 0, const QString& typed = {}) {
  const LookupSql q = BuildLookupSql(lookup->QueryOption, svPYM, pvXHPP, {}, {}, typed, true);
  QSqlQuery rows = db.select(q.sql, q.binds);
  QStringList names;
  while (rows.next()) names << rows.value(column).toString().trimmed();
  names.sort();
  return names;
}

// The cashier picks the row of that name in the open lookup and presses Enter.
inline void ChooseInLookup(Database& db, TInputEditBDE* lookup, const QString& name) {
  const LookupSql q = BuildLookupSql(lookup->QueryOption, svMC, pvXHPP, {}, {}, name, true);
  QSqlQuery rows = db.select(q.sql, q.binds);
  ASSERT_TRUE(rows.next()) << name.toStdString();
  QStringList fields;
  for (int i = 0; i < rows.record().count(); ++i) fields << rows.value(i).toString().trimmed();
  rows.finish();
  lookup->ResultFields = fields;
  lookup->setText(fields.at(0));
  QTest::keyClick(lookup, Qt::Key_Return);
}

}  // namespace his::testing
