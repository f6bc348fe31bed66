#pragma once
// TfrmZYSF_SelectHZZYRQDNo "选择汇总打印的清单号": service half. The summary
// bill adds up the lines of the daily bills of one stay that the cashier
// ticked and prints them on the layout of the bill family
// (ZY_RQDZZ0_SETUP0). The ticked bills travel as lists of values, bound as
// statement parameters: a list number or inpatient number holding a quote is
// a value like any other.
// No widgets, no session globals; database errors reach the caller as DbError.
#include <QString>
#include <QStringList>
#include <optional>

#include "core/db/database.h"
#include "core/db/money.h"
#include "daily_bills/bill_detail_print.h"

namespace his::daily_bills {

// One offered bill: the list number and the inpatient number, shown as
// "QDH000_ZYH000".
struct OfferedBill {
  QString listNo;
  QString inpatientNo;
  QString itemText() const { return listNo + QLatin1Char('_') + inpatientNo; }
};

// What "确定(&S)" builds from the ticked bills, in list order.
struct SummarySelection {
  QStringList billKeys;      // QDZYHList: "QDH000_ZYH000" of each ticked bill
  QStringList inpatientNos;  // ZYHList: each inpatient number once
  QStringList listNos;       // QDHList
  bool allChecked = false;
  bool empty() const { return billKeys.isEmpty(); }
};
SummarySelection BuildSummarySelection(const std::vector<OfferedBill>& offered, const std::vector<bool>& ticked);

// What the opener sets before it shows the dialog.
struct SummaryRequest {
  qint64 stayId = 0;
  QString titleSuffix;        // "(未结算)" or empty
  bool unsettledOnly = false;  // WJSOnly "Y"
  bool byInsuranceCentre = false;  // HZPrintByYBZX
  QString centre;             // HZYBZXLB
  QString feeCategory;        // HZFBBH
  QString invoiceItemName;    // FPXMName, empty: every item
  int singleItemMode = 0;     // FPXMFilterMode; 2 prints SingleFPXMId alone
  QString singleItemCode;     // SingleFPXMId, compared with BH0000
  QString singleItemName;     // SingleFPXMName
  QString printMedical = QStringLiteral("1");     // PrintMedical
  QString printMealAgency = QStringLiteral("1");  // PrintMealAgency
  QString dateFrom, dateTo;   // "yyyymmdd", the end exclusive
  QString person;             // YEXM00 of the offered bills when mother and infant are apart
  bool sortByNationalCode = true;  // SortByGJBM "Y": the item template's lines by national code first
};

// The medical/meal filter on FPXMMC: "1"/"0" leaves out 伙食费 and 代办费,
// "0"/"1" keeps only those two, anything else no filter. Empty or
// " and ..." to append to a condition.
QString MealFilter(const QString& printMedical, const QString& printMealAgency, const QString& column);

// The summary header of the ticked bills (VW_ZY_RQD000, VW_ZY_RQDWJZ for
// unsettled only): name, inpatient number, ward, bed, department, the first
// and last bill day, the total and the stay's fee category.
struct SummaryHeader {
  QString name, inpatientNo, operatorName, ward, bed, department;
  QString firstDay, lastDay;
  Money amount;
  QString feeCategory;
  QString dateText() const { return firstDay + QLatin1Char('~') + lastDay; }
};
// byStay: restricted to the request's stay (H2), else to the ticked
// inpatient numbers (H1).
SummaryHeader GetSummaryHeader(Database& db, const SummaryRequest& request, const SummarySelection& selection,
                               bool byStay);

// The admission and discharge text of the summary bill: empty when no
// discharge date was typed; "入院日期:" the stay's admission date, four
// blanks, "出院日期:" the typed date.
QString DischargeText(Database& db, qint64 stayId, const QString& typedDischarge);
inline const QString kDischargePrompt =
    QStringLiteral("请输入病人离院日期(若不输入,在日清单上不显示出院日期信息):");
// The typed discharge date as the bill prints it, "YYYYMMDD" like the
// admission date beside it: a date typed as 20261215, 2026-12-15,
// 2026.12.15 or 2026/12/15; empty for a blank answer; none for anything
// that is no date.
std::optional<QString> DischargeDateOf(const QString& typed);
inline const QString kDischargeDateRefused = QStringLiteral("出院日期不正确,请输入如20261215的日期!");

// GetJMJESum: the reductions of the ticked bills when ZY_ZYRQDHZJMJE is "Y",
// else 0.
Money ReductionSum(Database& db, const SummaryRequest& request, const SummarySelection& selection,
                   bool reductionsOn);

// PrintHZQD: the summary bill on the family's layout, filled; `discharge`
// the text of DischargeText. Without a form, `message` says why nothing
// prints.
FilledBill FillSummaryBill(Database& db, const BillPrintSettings& settings, const SummaryRequest& request,
                           const SummarySelection& selection, const QString& discharge);

// The antibiotic part of the stay's drug charges on the ticked bill days:
// prescription lines of drugs whose antibiotic grade is above '0'.
Money AntibioticTotal(Database& db, qint64 stayId, const SummarySelection& selection);
// "该清单仅供参考" for a retired cadre's stay (insurance category 离休).
QString RetiredCadreNotice(Database& db, qint64 stayId);

// PrintHZQDNew: the two-column template "住院病人费用汇总清单(新).fr3".
inline const QString kSummaryTemplate = QStringLiteral("住院病人费用汇总清单(新).fr3");
inline const QString kItemSummaryTemplate = QStringLiteral("ZYFYHZQD.fr3");
inline const QString kItemSummaryTemplateMissing =
    QStringLiteral("住院费用汇总清单打印模板[ZYFYHZQD.fr3]不存在，请和管理员联系！");
inline const QString kSummaryTemplateMissing =
    QStringLiteral("住院费用汇总清单打印模板[住院病人费用汇总清单(新).fr3]不存在，请和管理员联系！");
// The template over the ticked bills: the data set BRXX, one row of the
// bills' header, and QDMX, their lines summed per item (the whole period
// when every bill is ticked); the memos MemoCZYXM and M_Title written.
// Previewed; a missing template or memo gives its message.
FilledBill FillSummaryTemplate(Database& db, const BillPrintSettings& settings, const SummaryRequest& request,
                               const SummarySelection& selection);
QStringList SummaryTemplateMemos();
// Family "FYQD": the item template ZYFYHZQD over the ticked bills: BRXX as
// above, QDMX the lines per item and ratio with their self-paid, insured and
// reduced parts (the reductions as a last row "减免总额" when switched on);
// MemoCZYXM, MemoFPXX (the invoice items' amounts) and Memo17 written.
FilledBill FillItemSummaryTemplate(Database& db, const BillPrintSettings& settings, const SummaryRequest& request,
                                   const SummarySelection& selection);
QStringList ItemSummaryTemplateMemos();
// The item template's line source over VW_ZY_RQDMX8 and its national code,
// ratio and insured self-paid expressions: the line's own, or with a centre
// (and fee category) that centre's item code and ratio, bound into `binds`.
struct ItemTemplateSource {
  QString source, code, ratio, selfPaid;
};
ItemTemplateSource ItemTemplateSourceOf(const QString& centre, int feeCategory, Binds* binds);

}  // namespace his::daily_bills
