/*
 * Shows the drawn pages of a print template and lets the user move, zoom, print, export and run
 * the template again. Build runs the caller's step on a new template and renderer, decides whether
 * they replace the present pair, and calls showPages for the thumbnails. Navigation from buttons,
 * the page box and thumbnails ends in GoToPage, which keeps current_, the view, the box and the
 * selected thumbnail in step. Page numbers are 1-based, with 0 for no page, while report.pages
 * counts from 0. Printing copies the wanted pages into a separate report and passes it to a sink
 * shared by the whole process.
 */
#include "printing/templates/template_preview_form.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/messages/messages.h"
#include "printing/page_view.h"
#include "printing/print_job.h"
#include "printing/workbook_xlsx.h"

namespace his::printing {

namespace {

// Created on first use and shared by all preview windows. While it is empty, pages go to the
// current printer.
TemplatePrintSink& sink() {
  static TemplatePrintSink s;
  return s;
}

// The two arrays run in parallel, and the index is what zoomMode_ stores: entry 5 is 100%. A
// change to one needs the same change in the other and in the indexes passed by the zoom actions.
const char* const kZoomItems[] = {"整页", "适合宽度", "适合高度", "200%", "150%", "100%", "75%",
                                  "50%",  "40%",     "30%",     "25%",  "20%",  "15%",  "10%"};
// The first three are 0 because their zoom depends on the window and is worked out in applyZoom.
const int kZoomPercent[] = {0, 0, 0, 200, 150, 100, 75, 50, 40, 30, 25, 20, 15, 10};

// The whole text has to be a number; otherwise the answer is 1, so "12x" and an empty text both
// give 1.
int leadingNumber(const QString& text) {
  bool ok = false;
  const int n = text.trimmed().toInt(&ok);
  return ok ? n : 1;
}

}  // namespace

void SetTemplatePrintSink(TemplatePrintSink s) { sink() = std::move(s); }

QString PrintTemplatePages(const PreparedReport& report) {
  return sink() ? sink()(report) : PrintOnCurrentPrinter(report);
}

// For a document of 10 pages, "5-12" becomes 5 to 10, "20" becomes page 10, and "-3" becomes 1 to
// 3. "8-3" stays reversed, which counts as empty, and so does "7-", whose missing end reads as 1.
PageRange ParsePageRange(const QString& text, int pageCount) {
  PageRange r;
  const QString t = text.trimmed();
  if (t.isEmpty()) {
    r.from = 1;
    r.to = pageCount;
  } else if (!t.contains(QLatin1Char('-'))) {
    r.from = r.to = leadingNumber(t);
  } else {
    const int dash = t.indexOf(QLatin1Char('-'));
    r.from = leadingNumber(t.left(dash));
    r.to = leadingNumber(t.mid(dash + 1));
  }
  // Has to come before the clamps, since std::clamp is undefined when its upper bound lies below
  // the lower one. The default range returned is empty.
  if (pageCount < 1) return {};
  r.from = std::clamp(r.from, 1, pageCount);
  r.to = std::clamp(r.to, 1, pageCount);
  return r;
}

TFrm_Tpl_Preview::TFrm_Tpl_Preview(Database& db, QWidget* parent) : QDialog(parent), db_(db) {
  setObjectName(QStringLiteral("Frm_Tpl_Preview"));
  setWindowTitle(QStringLiteral("打印预览"));
  setWindowFlag(Qt::WindowMaximizeButtonHint);
  // An empty template and renderer exist from the start, so Template(), Renderer() and the export
  // flag can be used before the first Build.
  tpl_ = std::make_unique<TPrintTemplate>(db_);
  renderer_ = std::make_unique<TemplateRenderer>(*tpl_);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* menu = new QMenuBar(this);
  outer->setMenuBar(menu);
  auto* bar = new QToolBar(this);
  outer->addWidget(bar);

  // Creates an action, stores it in the given member and returns it so that a shortcut can be
  // chained on. The connection captures run by value because it outlives this call.
  auto action = [&](QAction** slot, const char* name, const QString& text, std::function<void()> run) {
    *slot = new QAction(text, this);
    (*slot)->setObjectName(QLatin1String(name));
    connect(*slot, &QAction::triggered, this, [run] { run(); });
    return *slot;
  };
  action(&actPrinter, "actPrinter", QStringLiteral("打印机"), [this] { actPrinterExecute(); });
  action(&actPrintAll, "actPrintAll", QStringLiteral("打印所有"), [this] { actPrintAllExecute(2); })
      ->setShortcut(QKeySequence(Qt::Key_P));
  action(&actPrint, "actPrint", QStringLiteral("打印当前页"), [this] { actPrintAllExecute(1); });
  action(&actPrintNo, "actPrintNo", QStringLiteral("打印指定页"), [this] { actPrintAllExecute(3); })
      ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  action(&actOrg, "actOrg", QStringLiteral("缩放至100%"), [this] { cbbZoomComboBoxChange(5); });
  action(&actPageWidth, "actPageWidth", QStringLiteral("缩放至页宽"), [this] { cbbZoomComboBoxChange(1); });
  action(&actFullPage, "actFullPage", QStringLiteral("整页"), [this] { cbbZoomComboBoxChange(0); });
  action(&actFirst, "actFirst", QStringLiteral("第一笔"), [this] { actFirstExecute(1); });
  action(&actPrior, "actPrior", QStringLiteral("上一笔"), [this] { actFirstExecute(2); });
  action(&actNext, "actNext", QStringLiteral("下一笔"), [this] { actFirstExecute(3); });
  action(&actLast, "actLast", QStringLiteral("末一笔"), [this] { actFirstExecute(4); });
  action(&actClose, "actClose", QStringLiteral("关  闭"), [this] { reject(); });

  QMenu* file = menu->addMenu(QStringLiteral("文件(&F)"));
  file->addActions({actPrinter, actPrintAll, actPrint, actPrintNo});
  file->addSeparator();
  file->addAction(actClose);
  menu->addMenu(QStringLiteral("缩放(&Z)"))->addActions({actOrg, actPageWidth, actFullPage});
  menu->addMenu(QStringLiteral("移动(&G)"))->addActions({actFirst, actPrior, actNext, actLast});

  TlBtnRefresh = new QToolButton(this);
  TlBtnRefresh->setObjectName(QStringLiteral("TlBtnRefresh"));
  TlBtnRefresh->setText(QStringLiteral("重新查询统计"));
  connect(TlBtnRefresh, &QToolButton::clicked, this, [this] { TlBtnRefreshClick(); });
  TlBtnExport = new QToolButton(this);
  TlBtnExport->setObjectName(QStringLiteral("TlBtnExport"));
  TlBtnExport->setText(QStringLiteral("结果导出"));
  connect(TlBtnExport, &QToolButton::clicked, this, [this] { TlBtnExportClick(); });
  bar->addWidget(TlBtnRefresh);
  bar->addWidget(TlBtnExport);
  bar->addAction(actPrinter);
  bar->addAction(actPrintAll);
  bar->addSeparator();
  bar->addActions({actOrg, actPageWidth, actFullPage});
  cbbZoomComboBox = new QComboBox(this);
  cbbZoomComboBox->setObjectName(QStringLiteral("cbbZoomComboBox"));
  for (const char* z : kZoomItems) cbbZoomComboBox->addItem(QString::fromUtf8(z));
  cbbZoomComboBox->setEnabled(false);  // it only shows the zoom
  bar->addWidget(cbbZoomComboBox);
  bar->addSeparator();
  bar->addActions({actFirst, actPrior});
  EdtPage = new QLineEdit(this);
  EdtPage->setObjectName(QStringLiteral("EdtPage"));
  EdtPage->setFixedWidth(50);
  // editingFinished comes on Enter and also when the box loses focus, so leaving the box goes to
  // the typed page as well.
  connect(EdtPage, &QLineEdit::editingFinished, this, [this] { actFirstExecute(5); });
  bar->addWidget(EdtPage);
  bar->addActions({actNext, actLast});
  bar->addSeparator();
  bar->addAction(actClose);

  auto* split = new QSplitter(this);
  ThumbnailPreview1 = new QListWidget(split);
  ThumbnailPreview1->setObjectName(QStringLiteral("ThumbnailPreview1"));
  ThumbnailPreview1->setViewMode(QListView::IconMode);
  ThumbnailPreview1->setFlow(QListView::TopToBottom);
  ThumbnailPreview1->setIconSize(QSize(90, 127));
  ThumbnailPreview1->setMinimumWidth(110);
  // GoToPage selects the thumbnail itself, which raises this signal again; comparing with current_
  // ends that loop. Row -1, meaning no selection, is ignored.
  connect(ThumbnailPreview1, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row >= 0 && row + 1 != current_) GoToPage(row + 1);
  });
  scroll_ = new QScrollArea(split);
  scroll_->setAlignment(Qt::AlignCenter);
  scroll_->setBackgroundRole(QPalette::Dark);
  PrintPreview = new PreviewPageView(scroll_);
  scroll_->setWidget(PrintPreview);
  split->setStretchFactor(1, 1);
  outer->addWidget(split, 1);
  // Must agree with the initial value of zoomMode_, since setting the index here does not apply a
  // zoom.
  cbbZoomComboBox->setCurrentIndex(5);
  resize(1000, 720);
}

TFrm_Tpl_Preview::~TFrm_Tpl_Preview() = default;

// Draws into new objects, so the pages on show are untouched while the step runs. The step is
// taken by value and stored before it runs, so a refresh can repeat it even after it reported an
// error.
QString TFrm_Tpl_Preview::Build(TemplateBuild build) {
  build_ = build;
  auto tpl = std::make_unique<TPrintTemplate>(db_);
  auto renderer = std::make_unique<TemplateRenderer>(*tpl);
  setWindowTitle(QStringLiteral("打印预览 - 创建打印页..."));
  actPrint->setEnabled(false);
  actPrinter->setEnabled(false);
  const QString error = build(*tpl, *renderer);
  setWindowTitle(QStringLiteral("打印预览"));
  actPrinter->setEnabled(true);
  // A failed run does not replace pages that are already there. If there were none, the new pair
  // is taken over in spite of the error and the window shows no old result.
  const bool keepOld = !error.isEmpty() && renderer_ && renderer_->pageCount() > 0;
  if (!keepOld) {
    // The renderer is replaced before the template: the old renderer was built over the old
    // template and so goes first, while that template still exists.
    renderer_ = std::move(renderer);
    tpl_ = std::move(tpl);
  }
  TlBtnExport->setVisible(renderer_->exportSheet);
  // Must follow the swap, because the view was given a pointer into the previous report. It also
  // sets actPrint again, according to whether there are pages.
  showPages();
  return error;
}

// The flag is kept in the renderer, so it lasts until a Build installs a new one, which brings its
// own flag.
void TFrm_Tpl_Preview::SetExportVisible(bool on) {
  renderer_->exportSheet = on;
  TlBtnExport->setVisible(on);
}
bool TFrm_Tpl_Preview::ExportVisible() const { return renderer_->exportSheet; }

int TFrm_Tpl_Preview::PageCount() const { return renderer_ ? renderer_->pageCount() : 0; }

void TFrm_Tpl_Preview::showPages() {
  ThumbnailPreview1->clear();
  const PreparedReport& r = renderer_->report;
  for (size_t i = 0; i < r.pages.size(); ++i) {
    const PreparedPage& page = r.pages[i];
    // Thumbnails are 90 pixels wide and keep the page's proportions: 210 by 297 gives a height of
    // 127, which fits the icon size. The lower bound of 1.0 prevents a division by zero for a page
    // without width.
    QImage img(QSize(90, int(90 * page.size.height() / std::max(1.0, page.size.width()))), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    PaintPage(p, page, 90.0 / std::max(1.0, page.size.width()));
    p.end();
    ThumbnailPreview1->addItem(new QListWidgetItem(QIcon(QPixmap::fromImage(img)), QString::number(i + 1)));
  }
  actPrint->setEnabled(!r.pages.empty());
  current_ = 0;
  GoToPage(1);
}

// Accepts any number and clamps it, so stepping back from page 1 or on from the last page stays
// there. With no pages it empties the view and the page box.
void TFrm_Tpl_Preview::GoToPage(int page) {
  const int count = PageCount();
  if (count == 0) {
    current_ = 0;
    PrintPreview->setPage(nullptr);
    EdtPage->setText(QString());
    return;
  }
  current_ = std::clamp(page, 1, count);
  PrintPreview->setPage(&renderer_->report.pages[size_t(current_ - 1)]);
  // Comes after setPage because the fitted zooms depend on the size of the page now shown.
  applyZoom();
  EdtPage->setText(QString::number(current_));
  // current_ is already set here, so the signal raised by the selection finds its page current and
  // does nothing.
  if (ThumbnailPreview1->currentRow() != current_ - 1) ThumbnailPreview1->setCurrentRow(current_ - 1);
}

void TFrm_Tpl_Preview::actFirstExecute(int tag) {
  switch (tag) {
    case 1: GoToPage(1); break;
    case 2: GoToPage(current_ - 1); break;
    case 3: GoToPage(current_ + 1); break;
    case 4: GoToPage(PageCount()); break;
    case 5: {
      bool ok = false;
      const int n = EdtPage->text().trimmed().toInt(&ok);
      // Text that is no number, or a number below 1, goes to page 1; one that is too high is
      // clamped by GoToPage, so 99 in a document of 12 pages opens page 12.
      GoToPage(ok && n >= 1 ? n : 1);
      break;
    }
    default: break;
  }
}

void TFrm_Tpl_Preview::cbbZoomComboBoxChange(int index) {
  zoomMode_ = index;
  cbbZoomComboBox->setCurrentIndex(index);
  applyZoom();
  scroll_->setFocus();
}

// Works out the scale at which the page fits the visible area, 1.0 being true size at the screen's
// logical resolution. At 96 dpi a page 210 mm wide takes about 794 pixels; a viewport of 824, less
// the 24 kept as margin, gives a width fit of about 1.008. The whole-page mode takes the smaller
// of the two fits.
void TFrm_Tpl_Preview::applyZoom() {
  const QSizeF mm = PrintPreview->pageMm();
  const double pxPerMm100 = logicalDpiX() / 25.4;
  const QSize area = scroll_->viewport()->size() - QSize(24, 24);
  const double fitW = area.width() / (mm.width() * pxPerMm100);
  const double fitH = area.height() / (mm.height() * pxPerMm100);
  double zoom = 1.0;
  if (zoomMode_ == 0)
    zoom = std::min(fitW, fitH);
  else if (zoomMode_ == 1)
    zoom = fitW;
  else if (zoomMode_ == 2)
    zoom = fitH;
  else if (zoomMode_ >= 3 && zoomMode_ < int(std::size(kZoomPercent)))
    zoom = kZoomPercent[zoomMode_] / 100.0;
  // The floor keeps the zoom positive when the viewport is smaller than the margin and the fit
  // would come out at zero or below.
  PrintPreview->setZoom(std::max(0.05, zoom));
}

void TFrm_Tpl_Preview::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  // Modes 0 to 2 depend on the viewport's size; the fixed percentages do not change with it.
  if (zoomMode_ <= 2) applyZoom();
}

// Prints from..to inclusive; callers keep both within the document. The first check also covers a
// window without pages, where "all" arrives as 1 to 0 and "current page" as 0 to 0.
void TFrm_Tpl_Preview::printRange(int from, int to) {
  if (to < from || PageCount() == 0) return;
  PreparedReport part;
  part.title = renderer_->report.title;
  // Pages 3 to 5 copy the entries 2, 3 and 4, so the sink receives just those and the full report
  // stays as it was.
  for (int p = from; p <= to; ++p) part.pages.push_back(renderer_->report.pages[size_t(p - 1)]);
  // Makes actPrintAllExecute return at once if another print is asked for while the sink is still
  // at work.
  printing_ = true;
  setWindowTitle(QStringLiteral("打印预览 - 创建打印页..."));
  setCursor(Qt::WaitCursor);
  const QString error = PrintTemplatePages(part);
  unsetCursor();
  setWindowTitle(QStringLiteral("打印预览"));
  printing_ = false;
  // Recorded whatever the sink answered, so a failed print also counts and sets the last range.
  lastFrom_ = from;
  lastTo_ = to;
  ++printCount_;
  if (!error.isEmpty()) ShowWarningBox(QStringLiteral("打印失败：") + error);
}

// Tags other than 1 and 2 open the range dialog. If it is confirmed with no choice made, choice is
// -1 and nothing is printed.
void TFrm_Tpl_Preview::actPrintAllExecute(int tag) {
  if (printing_) return;
  if (tag == 1) return printRange(current_, current_);
  if (tag == 2) return printRange(1, PageCount());
  int choice = -1;
  QString range;
  if (!AskPrintRange(&choice, &range)) return;
  if (choice == 0) return printRange(1, PageCount());
  if (choice == 1) return printRange(current_, current_);
  if (choice == 2) {
    const PageRange r = ParsePageRange(range, PageCount());
    if (!r.empty()) printRange(r.from, r.to);
  }
}

// Returns false on cancel and then leaves both outputs unwritten. The typed text is handed back
// whichever button is checked; the caller uses it for choice 2.
bool TFrm_Tpl_Preview::AskPrintRange(int* choice, QString* rangeText) {
  QDialog d(this);
  d.setObjectName(QStringLiteral("pnlPrintPageDialog"));
  d.setWindowTitle(QStringLiteral("指定打印页码范围"));
  auto* v = new QVBoxLayout(&d);
  auto* box = new QGroupBox(QStringLiteral("页码范围"), &d);
  box->setObjectName(QStringLiteral("pnlPrintPage"));
  auto* g = new QVBoxLayout(box);
  auto* all = new QRadioButton(QStringLiteral("全部(&A)"), box);
  auto* cur = new QRadioButton(QStringLiteral("当前页(&E)"), box);
  auto* range = new QRadioButton(QStringLiteral("页码范围(&G):"), box);
  all->setObjectName(QStringLiteral("rbAll"));
  cur->setObjectName(QStringLiteral("rbCurrent"));
  range->setObjectName(QStringLiteral("rbRange"));
  auto* group = new QButtonGroup(&d);
  // These ids are the choice values that actPrintAllExecute compares. No button is preselected,
  // and checkedId() gives -1 until one is.
  group->addButton(all, 0);
  group->addButton(cur, 1);
  group->addButton(range, 2);
  auto* edit = new QLineEdit(box);
  edit->setObjectName(QStringLiteral("edtPageRange"));
  // Limits typing to digits and dashes but not to a valid range; forms such as "7-" or an empty
  // text are settled by ParsePageRange.
  edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9-]*")), edit));
  auto* row = new QHBoxLayout;
  row->addWidget(range);
  row->addWidget(edit);
  g->addWidget(all);
  g->addWidget(cur);
  g->addLayout(row);
  g->addWidget(new QLabel(QStringLiteral("请键入页码或用\"-\"分隔的页码范围 \n例如：1或5-12"), box));
  v->addWidget(box);
  auto* buttons = new QDialogButtonBox(&d);
  QPushButton* ok = buttons->addButton(QStringLiteral("打印(&P)"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("btnPrint"));
  buttons->addButton(QStringLiteral("取消(&C)"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("btnCancel"));
  connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
  v->addWidget(buttons);
  d.setFixedSize(d.sizeHint());
  if (d.exec() != QDialog::Accepted) return false;
  *choice = group->checkedId();
  *rangeText = edit->text();
  return true;
}

// Does nothing until a Build has supplied a step. Exceptions from the step pass through Build and
// are turned into message boxes here, since Qt does not support an exception leaving a slot.
void TFrm_Tpl_Preview::TlBtnRefreshClick() {
  if (!build_) return;
  try {
    const QString error = Build(build_);
    if (!error.isEmpty() && !tpl_->cancelled) ShowWarningBox(error);
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("报表"), QStringLiteral("重新查询统计失败!"), e.text());
  } catch (const std::exception& e) {
    ShowWarningBox(QString::fromUtf8(e.what()));
  }
}

// Exports the renderer's whole sheet, whichever page is showing. A chooser that has been set
// replaces the save dialog, and an empty name from either one ends the export.
void TFrm_Tpl_Preview::TlBtnExportClick() {
  const QString name = chooser_ ? chooser_()
                                : QFileDialog::getSaveFileName(this, QStringLiteral("结果导出"), QString(),
                                                               QStringLiteral("Excel 工作簿 (*.xlsx)"));
  if (name.isEmpty()) return;
  QString path = name;
  // The ending is compared without regard to case: "a.XLSX" is kept, while "a.xls" becomes
  // "a.xls.xlsx".
  if (!path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive)) path += QStringLiteral(".xlsx");
  QString error;
  if (!SaveWorkbookXlsx(renderer_->sheet, path, &error))
    ShowWarningBox(QStringLiteral("结果导出失败：") + error);
}

void TFrm_Tpl_Preview::actPrinterExecute() {
  QPrinter printer(QPrinter::HighResolution);
  QPrintDialog dialog(&printer, this);
  dialog.exec();
}

}  // namespace his::printing
