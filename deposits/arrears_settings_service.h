#pragma once
// TfrmZYSF_QFCYGL_Cir "欠费出院病人稽核" and TfrmZYSF_ZYYJJ0_SETUP0
// "住院预交金设置": service half. The stays that left in arrears (state "5")
// by ward, the start of an inpatient number or a card; the insured-person
// categories' payment ratio and threshold, written one category at a time
// with the old and new values logged.
#include <QString>

#include "core/db/database.h"
#include "deposits/payment_list_service.h"

namespace his::deposits {

// The stays in state "5"; a blank ward (or "所有病区") and blank texts are no
// criterion; the inpatient number matches numbers beginning with it.
Rows ListArrearsDischarges(Database& db, const QString& wardName, const QString& stayStart, const QString& cardNo);

// The insured-person categories of every insurance centre.
Rows ListInsuredCategories(Database& db);

struct CategorySetting {
  QString centre;     // YBZXLB
  QString category;   // YBBRLB
  QString ratio;      // YBZFBL as typed
  QString threshold;  // YBQFBZ as typed
  int operatorId = 0;
};
// Writes the two values of the category and commits; the refusal text when
// either is no number of 0 or more that fits its column (nothing written).
QString SaveInsuredCategory(Database& db, const CategorySetting& s);

}  // namespace his::deposits
