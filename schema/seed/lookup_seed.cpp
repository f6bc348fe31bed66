// The demo hospital's master data for the shared lookups: ward bed prefixes,
// general-dictionary lists, the insurance reply key names, the cashier's
// payment methods and the hospital's hand-in time.
#include "schema/schema.h"

namespace his::schema {

void seedLookups(Database& db) {
  db.exec("update BM_BMBM00 set CHQZ00 = 'NK' where BMBH00 = 301");
  db.exec("update BM_BMBM00 set CHQZ00 = 'WK' where BMBH00 = 302");
  db.exec("update XT_YYXX00 set ZDJKSJ = '17:30:00' where YYID00 = '1001'");

  struct Entry { const char* list; const char* code; const char* name; const char* valid; int order; };
  const Entry entries[] = {
      {"评价系统模块维护", "29", "住院费别修改", "1", 1},
      {"评价系统模块维护", "30", "住院发票补打", "1", 2},
      {"评价系统模块维护", "31", "住院清单打印", "0", 3},
      {"非税收入医疗票据开票接口", "Open_ZY", "N", "1", 1},
      {"入院途径", "1", "门诊", "1", 1},
      {"入院途径", "2", "急诊", "1", 2},
      {"入院途径", "3", "转院", "1", 3},
      {"治疗类别", "1", "西医", "1", 1},
      {"治疗类别", "2", "中医", "1", 2},
      {"治疗类别", "3", "中西医结合", "1", 3},
      {"预交金转账单位维护", "01", "演示市医疗保障局", "1", 1},
  };
  for (const Entry& e : entries)
    db.exec("insert into BM_TYZD00 (NBBH00, ZDMC00, LBBZ00, BH0000, MC0000, YXBZ00, XTBZ00, WHBZ00, XSXH00) "
            "values (:id, :zd, '0', :bh, :mc, :yx, '0', '1', :xh)",
            {{":id", db.nextVal("SQ_BM_TYZD00_NBBH00")}, {":zd", QString::fromUtf8(e.list)},
             {":bh", QString::fromUtf8(e.code)}, {":mc", QString::fromUtf8(e.name)}, {":yx", e.valid},
             {":xh", e.order}});

  // The cashier takes cash, bank cards and transfers for deposits (kind 1).
  for (const char* code : {"1", "2", "8"})
    db.exec("insert into BM_YGZFFS (YGBH00, FHLX00, ZFFSBH) values (1001, 1, :c)", {{":c", code}});
}

}  // namespace his::schema
