#pragma once
// What the daily-bill layouts do while they print, apart from the band
// engine: the two-column order of the item rows, a slot's texts, the
// unit-price rule, the invoice-item totals line, the wrapping blanks of long
// names and the page from ZY_RQDGSCS. The fill routines of the bill prints
// call these and hand the results to the layout's fields.
// No widgets, no session globals.
#include <QString>
#include <QStringList>
#include <vector>

#include "printing/layout_form.h"
#include "printing/report_filler.h"

namespace his::daily_bills {

// Two items per printed row: which item rows stand in the detail rows
// (slots 1 and 2) and in the final row of the summary band (slots 3 and 4).
// N > 2 gives (1, 2), (3, 4), ... and the final row (N, blank) for odd N or
// (N, N-1) for even N; N <= 2 one detail row and an empty final row.
// kBlankSlot: every label empty; kEmptyRead: the row read past the end,
// empty texts and the amount "0.00" (N = 0).
inline constexpr int kBlankSlot = -1;
inline constexpr int kEmptyRead = -2;
struct TwoColumnRows {
  std::vector<std::pair<int, int>> detail;
  std::pair<int, int> final{kBlankSlot, kBlankSlot};
};
TwoColumnRows TwoColumnOrder(int count);

// The texts of one slot from an item row, in the order of its labels.
enum class SlotKind {
  Item,          // name, 规格 (size or form), unit, unit price (the rule below), quantity, amount
  ItemWithCode,  // the national code first, the unit price as stored
  InvoiceItem,   // name (XMMC00) and amount (XMJE00)
};
QStringList SlotTexts(const printing::DataSet& rows, int row, SlotKind kind, bool showRatio);
// The labels of slot n (1 to 4) of a kind: "qrlbMC_n", ... or "qrlbMC1_n" ...
QStringList SlotLabels(SlotKind kind, int slot);
// The detail rows of the order as a data set whose columns are the labels of
// slots 1 and 2; the final row's texts by label in `finalTexts`.
printing::DataSet TwoColumnData(const printing::DataSet& rows, SlotKind kind, bool showRatio,
                                std::vector<std::pair<QString, QString>>* finalTexts);

// The two-column filling of a report without a data set, as its handlers
// run: before it prints, the final row (slots 3 and 4) and, for at most two
// items, the one detail row; then the report asks for each detail row and the
// walk fills slots 1 and 2 from the next two items, answering no more data
// when a move reaches the end (those items stand in the final row).
void FillTwoColumns(printing::LayoutForm& form, const QString& page, const printing::DataSet& rows, SlotKind kind,
                    bool showRatio);

// TfrmZYSF_PreviewZYRQD_DL.QuickRep and TfrmZYSF_PreviewZYRQD_DL2.QuickRep
// before they print: the invoice-item line, the items two to a row (DL2 with
// the national code and the price as stored), and no self-paid caption or
// total for a patient of fee category 1 or 3 or with ZY_QDSFDYZFJE "N".
struct TwoColumnBillSwitches {
  SlotKind kind = SlotKind::Item;
  bool showRatio = true;      // ZY_RQDSFXSZFBL not "N"
  bool printSelfPaid = true;  // ZY_QDSFDYZFJE not "N"
  int feeCategory = 0;        // the patient's FBBH00; 0 when the print routine does not say
  QString invoiceLine;        // InvoiceItemTotalsLine, empty with ZY_RQDFPXMSFDY off
};
void TwoColumnBeforePrint(printing::LayoutForm& form, const QString& page, const printing::DataSet& lines,
                          const TwoColumnBillSwitches& switches);

// The lines of TfrmZYSF_PreviewZYRQD_DL_small, whose fields print their
// values unmasked: price, quantity and amount as PlainText writes them.
void SmallBillLines(printing::DataSet& lines);

// A unit-price text: with ZY_RQDSFXSZFBL "N" ("showRatio" false) only the
// part before the first "[".
QString UnitPriceText(const QString& text, bool showRatio);
// A value as the bill prints it unmasked: a number without trailing zeros
// (alike on both engines), any other text trimmed.
QString PlainText(const QVariant& value);

// The unmasked number columns of a data set written by PlainText, so a
// quantity prints "3" from either engine.
void PlainColumns(printing::DataSet& data, const QStringList& columns);

// "FPXMMC : 12.00元    " per invoice item, in the order given.
QString InvoiceItemTotalsLine(const std::vector<std::pair<QString, QVariant>>& items);

// A blank after every n-th character, so the band wraps a long name there;
// a text whose length is a multiple of n ends with a blank.
QString InsertWrapBlanks(const QString& text, int n);

// The page of a bill layout from ZY_RQDGSCS: up to six numbers, width,
// length, left, right, top and bottom margin; the numbers given replace the
// design's. An empty value gives the bill default 210 x 270 with 10 on every
// margin. A part that is not a number gives `error`, naming the parameter
// and the part, and the print stops.
struct BillLayoutPage {
  printing::PageSetup setup;
  QString error;
};
BillLayoutPage PageFromRqdgscs(const QString& value);
// A layout's own page set-up before it prints: a ZY_RQDGSCS that is set
// replaces the size and margins of `page` it gives (an empty one leaves
// `page` as it is); the error of PageFromRqdgscs, with `page` untouched.
QString ApplyRqdgscs(printing::PageSetup* page, const QString& rqdgscs);

// TfrmZYSF_PreviewZYRQD_NEW before its QuickRep or QuickRep2 prints: the
// reduction shown only with ZY_ZYRDSFXSJMJE "Y"; with ZY_QDSFDYZFJE "N" no
// self-paid total unless the print routine set ShowSelfPaid "Y".
struct NewLayoutSwitches {
  bool reductionShown = false;
  bool printSelfPaid = true;
  QString showSelfPaid;
};
void NewLayoutBeforePrint(printing::LayoutForm& form, const NewLayoutSwitches& switches);
// The lines of TfrmZYSF_PreviewZYRQD_NEW.QuickRep as the report prints them:
// names wrapped every 12 characters, 规格 every 11, codes every
// 12, and ZFJE_RATIO, each line's self-paid part (the ratio a percentage),
// for the self-paid sum.
// `breakTexts` false leaves names, 规格 and codes as they are.
void PrepareNewLayoutLines(printing::DataSet& lines, bool breakTexts = true);

// A band's height from the design's screen pixels (0 turns it off).
// The heading of the layout of codes and ratios (title, patient lines and
// the column captions, which end 29 mm down) on every page.
constexpr int kRatioHeaderPx = 112;
void SetBandHeightPx(printing::LayoutForm& form, const QString& page, const char* band, int pixels);
// The summary layout's pages numbered once: by the page footer when the
// header and footer repeat on every page (the repeated header's numbering
// hidden), else not at all (the title's numbering hidden). `wide` is the
// layout's QuickRep1.
void NumberSummaryPagesOnce(printing::LayoutForm& form, const QString& page, bool everyPage, bool wide);
// ZY_RQDSFXSZFBL "N" on the summary layout: the ratio heading emptied, its
// values hidden and the neighbouring cell QRShape6 widened by QRShape8.
void RemoveRatioColumn(printing::LayoutForm& form, const QString& page, const QString& heading,
                       const QString& field);

}  // namespace his::daily_bills
