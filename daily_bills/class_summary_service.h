#pragma once
// TfrmZYSF_PrinttsRQD "住院日清单特殊打印": service half. Lists the stays that
// have daily bills in a period (each typed field a prefix match, bound), and
// prints one stay's bills of the period as one summary: its lines summed per
// item for one insured-patient class, on the layout the bill family
// (ZY_RQDZZ0_SETUP0) and the site's switches choose, or on the site's
// template "住院日清单汇总特殊打印.fr3".
// No widgets, no session globals; database errors reach the caller as DbError.
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/db/database.h"
#include "daily_bills/bill_detail_print.h"
#include "daily_bills/bill_query_service.h"
#include "daily_bills/bill_search_input.h"
#include "printing/report_filler.h"

namespace his::daily_bills {

using SpecialSummaryInput = BillSearchInput;
// BuildWhereClause: " and ..." over VW_ZY_RQDt00.
BillWhere BuildSpecialSummaryWhere(const SpecialSummaryInput& input);
// RunQuery's statement: one row per stay with the period's charge total
// (ZYH000, ZYID00, MRN000, XM0000, XB0000, CZYXM0, CSRQ00, RYBQMC, RYCWH0,
// RZKSMC, HJJE00).
BillListingSql SpecialSummaryStaysSql(const BillWhere& where);

// The insured-patient classes by name (BRLBMC), ordered by fee category,
// centre and class, as the class box offers them.
QStringList PatientClassNames(Database& db);
struct PatientClass {
  int feeCategory = 0;  // FBBH00
  QString centre;       // YBZXLB
  QString code;         // YBBRLB
};
// The class of that name; none when BM_YBBRLB has no row of it.
std::optional<PatientClass> FindPatientClass(Database& db, const QString& name);
QString PatientClassMissingText(const QString& name);

// The print's output, by ZY_RQDZZ0_SETUP0 (compared exactly) and the switches.
enum class SpecialSummaryOutput {
  Narrow,    // "NY": TfrmZYSF_PreviewZYRQD_DL_small.QuickRep
  Coded,     // "YN"/"YNNOZFBL" (ZY_RQDZZ0_FQYY "N"), "FYQD" (ZY_HZQDSFDL "N"): TfrmZYSF_PreviewZYRQD_NEW.QuickRep
  Wide,      // "WUTREL": TfrmZYSF_PreviewZYRQD_NEW.QuickRep2
  Template,  // "FYQD" with ZY_HZQDSFDL "FR3": 住院日清单汇总特殊打印.fr3
  TwoColumn, // every other case: TfrmZYSF_PreviewZYRQD_DL2.QuickRep
};
struct SpecialSummarySwitches {
  QString family;                  // ZY_RQDZZ0_SETUP0
  bool atTwoColumnSite = false;    // HospitalId is the one configured for the two-column layout
  QString separateHospital = QStringLiteral("N");  // ZY_RQDZZ0_FQYY
  QString summaryTemplate = QStringLiteral("N");   // ZY_HZQDSFDL
};
SpecialSummaryOutput ChooseSpecialSummaryOutput(const SpecialSummarySwitches& switches);
// The NEW layout and the template switch to the operator's bill printer
// (ZY_QDDYSFMRQTDYJ); the others print where the current printer is.
bool SpecialSummaryUsesBillPrinter(SpecialSummaryOutput output);

inline const QString kSpecialSummaryTemplate = QStringLiteral("住院日清单汇总特殊打印.fr3");
inline const QString kSpecialSummaryTemplateMissing =
    QStringLiteral("住院费用汇总清单打印模板[住院日清单汇总特殊打印.fr3]不存在，请和管理员联系！");
QStringList SpecialSummaryTemplateMemos();

struct SpecialSummaryRequest {
  qint64 stayId = 0;
  QDate from, to;            // both days included
  PatientClass patientClass;
  BillPrintSettings settings;  // page, orientation, ratio and self-paid switches, names
  bool reductionShown = false;  // ZY_ZYRDSFXSJMJE "Y"
  bool alwaysSelfPaid = false;  // HospitalId is the one configured for always printing the self-paid total
  QString todayText;            // TodayText
};
// The item lines of the stay's bills in the period for the class, summed per
// item, ordered by GJBM01; the ratio ZFBL00 a fraction, or a percentage with
// `percent`.
printing::DataSet SpecialSummaryLines(Database& db, const SpecialSummaryRequest& request, bool percent);
// The filled bill; without a form `message` says why nothing prints.
FilledBill FillSpecialSummary(Database& db, const SpecialSummaryRequest& request, SpecialSummaryOutput output);

}  // namespace his::daily_bills
