#pragma once
// The insured settlements of a period, written once for the insured
// settlement reports (their procedures and the windows' own selects alike),
// so every tab of one run counts the same settlements:
//
//   standing      QXBZ00 '0' (a cancelled settlement is nowhere);
//   fee category  not self-pay (the category's FBBH00 <> 1), or one category;
//   period        the settlement's JZRQ00 || JZSJ00, or the insurer's
//                 discharge YBCYRQ || YBCYSJ, both ends included;
//   centre        the insurance category's name (IC_YBBRLB.YBMC00), or under
//                 "按大中心" the main centre of that name (YBZXLB), "异地医保"
//                 the out-of-area categories (SFXNH0 '3');
//   class         the stay's insured-person class (ZY_BRXXB0.YBBRLB);
//   ward          the stay's present ward (or department) of that name;
//   branch        of the settling operator's department (JZYKS0);
//   injury        with or without an injury registration (ZY_RYDJB0 '1');
//   exclusion     fee categories left out (ZY_SFBKGFBR: numbers and commas);
//   ward code     the stay's present ward (DQBQ00), department code its
//                 present department (DQKS00), by number;
//   centre class  the category's statistics class as the windows offer it:
//                 "0" employees (group 1), "2" residents (2), "1" rural (3),
//                 "3" out of area (7), "4" railway (the class TJFL00 '4');
//   population    1 the special population (a settlement of a special
//                 disease, TSBZBH), 0 everyone else.
//
// Aliases: D the settlement (ZY_JZB000), C its insurance category
// (IC_YBBRLB), F the stay (ZY_BRXXB0), G the operator's department
// (BM_BMBM00). Every value reaches SQL as a bind.
//
// The rows of the selection (InsuredSettlementRows), one a settlement, as
// every tab reads them:
//   JZDH00, ZYID00, BRID00   the settlement, its stay and patient;
//   CZY, CZYXM               the settling operator and name;
//   YBMC00                   the insurance category's name;
//   BQ, BQMC, KS, KSMC       the stay's present ward and department;
//   TS                       the stay's days by the day rule, to its
//                            discharge or else to the day settled;
//   DBZBM0, DBZMC0, TSBZBH   the single disease (code, name), the special;
//   HJJE00 total, ZFJE00 cash, GRZHZF personal account, TCJJZF pooled
//   fund, SBGRZH and SBTCJJ commercial account and fund, JZJE00 billed,
//   GFJE00 reduced, JJZFE0 health-care fund payment, SYBXZF commercial
//   insurance, SBZFE0 commercial fund, BJZFE0 health-care fund, GWYBZ0
//   civil servant, MZJZJE civil affairs (YBYL01 + YBYL18), YYZFJE hospital
//   (YBYL05), QZFJE0 fully self-paid (FYBFY0), DBBCJE serious illness
//   (YBYL26), YBXJZF the insurer's cash, YPWQZF, XMWQZF, YPBFZF, XMBFZF,
//   YPFY00 drugs (the items of a drug class), HSFY00 the meal and agency
//   fees (the items not on the invoice, ZY_JZMX00.SFYLXM 'N'), YBQFJE the
//   deductible, TJZX the statistics group (StatisticsClassGroupSql) and
//   TJZXMC its text.
// With the meals deducted (DeductedSql) the total and the cash part each
// lose them, never below nothing.
#include <QString>
#include <QStringList>
#include <optional>

#include "core/db/database.h"

namespace his::income {

struct InsuredSelection {
  QString fromDay, fromTime, toDay, toTime;  // "YYYYMMDD", "HH:NN:SS"
  bool byDischarge = false;
  QString centre;           // empty: every centre
  bool mainCentre = false;  // `centre` names a main centre, "异地医保" the out-of-area ones
  QString patientClass = QStringLiteral("-1");  // "-1": every class
  QString ward;             // empty or "所有病区": every ward
  QString branch = QStringLiteral("0");         // "0": every branch
  int injury = 0;           // 0 all, 1 with an injury registration, 2 without
  QList<int> excluded;      // fee categories left out
  int feeCategory = 0;      // 0 every category but self-pay
  QString wardCode;         // empty: every ward
  QString departmentCode;   // empty: every department
  QString centreClass;      // empty or "-1": every class
  int population = -1;      // -1 everyone
};

// The fee categories a ZY_SFBKGFBR value lists ("2", "2,11", "(2,11)");
// nullopt when it is anything else. "-1" and empty list none.
std::optional<QList<int>> FeeCategoryList(const QString& value);

// " from ZY_JZB000 D join … where …" over the selection; binds appended.
QString InsuredSettlementsFrom(const InsuredSelection& s, Binds& binds);

// "select … from ZY_JZB000 D … where …": the rows above; binds appended.
// YPFY00 and HSFY00 are read from the settlements' items only when asked
// for (0 otherwise): each costs a look at every settlement's items.
QString InsuredSettlementRows(const InsuredSelection& s, Binds& binds, bool drugs, bool meals);
// An amount less the meal and agency fees, never below nothing and never
// by more than the amount: "(amount - …)"; both SQL expressions, not null.
QString MealsDeductedSql(const QString& amount, const QString& meals);
// A money column of those rows (alias S) less the meal and agency fees when
// they are deducted.
QString DeductedSql(const QString& column, bool deductMeals);

// The statistics group of a settlement's insurance category (C), as SQL:
// the out-of-area categories (SFXNH0 '3') 7, else the category's class
// (TJFL00) 1 employees, 2 residents, 3 rural or 7 out of area; any other
// (or none) 8. Its text: "职工医保", "居民医保", "新农合", "异地医保", "其他".
QString StatisticsClassGroupSql();
QString StatisticsClassTextSql();

}  // namespace his::income
