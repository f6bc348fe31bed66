#include <QSqlQuery>
#include <gtest/gtest.h>

#include "testing/db_fixture.h"

using namespace his;

class SelectRows : public his::testing::DbTest {};

// A select hands back every row of its result, also inside a transaction on
// PostgreSQL, where each statement runs under a savepoint.
TEST_P(SelectRows, EveryRowArrives) {
  db().exec("update BM_BMBM00 set ZFPB00 = '0'");  // opens the transaction
  QSqlQuery q = db().select("select BMBH00 from BM_BMBM00 where BMBH00 > :n order by BMBH00", {{":n", 0}});
  QList<int> got;
  while (q.next()) got << q.value(0).toInt();
  EXPECT_EQ(got, QList<int>({101, 102, 201, 202, 301, 302}));
}

HIS_INSTANTIATE_DB_TEST(SelectRows);
