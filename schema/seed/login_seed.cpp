// The demo hospital's side of the login: the operators' names and password
// confirmation dates, the cashier office's windows and workstation, the
// cashier group that holds this system, and the hospital row's full name.
#include "schema/schema.h"

namespace his::schema {

void seedLoginDemo(Database& db) {
  db.exec("update BM_YGBM00 set ZWXM00 = XM0000 where ZWXM00 is null");
  // Confirmed today, so the demo login is not sent to the expiry dialog.
  db.exec("update BM_YGBM00 set MMQRRQ = SERVER_DATE() where MMQRRQ is null");
  db.exec("update BM_BMBM00 set BH0000 = cast(BMBH00 as varchar(20)) where BH0000 is null");
  db.exec("update XT_YYXX00 set YYQC00 = YYMC00 where YYQC00 is null");
  db.exec("insert into XT_XTZB00 (ZBDM00, ZBMC00, ZBJB00) values ('00', '系统管理组', '0')");
  db.exec("insert into XT_XTZB00 (ZBDM00, ZBMC00, ZBJB00) values ('51', '住院收费组', '1')");
  db.exec("insert into XT_ZBQX00 (ZBDM00, XTDM00, MKDM00) values ('51', '5', '5')");
  db.exec("insert into XT_YHZB00 (YGBH00, ZBDM00) values (0, '51')");
  db.exec("insert into XT_YHZB00 (YGBH00, ZBDM00) values (1001, '51')");
  db.exec("insert into XT_SQIPDZ (JQBH00, IP0000, JQMC00, ZT0000) values (1, '127.0.0.1', '收费处一号机', '0')");
  db.exec("insert into BM_CKBM00 (CKBH00, CKMC00, BMBH00, FLAG00, JQBH00, ZT0000) values (1, '住院收费1号窗口', 101, '1', 1, '1')");
  db.exec("insert into BM_CKBM00 (CKBH00, CKMC00, BMBH00, FLAG00, JQBH00, ZT0000) values (2, '住院收费2号窗口', 101, '1', 0, '1')");
}

}  // namespace his::schema
