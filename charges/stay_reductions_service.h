#pragma once
// TfrmZYSF_FYXX00_JianMian "费用减免处理" / "费用优惠处理": service half.
// The stay in hospital found by card, inpatient number, ward or bed; its
// charge lines with what was taken off them, the invoice-item summary and
// the reducible total (the self-paid sum that reductions may still take);
// one reduction or discount of a line, a ratio discount of several lines
// (all of them or none) and a reduction of the stay's total, each recorded by
// its procedure in one transaction of its own.
// No widgets, no session globals: the form passes the operator and settings.
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

#include "charges/charge_amounts.h"
#include "core/db/database.h"
#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "core/widgets/grid_model.h"

namespace his::charges {

inline const QString kModeReduce = QStringLiteral("减免");
inline const QString kModeDiscount = QStringLiteral("优惠");
inline const QString kTotalReductionName = QStringLiteral("项目总额减免费");

// The operation code of a mode word: "1" reduction, "2" discount, "" other.
QString ReductionModeCode(const QString& mode);

struct ReductionSearch {
  QString mode;             // kModeReduce or kModeDiscount
  bool anyFeeCategory = false;  // ZY_LXBRSFKYYF "Y": a discount finds every stay in hospital
  QString cardNo, stayNo, bedNo;
  QString bedPrefix;        // the chosen ward's bed prefix
  int ward = -1;            // -1: every ward
};
// The first stay in hospital the search finds, as VW_ZY_BRZY00 gives it
// (ZYID00, BRID00, ZYH000, DQKSMC, DQBQMC, RYCWH0, FBBH00); nullopt for none.
// A reduction finds self-pay stays (FBBH00 1) only; a discount the self-pay
// and insured (1, 3), or every category with anyFeeCategory.
std::optional<QVariantMap> FindReductionStay(Database& db, const ReductionSearch& search);

// The invoice-item summary: per invoice item FPXMID, BH0000, XMMC00, the
// ordinary lines' amount JE0000 and reductions JMJE00, then the row '999'
// "项目总额减免费" over the total's reduction records; by BH0000.
GridRowSet ReductionSummary(Database& db, qint64 patient, qint64 stay);
// The uncorrected charge lines of the stay (by name, or by entry date and
// time with byTime), or with byItem the stay's lines summed per item and
// mark (VW_ZY_DYFYMX, without document, date and time).
GridRowSet ReductionLines(Database& db, qint64 stay, bool byItem, bool byTime);
// The self-paid sum of every line of every document of the stay.
Money StayReducibleTotal(Database& db, qint64 stay);
// The latest uncorrected line of the item on the stay; 0 for none.
qint64 LatestLineOfItem(Database& db, qint64 stay, qint64 item);
// Whether the item "项目总额减免费" is in use.
bool TotalReductionItemExists(Database& db);

// The cashier office's rounding of a reduction to the cent: amount x 100 +
// 0.00499 rounded to the whole number, halves to the even one, / 100
// (1.235 -> 1.24, 0.00495 -> 0.00, 0.00496 -> 0.01).
Money ReductionCents(const ExactDecimal& amount);

struct ReductionRequest {
  int operatorId = 0, operatorDept = 0;
  QString operatorName;
  qint64 line = 0;     // the line reduced, or for the total a line of the stay
  Money amount;        // to the cent
  QString approver, reason, day;  // day "YYYYMMDD"
  QString code;        // "1" reduction, "2" discount
};
// A procedure's refusal: its message and detail; empty message on success.
struct ReductionRefusal {
  QString message, detail;
  bool refused() const { return !message.isEmpty(); }
};
// Runs a reduction procedure (AS_COMMIT "N" set here) in a transaction of
// its own: committed when it recorded, rolled back when it refused. Throws
// DbError.
ReductionRefusal RunReductionProcedure(Database& db, StoredProc& procedure);
// One reduction or discount of one line (SP_ZY_FYMX00_JM0000) and one
// reduction of the total (SP_ZY_FYXX00_XMZJE0), each committed on success
// and rolled back on a refusal. Throw DbError.
ReductionRefusal ReduceLine(Database& db, const ReductionRequest& request);
ReductionRefusal ReduceTotal(Database& db, const ReductionRequest& request);

// A line of a ratio discount as the grid shows it.
struct RatioLine {
  qint64 line = 0;
  QString document;   // DJH000 as shown
  Money amount;       // HJJE00
  Money reduced;      // JMJE00
  QString mark;       // JMBZ00
};
// The typed ratio: nullopt with the refusal text for one that is not a
// number, or above 1.
std::optional<ExactDecimal> ParseDiscountRatio(const QString& text, QString* refusal);
// The discount of one line at the ratio, to the cent (rule of ReductionCents).
Money RatioAmount(const ExactDecimal& ratio, Money amount);
// The first line the ratio cannot discount, as the cashier is told; empty
// when every line can be.
QString CheckRatioLines(const QList<RatioLine>& lines, const ExactDecimal& ratio);
// Every line discounted at the ratio in one transaction (approver the
// operator, reason "优惠", today): the first refusal leaves none of them.
ReductionRefusal DiscountLines(Database& db, const QList<RatioLine>& lines, const ExactDecimal& ratio,
                               ReductionRequest base);

}  // namespace his::charges
