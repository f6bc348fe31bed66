/*
 * Carries one daily-bill print through its fixed steps: restriction, printer switch, output,
 * evaluation event. A local guard sets the saved printer again when the run ends, even by an
 * exception. The small functions before it turn setting texts into a page, an orientation, a
 * print-or-preview choice and a ratio source.
 */
#include "daily_bills/bill_print_frame.h"

#include <QStringList>
#include <exception>

namespace his::daily_bills {

// All or nothing: "200,250" has too few parts and leaves every default, as does one part that is
// no number. Parts after the sixth are ignored.
BillPageSetup ParseBillPageSetup(const QString& value) {
  const QStringList parts = value.split(',');
  if (parts.size() < 6) return {};
  double n[6];
  for (int i = 0; i < 6; ++i) {
    bool ok = false;
    n[i] = parts.at(i).trimmed().toDouble(&ok);
    if (!ok) return {};
  }
  return {n[0], n[1], n[2], n[3], n[4], n[5]};
}

bool BillPagePortrait(const QString& pageOrientation) { return pageOrientation == QLatin1String("0"); }

bool BillPrintsDirectly(const QString& dailyBillForm) { return dailyBillForm == QLatin1String("Y"); }

RatioSource ChooseRatioSource(bool chooserShown, bool chosenCentreTicked, const QString& chosenCentre,
                              const QString& billCentre, const QString& billFeeCategory) {
  if (chooserShown && chosenCentreTicked) return {chosenCentre.trimmed(), QStringLiteral("3")};
  return {billCentre.trimmed(), billFeeCategory.trimmed()};
}

bool RunBillPrint(const BillPrintRun& run) {
  if (run.restriction) {
    if (const QString refusal = run.restriction().trimmed(); !refusal.isEmpty()) {
      if (run.showMessage) run.showMessage(refusal);
      return false;
    }
  }
  const bool switchPrinter = run.useBillPrinter && run.setPrinter;
  if (switchPrinter) {
    try {
      run.setPrinter(run.billPrinter);
    } catch (const std::exception&) {
      try {
        run.setPrinter(run.savedDefaultPrinter);
      } catch (const std::exception&) {
        // The print goes to whichever printer is current.
      }
    }
  }
  // The saved default printer comes back however the print ends.
  struct Restore {
    const BillPrintRun& run;
    bool active;
    // The failure is swallowed because an exception leaving a destructor would end the program.
    ~Restore() {
      if (!active) return;
      try {
        run.setPrinter(run.savedDefaultPrinter);
      } catch (const std::exception&) {
      }
    }
  } restore{run, switchPrinter};
  if (run.output) run.output(run.direct);
  if (run.logEvaluation) run.logEvaluation();
  return true;
}

}  // namespace his::daily_bills
