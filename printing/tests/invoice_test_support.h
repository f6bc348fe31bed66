#pragma once
// Committed settlements seeded straight into the tables an invoice reads:
// one stay of one patient in one ward, settled by one cashier, and any number
// of settlements of it with their lines by invoice item.

#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

#include "core/db/database.h"

namespace his::printing::testing {

inline constexpr qint64 kStay = 900001;
inline constexpr qint64 kPatient = 900001;
inline constexpr int kCashier = 9001;

// The stay, its patient (insurance card C1, number I1), the ward 测试病区 with
// bed 08, the cashier 张收费 (badge K9001, pinyin ZSF) and three insurance
// categories of fee category 3: T1 scheme codes "14,20" with the public
// expense printed as a reduction, T2 "140", T3 the rural scheme.
inline void SeedInvoiceStay(Database& db) {
  db.exec("insert into BM_BMBM00 (BMBH00, BMMC00, BMXZ00) values (9901, '测试病区', '9')");
  db.exec("insert into BM_YGBM00 (YGBH00, XKH000, XM0000, PYSM00, WBSM00) values (9001, 'K9001', '张收费', 'ZSF', 'XRT')");
  db.exec("insert into BM_BRXXB0 (BRID00, BRXM00, YBKH00, YBID00) values (900001, '李测试', 'C1', 'I1')");
  db.exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, XM0000, DQBQ00, RYCWH0, RYRQ00, YBZYH0) "
          "values (900001, 900001, '0000900001', '李测试', 9901, '08', '20261120', '0')");
  db.exec("insert into IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBBHSB, SFJSDW, YBZXLB) values ('T1', 3, 'T1', '14,20', 'Y', '1')");
  db.exec("insert into IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBBHSB, SFJSDW, YBZXLB) values ('T2', 3, 'T2', '140', 'N', '1')");
  db.exec("insert into IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBBHSB, SFJSDW, YBZXLB) values ('T3', 3, 'T3', '', 'N', '@')");
}

// A committed settlement of the stay: the given columns of ZY_JZB000 over
// defaults (self-pay, settled 2026-12-01 by the cashier above).
inline void SeedSettlement(Database& db, qint64 settlement, const std::vector<std::pair<QString, QVariant>>& columns = {}) {
  std::vector<std::pair<QString, QVariant>> all{{"JZDH00", settlement},   {"ZYID00", kStay},
                                                {"BRID00", kPatient},      {"ZYH000", "0000900001"},
                                                {"XM0000", "李测试"},      {"FBBH00", 1},
                                                {"JZRQ00", "20261201"},    {"JZY000", kCashier},
                                                {"JZYXM0", "张收费"},      {"FYQSRQ", "20261120"},
                                                {"FYJZRQ", "20261130"}};
  for (const auto& c : columns) {
    bool replaced = false;
    for (auto& a : all)
      if (a.first == c.first) a.second = c.second, replaced = true;
    if (!replaced) all.push_back(c);
  }
  QStringList names, params;
  Binds binds;
  for (const auto& [name, value] : all) {
    names << name;
    params << ":lv" + name;
    binds.push_back({":lv" + name, value});
  }
  db.exec("insert into ZY_JZB000 (" + names.join(',') + ") values (" + params.join(',') + ")", binds);
}

// One line of a settlement by invoice item ('Y' a medical item, 'N' one of
// the second receipt).
inline void SeedLine(Database& db, qint64 settlement, const QString& code, const QString& name, const QString& amount,
                     const QString& medical = "Y", const QString& selfPayRatio = "1") {
  db.exec("insert into ZY_JZMX00 (JZDH00, XMBH00, XMMC00, XMJE00, ZFBL00, SFYLXM) "
          "values (:lvJZDH00, :lvXMBH00, :lvXMMC00, :lvXMJE00, :lvZFBL00, :lvSFYLXM)",
          {{":lvJZDH00", settlement},
           {":lvXMBH00", code},
           {":lvXMMC00", name},
           {":lvXMJE00", amount},
           {":lvZFBL00", selfPayRatio},
           {":lvSFYLXM", medical}});
}

}  // namespace his::printing::testing
