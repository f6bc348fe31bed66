/*
 * The bill preview window: it shows prepared pages one at a time, and prints, saves or reloads
 * them. OpenBillPreview sets the bill's kind, numbers and overprint routine, then attaches the
 * pages and shows the window; the first show fits the page to the view. RefreshStatus derives the
 * status texts and the state of the overprint box from the kind and the system parameters. When
 * printing, the box and the routine decide between calling the routine with the bill's data and
 * printing the pages as shown. The view is given pointers into report_, so replacing the report
 * must go through AttachPages.
 */
#include "printing/rp_preview_form.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStatusBar>
#include <QVBoxLayout>

#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "printing/page_painter.h"
#include "printing/page_view.h"
#include "printing/preview_state.h"
#include "printing/print_job.h"
#include "printing/report_settings_dialog.h"

namespace his::printing {

namespace {
const QString kStatusDefault = QStringLiteral("票据信息显示");
}  // namespace

TFormRpPreview::TFormRpPreview(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FormRpPreview"));
  setWindowTitle(QStringLiteral("打印预览"));
  // Closing deletes the window, so it has to live on the heap.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* outer = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  auto button = [&](const char* name, const QString& caption, void (TFormRpPreview::*handler)()) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QLatin1String(name));
    connect(b, &QPushButton::clicked, this, handler);
    bar->addWidget(b);
    return b;
  };
  button("SpeedButton9", QStringLiteral("正常"), &TFormRpPreview::SpeedButton9Click);
  button("SpeedButton7", QStringLiteral("放大"), &TFormRpPreview::SpeedButton7Click);
  button("SpeedButton5", QStringLiteral("上一页"), &TFormRpPreview::SpeedButton5Click);
  button("SpeedButton4", QStringLiteral("下一页"), &TFormRpPreview::SpeedButton4Click);
  button("btnPrintSetup", QStringLiteral("打印设置"), &TFormRpPreview::btnPrintSetupClick);
  btnPrint = button("BtnPrint", QStringLiteral("打印(&P)"), &TFormRpPreview::BtnPrintClick);
  button("SpeedButton1", QStringLiteral("保存报表"), &TFormRpPreview::SpeedButton1Click);
  button("SpeedButton2", QStringLiteral("打开报表"), &TFormRpPreview::SpeedButton2Click);
  cdPrintPart = new QCheckBox(QStringLiteral("套打(&T)"), this);
  cdPrintPart->setObjectName(QStringLiteral("cdPrintPart"));
  // The starting tick; kinds for which RefreshStatus sets no tick keep it, or whatever the user
  // chose.
  cdPrintPart->setChecked(true);
  bar->addWidget(cdPrintPart);
  button("btnClose", QStringLiteral("退出(&X)"), &TFormRpPreview::btnCloseClick);
  bar->addStretch();
  outer->addLayout(bar);

  scroll_ = new QScrollArea(this);
  scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  QRPreview = new PreviewPageView(scroll_);
  QRPreview->setObjectName(QStringLiteral("QRPreview"));
  scroll_->setWidget(QRPreview);
  outer->addWidget(scroll_, 1);

  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  // The loop variable is a reference to the pointer, so the new labels are stored in panels_
  // itself.
  for (QLabel*& l : panels_) {
    l = new QLabel(StatusBar1);
    StatusBar1->addWidget(l, 1);
  }
  outer->addWidget(StatusBar1);

  // Esc closes the window (the hidden cancel button of the form).
  auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(esc, &QShortcut::activated, this, &TFormRpPreview::btnCloseClick);
}

// Replaces the whole report and returns to page 1, or to page 0 when there are no pages. The view
// gets its new page right after the move, since a pointer into the old report is no longer valid.
// The bill's kind and settings should be set earlier, because the status is refreshed here.
void TFormRpPreview::AttachPages(PreparedReport pages) {
  report_ = std::move(pages);
  pageCount_ = 0;
  currentPage_ = report_.pages.empty() ? 0 : 1;
  QRPreview->setPage(report_.pages.empty() ? nullptr : &report_.pages.front());
  // Reports the pages one by one, so pageCount_ ends at the total: three pages count 1, 2, 3. An
  // empty report makes no such call and needs the refresh below.
  for (size_t i = 0; i < report_.pages.size(); ++i) QRPreviewPageAvailable(int(i) + 1);
  if (report_.pages.empty()) RefreshStatus();
}

// Panels count from 1: page, page count, kind of bill. Any other number gives an empty text.
QString TFormRpPreview::StatusText(int panel) const {
  return panel >= 1 && panel <= 3 ? panels_[panel - 1]->text() : QString();
}

double TFormRpPreview::Zoom() const { return QRPreview->zoom(); }

// Starts from the default text and a disabled box; the branch for the bill's kind then changes
// what differs. It also runs on page turns, so where a kind takes its tick from a parameter, that
// setting is applied again each time.
void TFormRpPreview::RefreshStatus() {
  panels_[0]->setText(QStringLiteral("第 %1 页").arg(currentPage_));
  panels_[1]->setText(QStringLiteral("共 %1 页").arg(pageCount_));
  panels_[2]->setText(kStatusDefault);
  cdPrintPart->setEnabled(false);
  const SystemParamValues& p = Params();
  auto is = [](const QString& v) { return v.trimmed().compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0; };
  const QString& k = billKind_;
  // These kinds enable the box without touching the tick.
  if (k == QLatin1String("0") || k == QLatin1String("2")) {
    panels_[2]->setText(k == QLatin1String("0") ? QStringLiteral("挂号单据") : QStringLiteral("预约挂号单据"));
    cdPrintPart->setEnabled(true);
  } else if (k == QLatin1String("1") || k == QLatin1String("2-1")) {
    panels_[2]->setText(QStringLiteral("发票单据"));
    cdPrintPart->setEnabled(true);
    // An audit copy follows its own setting; an ordinary invoice keeps the tick.
    if (serialText_.contains(QStringLiteral("稽核"))) cdPrintPart->setChecked(is(p.ParamJHFPSFTD));
  } else if (k == QLatin1String("3")) {
    panels_[2]->setText(QStringLiteral("缴款单据"));
    cdPrintPart->setEnabled(true);
    cdPrintPart->setChecked(is(p.ParamJKDSFTD));
    // With this value the slip's pages print as shown: the tick goes and the user cannot set it
    // again.
    if (p.ParamZYJKDGS0.trimmed() == QLatin1String("2")) {
      cdPrintPart->setChecked(false);
      cdPrintPart->setEnabled(false);
    }
  } else if (k == QLatin1String("4")) {
    panels_[2]->setText(QStringLiteral("预交金单据"));
    cdPrintPart->setEnabled(true);
    cdPrintPart->setChecked(is(p.ParamYJJDSFTD));
  } else if (k == QLatin1String("5")) {
    panels_[2]->setText(QStringLiteral("预交金退款单据"));
    cdPrintPart->setEnabled(true);
    cdPrintPart->setChecked(is(p.ParamYJJTKDSFTD));
  } else if (k == QLatin1String("9")) {
    panels_[2]->setText(QStringLiteral("报表信息"));
  } else if (k == QLatin1String("1-1")) {
    panels_[2]->setText(QStringLiteral("发票票据证明"));
    cdPrintPart->setChecked(false);
  }
  // "6" and any other kind: the default text, box disabled, tick unchanged.
  if (overprintLocked_) {
    cdPrintPart->setChecked(false);
    cdPrintPart->setEnabled(false);
  }
}

void TFormRpPreview::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Only the first show fits the page; showing the window again later keeps the zoom the user has
  // chosen.
  if (!shownOnce_) {
    shownOnce_ = true;
    FormShow();
  }
}

void TFormRpPreview::FormShow() {
  // The whole page in the window.
  const QSizeF mm = QRPreview->pageMm();
  const QSize view = scroll_->viewport()->size();
  // Pixels per millimetre at zoom 1, about 3.78 at 96 dpi.
  const double px = QRPreview->logicalDpiX() / 25.4;
  // The smaller ratio wins so that both sides fit, with 24 pixels kept free. A 210 x 297 page in a
  // 1024 x 768 view gives 1000 / 794 = 1.26 across and 744 / 1123 = 0.66 down, so the zoom is
  // 0.66.
  const double fit = qMin((view.width() - 24) / (mm.width() * px), (view.height() - 24) / (mm.height() * px));
  // A tiny or negative result, as from a view narrower than the 24 pixels, leaves the zoom
  // unchanged.
  if (fit > 0.05) QRPreview->setZoom(fit);
  RefreshStatus();
}

// The number of the newest page is also the count so far, so pages must be announced in rising
// order.
void TFormRpPreview::QRPreviewPageAvailable(int pageNum) {
  pageCount_ = pageNum;
  RefreshStatus();
}

void TFormRpPreview::SpeedButton9Click() { QRPreview->setZoom(1.0); }

// Fits the page's width only, so its lower part may need scrolling. The vertical scroll bar's
// width is taken off beforehand; otherwise the bar could cover part of the width just fitted. With
// a 1024 pixel view, a 17 pixel bar and a 210 mm page at 96 dpi the zoom is 983 / 794 = 1.24.
void TFormRpPreview::SpeedButton7Click() {
  const double px = QRPreview->logicalDpiX() / 25.4;
  const double width = scroll_->viewport()->width() - 24 - scroll_->verticalScrollBar()->sizeHint().width();
  const double fit = width / (QRPreview->pageMm().width() * px);
  if (fit > 0.05) QRPreview->setZoom(fit);
}

// Pages count from 1 while the vector counts from 0. A page out of range is ignored, and the
// status bar is left to the caller.
void TFormRpPreview::goToPage(int page) {
  if (page < 1 || page > int(report_.pages.size())) return;
  currentPage_ = page;
  QRPreview->setPage(&report_.pages[size_t(page) - 1]);
}

void TFormRpPreview::SpeedButton5Click() {
  if (currentPage_ > 1) goToPage(currentPage_ - 1);
  RefreshStatus();
}

void TFormRpPreview::SpeedButton4Click() {
  if (currentPage_ < pageCount_) goToPage(currentPage_ + 1);
  RefreshStatus();
}

void TFormRpPreview::SpeedButton3Click() {
  goToPage(1);
  RefreshStatus();
}

void TFormRpPreview::SpeedButton6Click() {
  // In an empty report this asks for page 0, which goToPage ignores.
  goToPage(pageCount_);
  RefreshStatus();
}

// Prints the pages as shown on the printer chosen in the dialog, whatever the overprint box says,
// and leaves the window open.
void TFormRpPreview::btnPrintSetupClick() {
  QPrinter printer(QPrinter::HighResolution);
  QPrintDialog dialog(&printer, this);
  if (dialog.exec() != QDialog::Accepted) return;
  if (!PaintReport(printer, report_)) ShowErrorBox(QStringLiteral("打印失败!"));
}

// Text that is empty or not a number writes 0 to the target, tells the user and returns false.
bool TFormRpPreview::numberOrRefuse(double* number) const {
  bool ok = false;
  *number = numberText_.trimmed().toDouble(&ok);
  if (!ok) ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("发票打印失败,请稍候再试!"), BoxInfo);
  return ok;
}

// Passes the bill to the overprint routine. True means only that the routine was called; false
// means that it was not, and the window then stays open.
bool TFormRpPreview::overprint() {
  // The numeric field starts at 0 and is filled only for kinds that need it; the number and serial
  // always go along as text.
  PreviewBill bill{billKind_, numberText_, serialText_, 0, dbzFlag_, arg1_, arg2_};
  const QString& k = billKind_;
  const bool invoice = k == QLatin1String("1") || k == QLatin1String("6");
  // This test comes first so that a number text that cannot be read as a number does not stop such
  // an invoice.
  if (invoice && dbzFlag_ == QLatin1String("Y")) {
    // The single-disease invoice finds its bill by the two numbers.
  } else if (invoice || k == QLatin1String("2-1")) {
    if (!numberOrRefuse(&bill.number)) return false;
  } else if (k != QLatin1String("3") && k != QLatin1String("4") && k != QLatin1String("5")) {
    return false;  // no overprint for this kind
  }
  if (!overprint_) return false;
  overprint_(bill);
  return true;
}

void TFormRpPreview::BtnPrintClick() {
  // Without an overprint routine (a report, not a bill on its preprinted
  // paper) the box has nothing to print onto: the pages print as shown.
  if (!cdPrintPart->isChecked() || !overprint_) {
    const QString error = PrintOnCurrentPrinter(report_);
    // An empty text means success. After an error the window stays open, so the user can try
    // again.
    if (!error.isEmpty()) {
      ShowErrorBox(error);
      return;
    }
    close();
    return;
  }
  if (overprint()) close();
}

void TFormRpPreview::SpeedButton1Click() {
  const QString qr = QStringLiteral("Report File(*.QR)");
  const QString text = QStringLiteral("Text File(*.txt)");
  const QString csv = QStringLiteral("CSV File(*.csv)");
  const QString xlsx = QStringLiteral("Excel File(*.xlsx)");
  // Set by the file dialog alone; when chooser_ supplies the name it stays empty and the extension
  // decides the format.
  QString filter;
  QString name = chooser_ ? chooser_(true)
                          : QFileDialog::getSaveFileName(
                                this, QString(), QString(),
                                exportTable_ ? qr + ";;" + text + ";;" + csv + ";;" + xlsx : qr, &filter);
  if (name.isEmpty()) return;
  // All three table formats require exportTable_, which keeps the dereferences below valid;
  // without a table, even a name ending in ".txt" is saved as a report. When name and filter
  // disagree, Excel is tried first, then CSV, then text.
  const bool asText = exportTable_ && (name.endsWith(".txt", Qt::CaseInsensitive) || filter == text);
  const bool asCsv = exportTable_ && (name.endsWith(".csv", Qt::CaseInsensitive) || filter == csv);
  const bool asXlsx = exportTable_ && (name.endsWith(".xlsx", Qt::CaseInsensitive) || filter == xlsx);
  bool saved = false;
  if (asXlsx) {
    // Added only to a name without any suffix: "income" becomes "income.xlsx", while "income.old"
    // stays as typed.
    if (QFileInfo(name).suffix().isEmpty()) name += QStringLiteral(".xlsx");
    saved = SaveReportTable(*exportTable_, name, ReportFileKind::Xlsx);
  } else if (asText || asCsv) {
    if (QFileInfo(name).suffix().isEmpty()) name += asCsv ? QStringLiteral(".csv") : QStringLiteral(".txt");
    saved = SaveReportTable(*exportTable_, name, asCsv ? ReportFileKind::Csv : ReportFileKind::Text);
  } else {
    // The extension is added whatever the name ends with.
    saved = SavePreparedReport(report_, name + QStringLiteral(".QR"));
  }
  if (saved)
    ShowCaptionedBox(QStringLiteral("祝贺"), QStringLiteral("存盘成功!"), BoxInfo);
  else
    ShowCaptionedBox(QStringLiteral("错误"), QStringLiteral("存盘失败!请稍后重试!"), BoxError);
}

// A file that cannot be loaded leaves the present pages in place. A loaded one replaces the pages
// alone; the bill's kind, numbers and overprint routine remain those the window was opened with.
void TFormRpPreview::SpeedButton2Click() {
  const QString name = chooser_ ? chooser_(false)
                                : QFileDialog::getOpenFileName(this, QString(), QString(),
                                                               QStringLiteral("Report File(*.QR)"));
  if (name.isEmpty()) return;
  std::optional<PreparedReport> loaded = LoadPreparedReport(name);
  if (!loaded) {
    ShowCaptionedBox(QStringLiteral("错误"), QStringLiteral("文件不是本系统保存的报表或已损坏，无法打开!"), BoxError);
    return;
  }
  AttachPages(std::move(*loaded));
}

// Cancelling changes nothing. An accepted title is kept in report_, so later prints and report
// saves from this window carry it.
void TFormRpPreview::EditReportSettings() {
  ReportSettingsDialog dialog(report_, this);
  if (dialog.exec() == QDialog::Accepted) report_.title = dialog.Title();
}

void TFormRpPreview::btnCloseClick() { close(); }

// Returns a window that already owns its pages and deletes itself on closing, so the caller must
// neither delete it nor use the pointer after that.
TFormRpPreview* OpenBillPreview(const BillPreviewRequest& request, PreparedReport pages) {
  // Shared outside the window and overwritten by each preview opened; the window keeps a copy of
  // its own in SetBillKind.
  PreviewBillKind() = request.kind;
  auto* w = new TFormRpPreview;
  w->SetBillKind(request.kind);
  w->SetNumberText(request.numberText);
  w->SetSerialText(request.serialText);
  w->SetOverprintArg1(request.arg1);
  w->SetDBZFlag(request.dbzFlag);
  w->SetOverprintArg2(request.arg2);
  w->SetOverprintRoutine(request.routine);
  if (request.lockOverprintBox) w->LockOverprintBox();
  if (request.hideOverprintBox) {
    w->cdPrintPart->setChecked(false);
    w->cdPrintPart->setVisible(false);
  }
  // Follows the settings above because attaching refreshes the status from them; showing the
  // window then triggers the first fit.
  w->AttachPages(std::move(pages));
  w->showMaximized();
  return w;
}

}  // namespace his::printing
