// The demo hospital's insurance settings: the card states the insurer calls
// valid, a branch centre of the demo region, and the right to end a hanging
// insurance wait (Action_ZY_YBJKJHZZ), held by the administrators' group.
#include "schema/schema.h"

namespace his::schema {

void seedInsuranceDemo(Database& db) {
  for (const char* state : {"有效", "正常"}) {
    db.exec("insert into BM_TYZD00 (NBBH00, ZDMC00, LBBZ00, BH0000, MC0000, YXBZ00, XTBZ00, WHBZ00) "
            "values (:id, '医保接口IC状态有效名称维护', '0', :bh, :mc, '1', '0', '1')",
            {{":id", db.nextVal("SQ_BM_TYZD00_NBBH00")}, {":bh", QString::fromUtf8(state)}, {":mc", QString::fromUtf8(state)}});
  }
  db.exec("insert into BM_DQFZX0 (XZQH00, DQMC00, FZXMC0) values ('330100', '市区', '市医保中心')");
  db.exec("insert into XT_XTMK00 (MKDM00, XTDM00, MKNBMC, MKWBMC, BZ0000) "
          "values ('5990', '5', 'Action_ZY_YBJKJHZZ', '医保接口交换终止', '1')");
  db.exec("insert into XT_ZBQX00 (ZBDM00, XTDM00, MKDM00) values ('01', '5', '5990')");
}

}  // namespace his::schema
