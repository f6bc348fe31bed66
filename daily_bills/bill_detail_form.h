#pragma once
// TfrmZYSF_showRQDDetail "日清单明细信息": the read-only child window that
// lists the charge lines of one daily bill (list mode) or of one settlement
// and every settlement it replaced (settlement-chain mode), and prints them:
// "清单" on the bill family's layout, "汇总" by invoice item (chain mode
// only), "特殊打印" on the grid printer. Its openers fill the header edits,
// load the lines and show it; it frees itself when closed.

#include <functional>
#include <vector>

#include "core/db/money.h"
#include "core/rights/settlement_bill_call.h"
#include "core/widgets/base_forms.h"
#include "daily_bills/bill_detail_print.h"
#include "daily_bills/bill_detail_service.h"
#include "printing/print_grid_service.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace his::daily_bills {

class TfrmZYSF_showRQDDetail : public TfrmOperateModel {
  Q_OBJECT
 public:
  explicit TfrmZYSF_showRQDDetail(QWidget* parent = nullptr);

  QLineEdit* edZYH000;
  QLineEdit* edXM0000;
  QLineEdit* edQDH000;
  QLineEdit* edBQMC00;
  QLineEdit* edCWH000;
  QLabel* Label5;
  QPushButton* btnPrintZYRQD;  // 清单
  QPushButton* Btnfz;          // 汇总
  QPushButton* btTSDY;         // 特殊打印
  QPushButton* BtnExit;        // 退出
  QTableView* DBGridEh1;
  QTableView* DBGridEh2;       // the special print's columns, never shown
  QLabel* lbFooter;            // the grid's footer: count and sum

  qint64 StayId = 0;
  qint64 SettlementNo = 0;
  QString InpatientNo;
  QString ListNo;
  QString StayPeriodText;  // the template print's date text, set by that print

  // List mode: the bill's lines (InpatientNo set first).
  void ShowQDLines(const QString& listNo);
  // Settlement-chain mode: the lines of the settlement and of every one it
  // replaced, for StayId.
  void ShowJSChainLines(qint64 settlementNo);

  bool ChainMode() const { return SettlementNo != 0; }
  // The footer of DBGridEh1: the number of lines and the sum of HJJE00.
  int LineCount() const { return int(lines_.size()); }
  Money FooterSum() const { return LinesTotal(lines_); }
  QString UnitPriceTitle() const;

  // What the prints read of the window.
  DetailBill Bill() const;

  void FormShow();
  void btnPrintZYRQDClick();
  void BtnfzClick();
  void btTSDYClick();
  // The special print's texts, as handed to the grid printer.
  struct SpecialPrintTexts {
    QString title, subtitle, footer;
  };
  SpecialPrintTexts SpecialPrint() const;
  // DBGridEh2 as the grid printer receives it, footers included.
  printing::GridSnapshot SpecialPrintGrid() const;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void fillGrids();
  // Fills and outputs one print of the window under the bill-printer steps.
  void RunDetailPrint(const BillPrintSettings& settings, bool mayPrintStraight, const QString& failure,
                      const std::function<FilledBill()>& fill);

  std::vector<DetailLine> lines_;
  QStandardItemModel* model1_;
  QStandardItemModel* model2_;
  bool listPrice_ = false;  // XMDJ01 under "单价" (ZY_RQDZZ0_SETUP0 "FYQD")
  bool chainListPrice_ = false;  // XMDJ01 as the settlement lines' price (a hospital variant)
  bool shownOnce_ = false;
};

// The session's print settings.
BillPrintSettings SessionBillPrintSettings();

// Opens the window in settlement-chain mode (the registered call of the
// invoice and patient windows).
TfrmZYSF_showRQDDetail* OpenSettlementChainDetail(const SettlementBillRequest& request);

}  // namespace his::daily_bills
