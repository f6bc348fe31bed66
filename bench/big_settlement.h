#pragma once
// One more stay on a demo for the benchmarks of a long stay's settlement:
// 50,000 charge lines in 1,000 documents, self-pay, settled under one
// settlement with the deposit it took and its invoice paper. The cancel of
// bench/discharge_cancel_bench.cpp and the re-settlement of
// bench/resettle_run_bench.cpp both run on it.
#include "bench/scaled_demo.h"
#include "core/db/database.h"

namespace his::bench {

constexpr qint64 kBigSettlementStay = 39000001, kBigSettlementPatient = 39000001, kBigSettlement = 39000001;
constexpr int kBigSettlementLines = 50000, kBigSettlementLinesPerDocument = 50;

inline void SeedBigSettlement(Database& db) {
  db.exec("insert into BM_BRXXB0 (BRID00, BRXM00, BRXB00, FBBH00, YBLB00) values (:b, '大结算', '男', 1, '0')",
          {{":b", kBigSettlementPatient}});
  db.exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, XM0000, XB0000, FBBH00, YBLB00, YBZYH0, LBBH00, RYRQ00, "
          "DQBQ00, DQKS00, BRZT00) values (:z, :b, 'BENCH50K', '大结算', '男', 1, '0', '0', '2', '20260101', 302, 202, '2')",
          {{":z", kBigSettlementStay}, {":b", kBigSettlementPatient}});
  db.exec("insert into ZY_BRZHXX (BRID00, JFLBID, SFDJ00, XJYE00, ZZYE00, ZYE000, YKZYE0) values (:b, 2, '0', 0, 0, 0, 0)",
          {{":b", kBigSettlementPatient}});
  db.exec("insert into ZY_FYMX00 (MXID00, DJH000, ZYID00, BRID00, ZYH000, XMBH00, XMMC00, XMDJ00, XMSL00, HJJE00, "
          "ZFJE00, JZJE00, GFJE00, JZDH00, CZRQ00, CZSJ00) "
          "with recursive n(i) as (select 1 union all select i + 1 from n where i < :lines) "
          "select 3900000000 + i, 3900000000 + (i - 1) / :per, :z, :b, 'BENCH50K', 1, '普通床位费', 30, 1, 30, 30, 0, 0, "
          ":j, '20260201', '10:00:00' from n",
          {{":lines", kBigSettlementLines}, {":per", kBigSettlementLinesPerDocument}, {":z", kBigSettlementStay}, {":b", kBigSettlementPatient}, {":j", kBigSettlement}});
  db.exec("insert into ZY_BRFY00 (DJH000, ZYID00, BRID00, ZYH000, XM0000, JFLBID, FBBH00, JZDH00, HJJE00, ZFJE00, "
          "JZJE00, GFJE00, CZRQ00, CZSJ00) "
          "with recursive n(i) as (select 0 union all select i + 1 from n where i < :docs - 1) "
          "select 3900000000 + i, :z, :b, 'BENCH50K', '大结算', 2, 1, :j, :amount, :amount2, 0, 0, '20260201', "
          "'10:00:00' from n",
          {{":docs", kBigSettlementLines / kBigSettlementLinesPerDocument}, {":z", kBigSettlementStay}, {":b", kBigSettlementPatient}, {":j", kBigSettlement},
           {":amount", 30 * kBigSettlementLinesPerDocument}, {":amount2", 30 * kBigSettlementLinesPerDocument}});
  db.exec("insert into ZY_BRJFB0 (DJH000, BRID00, ZYID00, JFLBID, PJH000, JFRQ00, ZFFS00, ZFFSMC, JFJE00, JFBZ00, "
          "JZDH00) values (3900000001, :b, :z, 2, 0, '20260101', 1, '现金', 1500000, '0', :j)",
          {{":b", kBigSettlementPatient}, {":z", kBigSettlementStay}, {":j", kBigSettlement}});
  db.exec("insert into ZY_PJSYQK (PJH000, PLBH00, PJXH00, PJZT00, JZDH00) values (3900000001, 3, 'FPBENCH', '0', :j)",
          {{":j", kBigSettlement}});
  db.exec("insert into ZY_JZB000 (JZDH00, ZYID00, BRID00, ZYH000, XM0000, JFLBID, FBBH00, BRZJE0, HJJE00, ZFJE00, "
          "PJH000, JZRQ00, JZSJ00, JZY000, YBDJH0) values (:j, :z, :b, 'BENCH50K', '大结算', 2, 1, 1500000, 1500000, "
          "1500000, 3900000001, '20260301', '10:00:00', 1001, '0')",
          {{":j", kBigSettlement}, {":z", kBigSettlementStay}, {":b", kBigSettlementPatient}});
}

// The stay's settlement in force: the first, or the last re-settlement of
// it that a run of the re-settlement bench left.
inline qint64 LiveBigSettlement(Database& db) {
  const qint64 n = db.scalar("select max(JZDH00) from ZY_JZB000 where ZYID00 = :z and coalesce(QXBZ00, '0') <> '1'",
                             {{":z", kBigSettlementStay}})
                       .toLongLong();
  db.commit();
  return n;
}

// The kept demo takes the stay once, whichever benchmark runs first.
inline void EnsureBigSettlement(Database& db) {
  const bool there =
      db.scalar("select count(*) from ZY_JZB000 where JZDH00 = :j", {{":j", kBigSettlement}}).toInt() > 0;
  db.commit();
  if (there) return;
  SeedBigSettlement(db);
  db.commit();
  db.exec("analyze");
  db.commit();
}

}  // namespace his::bench
