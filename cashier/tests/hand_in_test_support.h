#pragma once
// A registered hand-in for the document tests: hand-in 5001 of the demo
// cashier 王收费 (1001), registered by 系统管理员 on 2026-12-14 at 17:30.
//
// Receipt kinds: 住院发票 (cash 300, transfer 50, personal account 120, pooled
// fund 80, commercial insurance 10 + 5.5) and 预交金收据 (voided 0000003 for
// 100, cash 800, transfer 200). Item lines 西药费 120.50 (marked), 检查费
// 80.00 (not marked), 床位费 30.00 (marked).
// Payments 08:00 to 16:00: deposit income cash 600 + 400 collected, a refund
// of 200 and a void of 100; deposit bank card 500; other income cash 300
// collected and 300 refunded (a net of zero), bank card 150, cheque 50
// collected and 50 refunded, arrears 80. One printed deposit receipt of 2000,
// consumed by a settlement, taken back by the cashier at 10:00; it was taken
// in by the cashier's previous hand-in 4000 on 2026-12-01 at 09:00.
#include <QString>

#include "core/db/database.h"

namespace his::cashier::testing {

inline constexpr qint64 kHandIn = 5001;
inline constexpr int kCashier = 1001;

inline void SeedHandIn(Database& db) {
  db.exec("insert into BM_JKB000 (JKDH00, JKRQ00, JKSJ00, SFY000, SFYXM0, CZY000, CZYXM0, MZBZ00) "
          "values (5001, '20261214', '17:30:00', 1001, '王收费', 0, '系统管理员', 1)");
  db.exec("insert into BM_JKPJMX (JKDH00, PLBH00, PJMC00, PJQSH0, PJZZH0, PJZFH0, PJZFJE, XJJE00, ZZJE00, "
          "GRZHZF, TJJJZF, SBGRZH, SBTCJJ) values (5001, 3, '住院发票', '00000001', '00000005', '', 0, 300, 50, "
          "120, 80, 10, 5.5)");
  db.exec("insert into BM_JKPJMX (JKDH00, PLBH00, PJMC00, PJQSH0, PJZZH0, PJZFH0, PJZFJE, XJJE00, ZZJE00) "
          "values (5001, 8, '预交金收据', '0000001', '0000010', '0000003', 100, 800, 200)");
  const struct { int order; const char* name; const char* amount; const char* mark; } lines[] = {
      {1, "西药费", "120.5", "1"}, {2, "检查费", "80", "0"}, {3, "床位费", "30", "1"}};
  for (const auto& l : lines)
    db.exec("insert into BM_JKMXB0 (JKDH00, XMXH00, XMMC00, XMJE00, BZ0000) values (5001, :o, :n, :a, :m)",
            {{":o", l.order}, {":n", QString::fromUtf8(l.name)}, {":a", l.amount}, {":m", l.mark}});
  db.exec("insert into BM_BRXXB0 (BRID00, MRN000, BRXM00) values (990001, '0000990001', '测试病人')");
  const struct { int kind; int method; const char* flag; const char* amount; const char* time; } payments[] = {
      {2, 1, "0", "600", "08:00:00"},  {2, 1, "0", "400", "09:00:00"}, {2, 1, "1", "-200", "11:00:00"},
      {2, 1, "2", "-100", "12:00:00"}, {2, 8, "0", "500", "13:00:00"}, {0, 1, "0", "300", "14:00:00"},
      {0, 1, "1", "-300", "14:30:00"}, {0, 8, "0", "150", "15:00:00"}, {0, 2, "0", "50", "15:10:00"},
      {0, 2, "1", "-50", "15:20:00"},  {0, 9, "0", "80", "16:00:00"},
  };
  const auto methodName = [](int method) {
    return QString::fromUtf8(method == 1 ? "现金" : method == 2 ? "支票" : method == 8 ? "银行卡" : "欠费");
  };
  qint64 no = 700001;
  for (const auto& p : payments)
    db.exec("insert into ZY_BRJFB0 (DJH000, BRID00, JFLBID, ZFFS00, ZFFSMC, JFBZ00, JFJE00, JFRQ00, JFSJ00, "
            "JFCZY0, CZYXM0, JKBID0, JZDH00) "
            "values (:no, 990001, :k, :m, :mn, :f, :a, '20261214', :t, 1001, '王收费', 5001, 0)",
            {{":no", no++}, {":k", p.kind}, {":m", p.method}, {":mn", methodName(p.method)}, {":f", p.flag},
             {":a", p.amount}, {":t", p.time}});
  db.exec("insert into BM_JKB000 (JKDH00, JKRQ00, JKSJ00, SFY000, SFYXM0, CZY000, CZYXM0, MZBZ00) "
          "values (4000, '20261201', '17:30:00', 1001, '王收费', 1001, '王收费', 1)");
  db.exec("insert into ZY_PJSYQK (PJH000, PLBH00, SFDY00, HSRQ00, HSSJ00, HSCZY0) "
          "values (800001, 8, 'Y', '20261214', '10:00:00', 1001)");
  db.exec("insert into ZY_BRJFB0 (DJH000, BRID00, JFLBID, ZFFS00, JFBZ00, JFJE00, JFRQ00, JFSJ00, JFCZY0, "
          "PJH000, JKBID0, JZDH00) values (700100, 990001, 2, 1, '0', 2000, '20261201', '09:00:00', 1001, 800001, "
          "4000, 7)");
}

// The deposit payments of the hand-in on papers 0000011 to 0000015, in the
// order they were taken.
inline void AddDepositPapers(Database& db) {
  for (int i = 0; i < 5; ++i) {
    db.exec("insert into ZY_PJSYQK (PJH000, PLBH00, PJXH00, SFDY00) values (:id, 8, :xh, 'Y')",
            {{":id", 810001 + i}, {":xh", QStringLiteral("00000%1").arg(11 + i)}});
    db.exec("update ZY_BRJFB0 set PJH000 = :id where DJH000 = :no", {{":id", 810001 + i}, {":no", 700001 + i}});
  }
}

// n further item lines after the three of the seed.
inline void AddItemLines(Database& db, int n) {
  for (int i = 0; i < n; ++i)
    db.exec("insert into BM_JKMXB0 (JKDH00, XMXH00, XMMC00, XMJE00, BZ0000) values (5001, :o, :n, 1, '1')",
            {{":o", 10 + i}, {":n", QStringLiteral("项目%1").arg(4 + i)}});
}

}  // namespace his::cashier::testing
