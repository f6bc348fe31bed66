#include <QSqlQuery>

#include "testing/db_fixture.h"

namespace his {
namespace {

class MultiRowSelectTest : public testing::DbTest {};

// Every row of a select reaches the caller inside the session's transaction.
TEST_P(MultiRowSelectTest, SelectHandsOverEveryRow) {
  db().exec("create table T_ROWS (N integer)");
  for (int i = 1; i <= 3; ++i) db().exec("insert into T_ROWS (N) values (:n)", {{":n", i}});
  QSqlQuery q = db().select("select N from T_ROWS where N > :lvN order by N", {{":lvN", 0}});
  QList<int> seen;
  while (q.next()) seen << q.value(0).toInt();
  EXPECT_EQ(seen, (QList<int>{1, 2, 3}));
  db().rollback();
}

HIS_INSTANTIATE_DB_TEST(MultiRowSelectTest);

}  // namespace
}  // namespace his
