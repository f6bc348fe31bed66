// What the demo program's admission-maintenance desks work on, dated the day
// the demo is made: 郑立, admitted this morning on the medical ward and not
// yet received there (his bed is the ward's to give; the demo's beds stay as
// the ward desks know them), with 500.00 in cash on his deposit account (taken at
// the admission desk by the administrator, so the demo cashier's own day
// stays as it was until she refunds it); and 钱芳, settled and discharged
// today, whose discharge notice the office prints; and 孙悦, reserved for
// today on the surgical ward, whom the desk accepts. The district insurance
// (fee category 10, centre 区医保) that self-pay stays move to and from.
#include "schema/schema.h"

namespace his::schema {

namespace {

constexpr qint64 kRegisteredPatient = 90301, kRegisteredStay = 531;
constexpr qint64 kDischargedPatient = 90302, kDischargedStay = 532;
constexpr qint64 kReservedPatient = 90303, kReservedStay = 533;

}  // namespace

void seedAdmissionMaintenanceDemo(Database& db) {
  if (db.scalar("select count(*) from BM_BRXXB0 where BRID00 = :b", {{":b", kRegisteredPatient}}).toInt() > 0) return;
  if (db.scalar("select count(*) from BM_BRFBB0 where FBBH00 = 10").toInt() == 0) {
    db.exec("insert into BM_BRFBB0 (FBBH00, FBMC00, PY0000, WB0000, SFDYFP, SFCFFP, XH0000, SFYX00)"
            " values (10, '区医保', 'QYB', 'AAW', 'Y', 'N', 10, 'Y')");
    db.exec("insert into IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBZXLB, SFXNH0, SFJSDW, PXH000, YBBHSB)"
            " values ('QY', 10, '区医保', 'QY', '0', 'Y', 10, '')");
  }
  db.exec("insert into BM_BRXXB0 (BRID00, MRN000, BRXM00, BRXB00, BRCSRQ, FBBH00, YBLB00, BRZJLX, BRZJBH, BRLXDH,"
          " ZYZT00, SFYX00) values (:b, '0000000131', '郑立', '男', '19720808', 1, '0', '身份证', '', '13900000131',"
          " '1', 'Y')",
          {{":b", kRegisteredPatient}});
  db.exec("insert into IC_YHXX00 (ICKH00, ICKNBH, BRID00, ICKMM0, ZT0000) values ('P0131', 'P0131', :b, '', '1')",
          {{":b", kRegisteredPatient}});
  db.exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, MRN000, XM0000, XB0000, CSRQ00, FBBH00, YBLB00, YBZYH0,"
          " RYRQ00, RYSJ00, RYBQ00, RZKS00, DQBQ00, DQKS00, BRZT00, LBBH00, BRRYCS, RYCZY0, CZYXM0)"
          " values (:z, :b, '0000000131', '0000000131', '郑立', '男', '19720808', 1, '0', '0', SERVER_DATE(),"
          " '08:00:00', 301, 201, 301, 201, '1', '2', 1, 0, '系统管理员')",
          {{":z", kRegisteredStay}, {":b", kRegisteredPatient}});
  db.exec("insert into ZY_BRZHXX (BRID00, JFLBID, SFDJ00, XJYE00, ZZYE00, ZYE000, YXQFJE, YKZYE0)"
          " values (:b, 2, '0', 500, 0, 500, 0, 500)",
          {{":b", kRegisteredPatient}});
  db.exec("insert into ZY_BRJFB0 (DJH000, BRID00, ZYID00, JFLBID, PJH000, JFRQ00, JFSJ00, ZFFS00, ZFFSMC, JFJE00,"
          " JFBZ00, JFCZY0, CZYXM0, JKBID0, JZDH00, CZRQ00, CZSJ00)"
          " values (:d, :b, :z, 2, 0, SERVER_DATE(), '08:00:00', 1, '现金', 500, '0', 0, '系统管理员', 0, 0,"
          " SERVER_DATE(), '08:00:00')",
          {{":d", db.nextVal("SQ_ZY_BRJFB0_DJH000")}, {":b", kRegisteredPatient}, {":z", kRegisteredStay}});
  db.exec("insert into BM_BRXXB0 (BRID00, MRN000, BRXM00, BRXB00, BRCSRQ, FBBH00, YBLB00, BRZJLX, BRZJBH, BRLXDH,"
          " ZYZT00, SFYX00) values (:b, '0000000132', '钱芳', '女', '19800303', 1, '0', '身份证', '', '13900000132',"
          " '0', 'Y')",
          {{":b", kDischargedPatient}});
  db.exec("insert into IC_YHXX00 (ICKH00, ICKNBH, BRID00, ICKMM0, ZT0000) values ('P0132', 'P0132', :b, '', '1')",
          {{":b", kDischargedPatient}});
  db.exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, MRN000, XM0000, XB0000, CSRQ00, FBBH00, YBLB00, YBZYH0,"
          " RYRQ00, RYSJ00, CYRQ00, CYSJ00, RYBQ00, RZKS00, RYCWH0, DQBQ00, DQKS00, BRZT00, LBBH00, BRRYCS)"
          " values (:z, :b, '0000000132', '0000000132', '钱芳', '女', '19800303', 1, '0', '0',"
          " ADD_DAYS(SERVER_DATE(), -5), '09:00:00', SERVER_DATE(), '10:00:00', 302, 202, 'WK08', 302, 202, '4', '2', 1)",
          {{":z", kDischargedStay}, {":b", kDischargedPatient}});
  db.exec("insert into ZY_BRZHXX (BRID00, JFLBID, SFDJ00, XJYE00, ZZYE00, ZYE000, YXQFJE, YKZYE0)"
          " values (:b, 2, '0', 0, 0, 0, 0, 0)",
          {{":b", kDischargedPatient}});
  db.exec("insert into BM_BRXXB0 (BRID00, MRN000, BRXM00, BRXB00, BRCSRQ, FBBH00, YBLB00, BRZJLX, BRZJBH, BRLXDH,"
          " ZYZT00, SFYX00) values (:b, '0000000133', '孙悦', '女', '19900909', 1, '0', '身份证', '', '13900000133',"
          " '0', 'Y')",
          {{":b", kReservedPatient}});
  db.exec("insert into IC_YHXX00 (ICKH00, ICKNBH, BRID00, ICKMM0, ZT0000) values ('P0133', 'P0133', :b, '', '1')",
          {{":b", kReservedPatient}});
  db.exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, MRN000, XM0000, XB0000, CSRQ00, FBBH00, YBLB00, YBZYH0,"
          " RYRQ00, RYSJ00, RYBQ00, RZKS00, DQBQ00, DQKS00, BRZT00, LBBH00, BRRYCS, RYZD00, RYZDMC)"
          " values (:z, :b, '0000000133', '0000000133', '孙悦', '女', '19900909', 1, '0', '0', SERVER_DATE(),"
          " '09:30:00', 302, 202, 302, 202, '0', '2', 1, 'K80.200', '胆囊结石')",
          {{":z", kReservedStay}, {":b", kReservedPatient}});
  db.exec("insert into ZY_BRZHXX (BRID00, JFLBID, SFDJ00, XJYE00, ZZYE00, ZYE000, YXQFJE, YKZYE0)"
          " values (:b, 2, '0', 0, 0, 0, 0, 0)",
          {{":b", kReservedPatient}});
  db.commit();
}

}  // namespace his::schema
