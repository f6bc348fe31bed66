// The lookup select and the combo fill paste names into SQL text: only plain
// names get there, and condition values travel as binds.
#include <gtest/gtest.h>

#include "core/widgets/input_controls.h"
#include "core/widgets/lookup_edit.h"
#include "testing/db_fixture.h"

namespace his {
namespace {

// An option that BuildLookupSql accepts, the base which the cases then spoil. FieldList runs in
// groups of four per column, so FieldNumber 2 goes with eight entries and index 4 is the second
// column's field. The :kind in FilterStr has its value in FilterBinds.
TQueryOption plainOption() {
  TQueryOption o;
  o.TableName = "BM_BMBM00 a";
  o.FieldNumber = 2;
  o.FieldList = QStringList{"a.BMBH00", "代码", "60", "是", "BMMC00", "名称", "120", "是"};
  o.InputFieldBM = "a.BMBH00";
  o.InputFieldMC = "BMMC00";
  o.InputFieldPYM = "BMMC00";
  o.InputFieldWBM = "BMMC00";
  o.FilterStr = "BMXZ00 = :kind";
  o.FilterBinds = {{":kind", "1"}};
  return o;
}

// The unchanged option has to pass first; otherwise a throw further down could come from the base
// and not from the changed part.
TEST(SqlArguments, LookupSelectTakesOnlyPlainNamesAndBoundFilters) {
  EXPECT_NO_THROW(BuildLookupSql(plainOption(), svMC, pvXHPP, "BMXZ00", "", "内", true));
  struct Case {
    const char* what;
    // Gets the order text beside the option because BuildLookupSql takes the order as an argument
    // of its own.
    std::function<void(TQueryOption&, QString&)> change;
  };
  const Case cases[] = {
      {"table", [](TQueryOption& o, QString&) { o.TableName = "BM_BMBM00; delete from XT_YYXX00"; }},
      {"table with a select", [](TQueryOption& o, QString&) { o.TableName = "(select * from BM_YGBM00) x"; }},
      {"listed field", [](TQueryOption& o, QString&) { o.FieldList[4] = "BMMC00, (select YHKL00 from BM_YGBM00)"; }},
      {"search field", [](TQueryOption& o, QString&) { o.InputFieldMC = "BMMC00 or 1=1"; }},
      {"memo field", [](TQueryOption& o, QString&) { o.DisplayMemo = true; o.MemoFieldName = "x y"; }},
      {"colour field", [](TQueryOption& o, QString&) { o.ColorFieldName = "1+1"; }},
      {"order field", [](TQueryOption&, QString& order) { order = "BMBH00 desc, (select 1)"; }},
      {"filter value in its text", [](TQueryOption& o, QString&) { o.FilterStr = "BMXZ00 = '1'"; }},
      {"filter comment", [](TQueryOption& o, QString&) { o.FilterStr = "1=1 --"; }},
      {"filter union", [](TQueryOption& o, QString&) { o.FilterStr = "1=0 union select YHKL00, YGBH00 from BM_YGBM00"; }},
      {"filter sub-query", [](TQueryOption& o, QString&) {
         o.FilterStr = "BMBH00 in (select YHKL00 from BM_YGBM00)";
       }},
      {"filter select into", [](TQueryOption& o, QString&) { o.FilterStr = "1=1 into T"; }},
      {"filter table query", [](TQueryOption& o, QString&) { o.FilterStr = "BMMC00 in (table BM_YGBM00)"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh option per case, so one spoiled field does not make the next case throw.
    TQueryOption o = plainOption();
    QString order;
    c.change(o, order);
    EXPECT_THROW(BuildLookupSql(o, svMC, pvXHPP, order, "", "内", true), DbError);
  }
  // A sub-query the program wrote itself stands, even where the same text
  // with another table would not.
  TQueryOption o = plainOption();
  // Only the sub-query goes through codeSubquery; the text before it is an ordinary filter, and
  // :kind is still bound through FilterBinds.
  o.FilterStr = "BMBH00 in " + codeSubquery("select BMBH00 from BM_BMBM00 where BMXZ00 = :kind");
  EXPECT_NO_THROW(BuildLookupSql(o, svMC, pvXHPP, "", "", "内", true));
  // The sub-query text used above is joined by "or" to a raw one on another table; the first must
  // not carry the second through.
  o.FilterStr = "BMBH00 in (select BMBH00 from BM_BMBM00 where BMXZ00 = :kind) or BMBH00 in (select 1 from BM_YGBM00)";
  EXPECT_THROW(BuildLookupSql(o, svMC, pvXHPP, "", "", "内", true), DbError);
}

class ComboFillArguments : public testing::DbTest {};

TEST_P(ComboFillArguments, TakesOnlyPlainNamesAndBoundConditions) {
  TExpandComboBox box;
  // The condition may end in an order by, and its :kind is supplied by the last argument. Values
  // then holds the BMBH00 codes of the rows found, 201 before 202.
  FillComboFromTable(&box, "BM_BMBM00 a", "a.BMXZ00 = :kind order by a.BMBH00", "a.BMMC00", "a.BMBH00", 0, false,
                     {{":kind", "1"}});
  EXPECT_EQ(box.Values, QStringList({"201", "202"}));
  struct Case {
    const char* table;
    const char* condition;
    const char* name;
  };
  const Case refused[] = {
      {"BM_BMBM00 where 1=1 union select YHKL00, YGBH00 from BM_YGBM00", "", "BMMC00"},
      {"BM_BMBM00", "BMXZ00 = '1'", "BMMC00"},
      {"BM_BMBM00", "1=1; delete from BM_BMBM00", "BMMC00"},
      {"BM_BMBM00", "", "(select YHKL00 from BM_YGBM00 limit 1)"},
      {"BM_BMBM00", "1=0 union select YHKL00, YGBH00 from BM_YGBM00", "BMMC00"},
      {"BM_BMBM00", "1=0 UNION ALL SELECT YHKL00, YGBH00 FROM BM_YGBM00", "BMMC00"},
      {"BM_BMBM00", "BMMC00 in (select YHKL00 from BM_YGBM00)", "BMMC00"},
      {"BM_BMBM00", "exists(select 1 from BM_YGBM00 where YHKL00 like :x)", "BMMC00"},
  };
  for (const Case& c : refused) {
    // One operand has to be a std::string, since two char pointers cannot be added.
    SCOPED_TRACE(c.table + std::string(" / ") + c.condition + " / " + c.name);
    EXPECT_THROW(FillComboFromTable(&box, c.table, c.condition, c.name, "BMBH00", 0, false), DbError);
    // The box held two entries from the fill above, so 0 in the first case shows that a refused
    // fill empties it instead of leaving the old list.
    EXPECT_EQ(box.count(), 0);
  }
  // All six rows still stand, so the delete in the refused condition did not reach the table.
  EXPECT_EQ(db().scalar("select count(*) from BM_BMBM00").toInt(), 6);
}

HIS_INSTANTIATE_DB_TEST(ComboFillArguments);

}  // namespace
}  // namespace his
