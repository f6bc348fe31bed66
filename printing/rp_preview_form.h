#pragma once
// TFormRpPreview "打印预览": the one preview window of the printed bills and
// reports. The opening layout tells it the bill kind, hands it the bill's
// number and serial texts and its prepared pages, and binds the overprint
// routine of that bill. The cashier pages through the bill and prints it as
// shown, or with "套打(&T)" ticked prints the same bill again on pre-printed
// stock through the overprint routine. Pages are saved and opened as ".QR"
// files of this program; a list report also saves its rows as a text or a
// CSV file.

#include <QWidget>
#include <functional>
#include <optional>

#include "printing/prepared_report.h"
#include "printing/report_export.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QStatusBar;

namespace his::printing {

class PreviewPageView;

// What the overprint routine of a bill receives from the window.
struct PreviewBill {
  QString kind;
  QString numberText;  // settlement number, stored-record number, receipt id or hand-in id
  QString serialText;  // the serial as printed ("NO: ...")
  double number = 0;   // numberText as a number (invoices and stored invoices)
  QString dbzFlag;     // "Y": a single-disease invoice
  double arg1 = 0;     // single-disease invoice: settlement number
  double arg2 = 0;     // single-disease invoice: the stay
};
using OverprintRoutine = std::function<void(const PreviewBill&)>;

class TFormRpPreview : public QWidget {
  Q_OBJECT
 public:
  explicit TFormRpPreview(QWidget* parent = nullptr);

  // The bill kind of this window (the opening layout sets PreviewBillKind
  // and hands it over; the window keeps its own copy so that a second
  // preview opened later cannot change what this one overprints).
  void SetBillKind(const QString& kind) { billKind_ = kind; }
  const QString& BillKind() const { return billKind_; }
  void SetNumberText(const QString& text) { numberText_ = text; }
  void SetSerialText(const QString& text) { serialText_ = text; }
  void SetOverprintArg1(double number) { arg1_ = number; }
  void SetDBZFlag(const QString& flag) { dbzFlag_ = flag; }
  void SetOverprintArg2(double number) { arg2_ = number; }
  void SetOverprintRoutine(OverprintRoutine routine) { overprint_ = std::move(routine); }
  // Keeps the overprint box unticked and disabled whatever the bill kind says.
  void LockOverprintBox() { overprintLocked_ = true; }
  // Shows the pages from page 1; each page is announced as available.
  void AttachPages(PreparedReport pages);
  const PreparedReport& Pages() const { return report_; }

  // File names for "保存报表" and "打开报表"; by default the file dialogs. A
  // name saved ending in ".txt" or ".csv" takes the list's rows (when the
  // report is a list), any other name gets ".QR".
  void SetFileChooser(std::function<QString(bool save)> chooser) { chooser_ = std::move(chooser); }
  // The rows of a list report, offered as text and CSV by "保存报表".
  void SetExportTable(std::optional<ReportTable> table) { exportTable_ = std::move(table); }

  // Opens the report's settings dialog, modally, on the pages shown; an
  // accepted dialog changes the report the window prints and saves.
  void EditReportSettings();

  void RefreshStatus();
  int CurrentPage() const { return currentPage_; }
  int PageCount() const { return pageCount_; }
  QString StatusText(int panel) const;  // panels 1 to 3
  double Zoom() const;

  // Handlers.
  void QRPreviewPageAvailable(int pageNum);
  void SpeedButton9Click();  // "正常"
  void SpeedButton7Click();  // "放大"
  void SpeedButton5Click();  // "上一页"
  void SpeedButton4Click();  // "下一页"
  void SpeedButton3Click();  // first page
  void SpeedButton6Click();  // last page
  void btnPrintSetupClick();  // "打印设置"
  void BtnPrintClick();       // "打印(&P)"
  void SpeedButton1Click();   // "保存报表"
  void SpeedButton2Click();   // "打开报表"
  void btnCloseClick();       // "退出(&X)"

  QCheckBox* cdPrintPart = nullptr;
  QPushButton* btnPrint = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void FormShow();
  void goToPage(int page);
  // Runs the overprint routine; false when the window stays open.
  bool overprint();
  bool numberOrRefuse(double* number) const;

  QString billKind_;
  QString numberText_;
  QString serialText_;
  QString dbzFlag_;
  double arg1_ = 0, arg2_ = 0;
  OverprintRoutine overprint_;
  std::function<QString(bool)> chooser_;
  PreparedReport report_;
  std::optional<ReportTable> exportTable_;
  int currentPage_ = 0;
  int pageCount_ = 0;
  bool shownOnce_ = false;
  bool overprintLocked_ = false;

  QScrollArea* scroll_ = nullptr;
  PreviewPageView* QRPreview = nullptr;
  QStatusBar* StatusBar1 = nullptr;
  QLabel* panels_[3] = {};
};

// What a layout's preview event hands the window.
struct BillPreviewRequest {
  QString kind;
  QString numberText;
  QString serialText;
  QString dbzFlag;
  double arg1 = 0, arg2 = 0;
  bool hideOverprintBox = false;  // unticked and hidden (FPNoOverprint)
  bool lockOverprintBox = false;  // unticked and disabled
  OverprintRoutine routine;
};

// Opens a preview window (not modal, maximized) as every layout's preview
// event does: sets PreviewBillKind, hands over the texts, numbers and
// routine, attaches the pages and shows the window.
TFormRpPreview* OpenBillPreview(const BillPreviewRequest& request, PreparedReport pages);

}  // namespace his::printing
