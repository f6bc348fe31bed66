#pragma once
// The steps every daily-bill print shares, in their order: the
// single-disease restriction, the source of the self-paid ratio, the page
// set-up, the switch to the operator's bill printer, print or preview, and
// the service-evaluation event. The print itself (building and showing the
// layout) is the caller's; this frame runs it between the other steps.
// No widgets, no session globals: the caller passes what the session knows
// and the actions that reach the screen, the printer and the database.
#include <QString>
#include <functional>

namespace his::daily_bills {

// Page of the bill layouts from ZY_RQDGSCS, "width,length,left,right,top,
// bottom"; an empty or incomplete value gives 210, 270, 10, 10, 10, 10.
struct BillPageSetup {
  double width = 210;
  double length = 270;
  double left = 10;
  double right = 10;
  double top = 10;
  double bottom = 10;
};
BillPageSetup ParseBillPageSetup(const QString& value);
// PageOrientation "0" is portrait, anything else landscape.
bool BillPagePortrait(const QString& pageOrientation);
// DailyBillForm "Y" prints straight to the printer, anything else previews.
bool BillPrintsDirectly(const QString& dailyBillForm);

// Whose self-paid ratios a print shows: the centre the operator chose, with
// fee category 3, when the chooser is shown and "按选定医保中心打印" is
// ticked; otherwise the bill's own centre and fee category.
struct RatioSource {
  QString centre;       // YBZXLB
  QString feeCategory;  // FBBH00
};
RatioSource ChooseRatioSource(bool chooserShown, bool chosenCentreTicked, const QString& chosenCentre,
                              const QString& billCentre, const QString& billFeeCategory);

// One bill print as its window runs it.
struct BillPrintRun {
  // GetDBZRestriction(stay, 0, 1): a non-empty text stops the print.
  std::function<QString()> restriction;
  std::function<void(const QString&)> showMessage;
  // ZY_QDDYSFMRQTDYJ is "Y": print on `billPrinter` (ZY_QDPRINTER), falling
  // back to `savedDefaultPrinter` when the switch fails, and set the saved
  // default printer again afterwards.
  bool useBillPrinter = false;
  QString billPrinter;
  QString savedDefaultPrinter;
  std::function<void(const QString&)> setPrinter;  // throws when the printer cannot be set
  // Builds the layout and prints it (`direct`) or previews it.
  std::function<void(bool direct)> output;
  bool direct = false;
  // Records the evaluation event "住院清单打印" when the module is on.
  std::function<void()> logEvaluation;
};
// Runs the steps; false when the restriction stopped the print.
bool RunBillPrint(const BillPrintRun& run);

// Module code and event kind of the daily-bill print's evaluation event.
inline constexpr const char* kBillPrintEvaluationModule = "28";
inline const QString kBillPrintEvaluationKind = QStringLiteral("住院清单打印");

}  // namespace his::daily_bills
