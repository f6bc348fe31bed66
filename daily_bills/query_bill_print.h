#pragma once
// "补打清单" of the daily-bill query window: the bill of the listing's current
// row on the layout the bill family (ZY_RQDZZ0_SETUP0) chooses, filled and
// handed back ready to preview or print. The header, the lines, the balance
// line and the self-paid figures come from the database; the ratios from the
// bill's own centre or the one the cashier chose.
// No widgets, no session globals: the window passes what the session knows.
#include <QString>
#include <optional>

#include "core/db/database.h"
#include "core/db/money.h"
#include "daily_bills/bill_detail_print.h"
#include "daily_bills/bill_print_frame.h"

namespace his::daily_bills {

// The listing row a bill print reads.
struct ListedBill {
  qint64 stayId = 0;
  QString listNo;       // QDH000
  QString inpatientNo;  // ZYH000
  QString infant;       // YEXM00
  QString centre;       // YBZXLB
  QString feeCategory;  // FBBH00
  Money selfPaid;       // ZFJE00
  QString chargeDate;   // CZRQ00
};

// What the query window knows besides the session's bill settings.
struct QueryBillContext {
  BillPrintSettings settings;
  QString viewName = QStringLiteral("VW_ZY_RQD000");
  bool motherInfantShown = false;
  RatioSource ratio;         // ChooseRatioSource of the row
  bool centreChosen = false; // the chooser shown and "按选定医保中心打印" ticked
  bool priceCeilings = false;  // ZY_SFXSXJ "Y"
  bool reductionShown = false; // ZY_ZYRDSFXSJMJE "Y"
  QString twoColumnFr3;        // ZY_FYQDSFFR3GS
  QString fromDate, toDate, fromTime, toTime;  // the query's period
  bool unsettledOnly = false;  // only lines not yet settled (JZDH00 = 0)
  // The item class filter: "1"/"0" medical lines only, "0"/"1" meals and
  // agency fees only, anything else every line.
  QString printMedical = QStringLiteral("1"), printMealAgency = QStringLiteral("1");
  QString titleSuffix;  // "(未结算)" after the coded layouts' titles
  QString today;      // "YYYY-MM-DD"
  QString todayText;  // TodayText
  // Hospital variants, by the ids the installation configured (none: off).
  // The query window's, for ZY_QDZHYEYYID's site: the coded bills' lines by
  // national code (GJBM00) and the one-bill balance at the bill day's end.
  bool linesByNationalCode = false;
  bool dayEndBalance = false;
  // The price-supervision line the coded bill prints for the login hospital
  // ZY_QDJGJDYYID names (empty: none).
  QString priceNotice;
  // The summary window's every-patient print of the per-charge-time family
  // (printed as "YN"): each bill's time span and running statement end at
  // the window's own times.
  bool billDaySpans = false;
  // The summary window's wrapping switch ZY_QDDYSFGJNRCDZDHH: "Y" the coded
  // layouts' names, 规格 and codes stretch and wrap, otherwise they
  // print on one line unbroken; unset (the query window) as designed.
  std::optional<bool> wrapLongTexts;
  // The summary window's title of the "Y" and "NY" bills (the hospital's
  // name, 住院费用清单 and the unsettled suffix); empty: the layout's own.
  QString plainBillTitle;
  // The summary window's bills of families N, Y and YNN: each item's lines
  // of the bill (same code, name, 规格, unit and price) print as one
  // line with their quantities and amounts added, and the small bill (YNN)
  // states the today balance where the query window states the running one.
  bool linesPerItem = false;
};

// The layouts of the query window's one-bill print, by family.
enum class QueryBillLayout {
  Plain,              // "N" and any value not listed: TfrmZYSF_PreviewZYRQD.QuickRep
  TwoColumn,          // "Y": TfrmZYSF_PreviewZYRQD_DL.QuickRep
  TwoColumnTemplate,  // "Y" with ZY_FYQDSFFR3GS "Y": the two-column template
  Grouped,            // "NY": TfrmZYSF_PreviewZYRQD_DL1.QuickRep
  GroupedBalance,     // "NYN": TfrmZYSF_PreviewZYRQD_DL1.QuickRep2
  Coded,              // "YN", "YNNOZFBL": TfrmZYSF_PreviewZYRQD_NEW.QuickRep
  Cumulative,         // "YNN": TfrmZYSF_PreviewZYRQD_NEW.QuickRep1
  PerChargeTime,      // "BVNRK": TfrmZYSF_PreviewZYRQD_NEW.QuickRep
  Wide,               // "WUTREL": TfrmZYSF_PreviewZYRQD_NEW.QuickRep2
  Template,           // "FYQD": ZYFYRQD.fr3
};
QueryBillLayout ChooseQueryBillLayout(const QString& family, const QString& twoColumnFr3);
// Only "YN" and "YNNOZFBL" switch to the operator's bill printer.
bool QueryBillUsesBillPrinter(const QString& family);

// "YNNOZFBL" drops the ratio column and spreads the others over its room, as
// the design moves them (in its screen pixels): TfrmZYSF_PreviewZYRQD_NEW's
// one bill (HideRatioColumn) and TfrmBQ_PreviewRQD_NEW's ward bills
// (HideWardRatioColumn). The code column, last on these layouts, goes to the
// room the moved columns leave at the left.
void HideRatioColumn(printing::LayoutForm& form, const QString& page);
void HideWardRatioColumn(printing::LayoutForm& form, const QString& page);

// The order of lines (alias `alias`) by national code, those without one
// last as the shared schema's database sorts them.
QString NationalCodeOrder(const QString& alias);

// The price ceiling of a line (alias `line`, its stay's ZYID00) for the
// patient's own insurance class and centre, fee category 3; null without one.
QString PriceCeilingSubquery(const QString& line);
// "(限价:100)" before a name when there is a ceiling.
QString WithCeiling(const QString& name, const QVariant& ceiling);

// The bill of the row, filled. A missing layout raises printing::LayoutError;
// the template families give their own result (see the template prints).
FilledBill FillQueryBill(Database& db, const QueryBillContext& context, const ListedBill& bill);

}  // namespace his::daily_bills
