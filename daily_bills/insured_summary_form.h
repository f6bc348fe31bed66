#pragma once
// TfrmZYSF_PrintYbbrQD "住院日清单汇总" (医保病人汇总清单打印): an insured stay's
// charges summed per item and printed whole, or, when the stay's total
// reaches the self-pay limit of the patient's insured class, as two lists
// split where the running total first passes the limit; the summary of one
// invoice item alone; and the stay's charge list exported for the insurer's
// program into the folder "费用清单" of the exchange folder. The print mode,
// the chosen item and the split belong to the window; sums compare in exact
// cents.
#include <QDateTime>
#include <QString>
#include <vector>

#include "core/db/money.h"
#include "core/widgets/base_forms.h"
#include "daily_bills/bill_detail_print.h"

class QLineEdit;
class QMenu;
class QPushButton;

namespace his {
class TDBGridEh;
class TExpandComboBox;
}

namespace his::daily_bills {

// The stay's insured class: its name BRLBMC and self-pay limit ZYZFSX, or
// "非医保" and 0 without one.
struct InsuredClass {
  QString name = QStringLiteral("非医保");
  Money limit;
  bool insured() const { return name != QStringLiteral("非医保"); }
};
InsuredClass StayInsuredClass(Database& db, qint64 stayId);
// The stay's charge total from its documents.
Money StayChargeTotal(Database& db, qint64 stayId);

// The stay's item lines summed per item and price (BH0000, also as GJBM00,
// XMMC00, XMGG00, XMDW00, XMDJ00, XMSL00, HJJE00): of one invoice item when
// `itemId` is given; ordered by BH0000, or by amount with `byAmount`.
printing::DataSet InsuredSummaryLines(Database& db, qint64 stayId, const QString& itemId, bool byAmount);

// The two lists of a split: the lines ordered by amount, split at the amount
// of the line where the running total first passes the limit (the summary
// layout keeps that amount in the first list, the two-column layout starts
// the second with it, ordered by code); when the total never passes it, the
// first list takes every line. The second list's total is the stay's total
// less the first's, so both add up to the stay.
struct SplitLists {
  printing::DataSet first, second;
  Money firstTotal, secondTotal;
  Money splitAmount;  // zero when the total never passed the limit
};
SplitLists SplitAtLimit(const printing::DataSet& byAmount, Money limit, Money stayTotal, bool twoColumn);

struct InsuredSummaryRequest {
  qint64 stayId = 0;
  bool twoColumn = false;     // ZY_RQDZZ0_SETUP0 "Y": TfrmZYSF_PreviewZYRQD_DL
  QString itemId, itemName;   // the chosen invoice item (single-item print), empty for the whole stay
};
// What "打印汇总单(&M)" prints: one bill, or two for a split.
std::vector<FilledBill> FillInsuredSummary(Database& db, const BillPrintSettings& settings,
                                           const InsuredSummaryRequest& request);

// The charge list for the insurer's program.
struct ChargeListExport {
  QString exchangeDir;                         // YBExchangeDir
  QString institution = QStringLiteral("123456");  // ZY_YLJGBH
  QDateTime now;
  QByteArray codePage = "GBK";
};
// The 15-field lines of the stay, in amount order.
QStringList ChargeListLines(Database& db, qint64 stayId, const QString& institution);
// The file's name: institution, the inpatient number padded with "0" on the
// left to 12, the minute "yyyyMMddHHmm", ".txt".
QString ChargeListFileName(const QString& institution, const QString& inpatientNo, const QDateTime& now);
// Writes the file whole (or leaves none); the message to show, and whether
// the list went out.
struct ExportOutcome {
  bool written = false;
  QString title, text;
  QString path;
};
ExportOutcome ExportChargeList(Database& db, qint64 stayId, const ChargeListExport& settings);

class TfrmZYSF_PrintYbbrQD : public TfrmOperateModel {
  Q_OBJECT
 public:
  explicit TfrmZYSF_PrintYbbrQD(QWidget* parent = nullptr);

  QLineEdit* edZYH;
  TExpandComboBox* ECB_RYRQ;
  QPushButton* BtnQuery;
  QPushButton* BtnExit;
  QPushButton* btnPrintZYRQD;  // 打印汇总单(&M)
  QPushButton* btnPrintPart;   // 打印单项单(&N)
  QPushButton* BitBtn1;        // 传出费用清单(&C)
  TDBGridEh* DBGrid2;
  QMenu* popMenu;

  // This window's print state.
  int PrintMode = 1;  // 1 whole summary, 2 one invoice item
  QString ChosenFPItemId, ChosenFPItemName;

  void edZYHExit();
  void BtnQueryClick();
  void btnPrintZYRQDClick();
  void btnPrintPartClick();
  void FPItemMenuClick(QAction* entry);
  void BitBtn1Click();
  int RowCount() const;
  qint64 ChosenStay() const;
  // The bills "打印汇总单(&M)" makes now, not yet shown.
  std::vector<FilledBill> SummaryBills();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* e) override;
};

}  // namespace his::daily_bills
