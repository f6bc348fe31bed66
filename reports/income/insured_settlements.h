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
//   exclusion     fee categories left out (ZY_SFBKGFBR: numbers and commas).
//
// Aliases: D the settlement (ZY_JZB000), C its insurance category
// (IC_YBBRLB), F the stay (ZY_BRXXB0), G the operator's department
// (BM_BMBM00). Every value reaches SQL as a bind.
//
// The payers of a settlement, as every tab reads them:
//   total HJJE00; cash ZFJE00; personal account GRZHZF; pooled fund TCJJZF;
//   commercial account SBGRZH and fund SBTCJJ; billed JZJE00; reduced GFJE00;
//   health-care fund payment JJZFE0; commercial insurance SYBXZF;
//   commercial fund SBZFE0; health-care fund BJZFE0; civil servant GWYBZ0;
//   civil affairs YBYL01 + YBYL18; hospital YBYL05; fully self-paid FYBFY0;
//   serious illness YBYL26; the insurer's cash YBXJZF; the insured subtotal
//   the total less the cash; drugs the settlement's items of a drug class.
// The meal and agency fees a settlement may deduct are its items not
// printed on the invoice (ZY_JZMX00.SFYLXM 'N'): the total and the cash
// part each lose them, never below nothing.
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "core/db/database.h"
#include "core/db/money.h"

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
};

// The fee categories a ZY_SFBKGFBR value lists ("2", "2,11", "(2,11)");
// nullopt when it is anything else. "-1" and empty list none.
std::optional<QList<int>> FeeCategoryList(const QString& value);

// " from ZY_JZB000 D join … where …" over the selection; binds appended.
QString InsuredSettlementsFrom(const InsuredSelection& s, Binds& binds);

// One settlement as the reports count it.
enum Payer {
  kTotal, kCash, kAccount, kFund, kCommercialAccount, kCommercialFund, kBilled, kReduced, kCareFundPaid,
  kCommercialPaid, kCommercialFundPaid, kCareFund, kCivilServant, kCivilAffairs, kHospital, kFullySelfPaid,
  kSeriousIllness, kInsurerCash, kDrugOutOfList, kItemOutOfList, kDrugPart, kItemPart, kDrugs, kMeals,
  kPayerCount
};

struct InsuredSettlement {
  qint64 settlement = 0, stay = 0, patient = 0;
  qint64 operatorId = 0;
  QString operatorName;
  qint64 ward = 0, department = 0;
  QString wardName, departmentName;
  QString centreName, centreCode, category;
  int feeCategory = 0;
  QString statisticsClass;  // IC_YBBRLB.TJFL00
  bool outOfArea = false;
  QString singleDisease, singleDiseaseName, specialDisease;
  QString admitted, discharged, settledDay;
  Money payers[kPayerCount];
  // The insured subtotal: the total less the cash part.
  Money insured() const { return payers[kTotal] - payers[kCash]; }
  // The days in hospital by the day rule, to the discharge, else to the day settled.
  int days() const;
};

// The selected settlements, in settlement order; `deductMeals` takes the
// meal and agency fees off the total and the cash part.
std::vector<InsuredSettlement> ReadInsuredSettlements(Database& db, const InsuredSelection& s, bool deductMeals);

// The statistics group of a settlement's insurance category (C), as SQL:
// the out-of-area categories (SFXNH0 '3') 7, else the category's class
// (TJFL00) 1 employees, 2 residents, 3 rural or 7 out of area; any other
// (or none) 8. Its text: "职工医保", "居民医保", "新农合", "异地医保", "其他".
QString StatisticsClassGroupSql();
QString StatisticsClassTextSql();

}  // namespace his::income
