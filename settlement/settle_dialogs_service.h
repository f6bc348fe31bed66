#pragma once
// The small dialogs of the settlement form: service half. The lists of the
// disease choice (TfrmZYSF_InputBox), the open deposit receipts
// (TfrmZYSF_SHOWYJJXX) and the stay's daily totals (TfrmZYSF_HZFYXX_FPXM00),
// and the switch "no formal invoice" the deposit choice stores.
// No widgets, no session globals. Every outside value is bound. Throws DbError.
#include <QString>
#include <QStringList>
#include <vector>

#include "core/db/database.h"
#include "core/db/money.h"

namespace his::settlement {

// An amount or quantity as a plain number, no trailing zeros: "500", "12.5".
QString PlainAmountText(const Money& m);

// --- TfrmZYSF_InputBox ---

// The single diseases of BM_DBZDEB for the stay's interface flag, as
// "code→name", ordered by code; only the preset code's when onlyPreset.
QStringList SingleDiseaseItems(Database& db, const QString& interfaceFlag, const QString& presetCode,
                               bool onlyPreset);

struct SpecialDiseaseList {
  QStringList items;  // "code→name"
  QString caption;    // "特殊病种" or "疾病诊断"
  bool tickFirst = false;
};
// The special diseases of a category code's centre class (the code is
// looked up as a category YBLB00; without one the centre class is "0"); for
// a rural-cooperative category with diagnoses on (ZY_NHBRSFCSJBZD "Y") the
// diagnosis catalogue too, the stay's main diagnosis first and ticked.
SpecialDiseaseList SpecialDiseaseItems(Database& db, const QString& categoryCode, qint64 stay,
                                       bool ruralDiagnoses);

// The text before and after "→" of a list item, trimmed.
QString ItemCode(const QString& item);
QString ItemName(const QString& item);
// The leading characters of the text whose GBK form takes at most maxBytes
// bytes: a character that would not fit whole is left out, never halved.
QString CutToGbkBytes(const QString& text, int maxBytes);

// --- TfrmZYSF_SHOWYJJXX ---

struct OpenDeposit {
  QString document, serial, date, way;
  Money amount;
};
// The patient's deposit payments not settled and not cancelled, on deposit
// or deposit-refund papers (kinds 8 and 4), of the deposit account (2).
std::vector<OpenDeposit> OpenDepositReceipts(Database& db, qint64 patient);
// The list item of a deposit, and the document back from an item.
QString DepositItemText(const OpenDeposit& d);
QString DepositItemDocument(const QString& item);

// Stores ZY_SFDYZSFP "N" (no formal invoice) for the system and hospital
// and logs who did it in XT_XTCZRZ, committed on `own`: a connection of its
// own, so that nothing of the caller's open work is committed with it.
void StoreNoFormalInvoice(Database& own, int operatorId, const QString& systemCode, const QString& hospitalId);

// --- TfrmZYSF_HZFYXX_FPXM00 ---

struct DailyTotalRow {
  QString date, item;
  Money amount;
};
// The stay's unsettled charge lines summed per day and invoice item, each
// day followed by its " 小计" row.
std::vector<DailyTotalRow> DailyTotals(Database& db, qint64 stay);

}  // namespace his::settlement
