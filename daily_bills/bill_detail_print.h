#pragma once
// The prints of the daily-bill detail window: "清单" on the layout the bill
// family ZY_RQDZZ0_SETUP0 chooses, and "汇总", the settlement's amounts by
// invoice item. Each fill routine opens its layout, fills it from the window's
// bill and the database, and hands it back ready to preview or print; a
// layout goes with its result, so it is freed whatever path the print takes.
// No widgets and no session globals: the window passes what the session
// knows.
#include <QString>
#include <memory>

#include "core/db/database.h"
#include "core/db/money.h"
#include "printing/layout_form.h"

namespace his::daily_bills {

// The session's values the bill prints read.
struct BillPrintSettings {
  QString layoutFamily;             // ZY_RQDZZ0_SETUP0, compared exactly
  bool settlementWithItems = false;  // ZY_SFPTCYHZRQDGS "Y"
  bool mergedBySelfPaid = false;    // ZY_RQDMX0_ZFHB "Y"
  bool invoiceItemTotals = false;   // ZY_RQDFPXMSFDY "Y"
  bool printSelfPaid = true;        // ZY_QDSFDYZFJE not "N"
  bool showRatio = true;            // ZY_RQDSFXSZFBL not "N"
  QString rqdgscs;                  // ZY_RQDGSCS
  QString pageWidth, pageHeight;    // the operator's PageWidth, PageHeight
  QString pageOrientation;          // "0" portrait
  bool direct = false;              // DailyBillForm "Y"
  QString operatorName;
  QString hospitalShortName;
  QString hospitalName;
  bool summaryReductions = false;    // ZY_ZYRQDHZJMJE "Y": the summary bill counts reductions
  // The summary-bill layout of codes and ratios:
  bool everyPageHeader = false;      // ZY_RQDSFMYDYYTYW "Y": header and footer on every page
  bool insuranceRatio = false;       // ZY_QDZFBLSFYBBL "Y": the ratio column shows the centre's
  bool ratioWithCategory = false;    // ZY_RQDZFBLSFTXNJYY "Y": category, ratio and "%"
  bool zeroItems = true;             // ZY_RQDSFXS0XM not "N"
  bool billPrinterFirst = false;     // ZY_QDDYSFMRQTDYJ "Y"
  QString billPrinter;               // ZY_QDPRINTER
  bool balanceLines = false;         // XT_QDXXZHYE "Y"
  QString balanceKind;               // XT_QDXXZHYE_LX
  QString dayEnd = QStringLiteral("23:59:59");  // ZY_RQDSJD
  bool billPerPage = false;     // ZY_RQDSFABRFYDY: each bill of a multi-bill print on a new page
  // Hospital variants, by the ids the installation configured (none: off):
  // the department's hospital is ZY_QDZHYEYYID's: its bills state the balance
  // at the bill day's end, and its settlement bills are dated by the stay and
  // ordered by national code with the list price
  bool dayEndBalance = false;
  bool insuredNotice = false;   // the login hospital is ZY_QDYBYETSYYID's
  bool mergeItems = false;           // ZY_BDFPQDSFHBXTXM not "N": settlement lines summed per item
};

// The operator's page for the one-bill layouts: PageWidth by PageHeight,
// landscape unless PageOrientation is "0". A blank or unreadable size keeps
// the layout's.
printing::PageSetup OperatorPage(const BillPrintSettings& settings);

// What the detail window shows: its mode, header edits and grid total.
struct DetailBill {
  bool chainMode = false;
  qint64 stayId = 0;
  qint64 settlementNo = 0;
  QString inpatientNo;
  QString name;
  QString number;  // edQDH000: the list number, or the settlement number
  QString ward;
  QString bed;
  Money total;     // the grid's footer sum
};

// The print paths of "清单", in the order they are chosen.
enum class DetailPrintPath {
  SettlementWithItems,  // ZY_SFPTCYHZRQDGS "Y": TfrmZYSF_PreviewZYRQD.QuickRep2
  SettlementYNY,        // "YNY": TfrmZYSF_PreviewZYRQD.QuickRep1
  TwoColumn,            // "Y": TfrmZYSF_PreviewZYRQD_DL.QuickRep
  InvoiceGroups,        // "NY": TfrmZYSF_PreviewZYRQD_DL1.QuickRep
  SummaryLayout,        // "YN", "YNNOZFBL", "BVNRK": TfrmZYSF_PreviewHZZYRQD_new.QuickRep
  SummaryLayoutWide,    // "WUTREL": TfrmZYSF_PreviewHZZYRQD_new.QuickRep1
  Template,             // "FYQD": ZYJZFYRQDMX.fr3
  Plain,                // any other value: TfrmZYSF_PreviewZYRQD.QuickRep
};
DetailPrintPath ChooseDetailPrintPath(const BillPrintSettings& settings);
// The settlement prints have nothing to print for a bill of the list mode.
bool PathNeedsSettlement(DetailPrintPath path);
inline const QString kNotOfferedHere = QStringLiteral("本清单格式此处不提供打印!");
// The print templates lie in the program's layouts folder as layouts named
// after the template without ".fr3"; true when the named one is there.
bool TemplateExists(const QString& fileName);
inline const QString kChainTemplate = QStringLiteral("ZYJZFYRQDMX.fr3");
inline const QString kChainTemplateMissing = QStringLiteral("住院费用日清单明细打印模板不存在，请和管理员联系！");
// The memos the program writes into the chain template; its lines come as
// the data set frxJZQDMX.
QStringList ChainTemplateMemos();

// A filled layout page. Without a form, `message` says why nothing prints
// (empty: nothing to do, no message either).
struct FilledBill {
  std::unique_ptr<printing::LayoutForm> form;
  QString page;
  QString message;
  // A stored procedure's refusal, shown in the error dialog "操作失败".
  QString failure;
  QString failureDetail;
  // Shown in the preview even where the operator prints directly (the
  // templates print from their preview).
  bool previewOnly = false;
};

// A site's template opened for a print: previewed on its first page, or
// without a form the message why not (`missing` when the file is not there,
// the first memo of `memos` it lacks). A malformed one raises LayoutError.
FilledBill OpenTemplateBill(const QString& templateName, const QString& missing, const QStringList& memos);

// "清单". A missing or malformed layout raises printing::LayoutError.
FilledBill FillDetailBill(Database& db, const BillPrintSettings& settings, const DetailBill& bill);
// "汇总" (settlement-chain mode only): TfrmZYSF_PreviewZYRQD_DL.QuickRep1.
FilledBill FillInvoiceItemSummary(Database& db, const BillPrintSettings& settings, const DetailBill& bill);

// Prints the page directly or opens the preview; the form is freed here.
void OutputBill(FilledBill bill, bool direct);

// "0.00 元", as the bill totals print.
QString BillAmountText(Money amount);

// What a total-pages label is set to: the engine writes the page count
// there once the page is filled, so the report is prepared only once.
inline const QString kPageCount = QStringLiteral("{pages}");

}  // namespace his::daily_bills
