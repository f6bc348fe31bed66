/*
 * Draws the rows of a grid as a chart on a canvas shaped like the printable area of the paper, and
 * prints or saves what that canvas shows. A caller names rows and fields with SetSource, then
 * calls AddSeries, which reads the rows at once. Paper, zoom and chart size form one chain: a new
 * orientation or printer setup goes through setPageFromLayout, which works out the page in pixels,
 * and then resizeChart, which applies the zoom. Printing and saving both take their picture from
 * ChartImage.
 */
#include "report_framework/chart_form.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPageSetupDialog>
#include <QPieSeries>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScatterSeries>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/messages/messages.h"
#include "printing/print_job.h"

namespace his::report_framework {

namespace {
constexpr int kEdge = 15;
}

// The controls get their starting values before their signals are connected, because the slots use
// the chart view and scroll area created further down. The scale's index 1 must therefore agree
// with the 50 that zoom_ starts with.
TFrmMZSF_Chart::TFrmMZSF_Chart(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FrmMZSF_Chart"));
  setWindowTitle(QStringLiteral("图表显示"));
  auto* outer = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  bar->addWidget(new QLabel(QStringLiteral("显示比例"), this));
  ComboBoxScale = new QComboBox(this);
  ComboBoxScale->setObjectName(QStringLiteral("ComboBoxScale"));
  ComboBoxScale->addItems({QStringLiteral("25%"), QStringLiteral("50%"), QStringLiteral("75%"), QStringLiteral("100%"),
                           QStringLiteral("窗口宽"), QStringLiteral("窗口高")});
  ComboBoxScale->setCurrentIndex(1);
  bar->addWidget(ComboBoxScale);
  auto* orient = new QGroupBox(QStringLiteral("纸张方向(&O)"), this);
  auto* ol = new QHBoxLayout(orient);
  rbPortrait = new QRadioButton(QStringLiteral("纵向"), orient);
  rbLandscape = new QRadioButton(QStringLiteral("横向"), orient);
  auto* group = new QButtonGroup(this);
  // The ids are the indexes rgPageOrientationClick takes. idClicked reports user clicks and not
  // setChecked, so code can match the buttons to a layout without turning the page again.
  group->addButton(rbPortrait, 0);
  group->addButton(rbLandscape, 1);
  ol->addWidget(rbPortrait);
  ol->addWidget(rbLandscape);
  bar->addWidget(orient);
  auto* margins = new QGroupBox(QStringLiteral("页边距(%)"), this);
  auto* ml = new QHBoxLayout(margins);
  for (QSpinBox** s : {&SpinEditLeft, &SpinEditTop, &SpinEditRight, &SpinEditBottom}) {
    *s = new QSpinBox(margins);
    (*s)->setRange(0, 45);
    (*s)->setValue(15);
    ml->addWidget(*s);
    connect(*s, &QSpinBox::valueChanged, this, [this] { MarginChanged(); });
  }
  bar->addWidget(margins);
  BitBtnPrinterSetup = new QPushButton(QStringLiteral("打印机设置"), this);
  BitBtnPrint = new QPushButton(QStringLiteral("打印(&P)"), this);
  SpeedButton1 = new QToolButton(this);
  SpeedButton1->setText(QStringLiteral("保存(*.bmp)"));
  BtnExit = new QPushButton(QStringLiteral("退出(&X)"), this);
  for (QWidget* w : std::initializer_list<QWidget*>{BitBtnPrinterSetup, BitBtnPrint, SpeedButton1, BtnExit}) bar->addWidget(w);
  outer->addLayout(bar);

  scroll = new QScrollArea(this);
  auto* canvas = new QWidget;
  canvas->setObjectName(QStringLiteral("canvas"));
  CurChart = new QChart;
  CurChart->setTitle(QString());
  CurChart->legend()->setAlignment(Qt::AlignRight);
  chartView = new QChartView(CurChart, canvas);
  chartView->setRenderHint(QPainter::Antialiasing);
  chartView->move(kEdge, kEdge);
  scroll->setWidget(canvas);
  outer->addWidget(scroll, 1);

  connect(ComboBoxScale, &QComboBox::currentIndexChanged, this, [this](int i) { ComboBoxScaleChange(i); });
  connect(group, &QButtonGroup::idClicked, this, [this](int id) { rgPageOrientationClick(id); });
  connect(BitBtnPrinterSetup, &QPushButton::clicked, this, [this] { BitBtnPrinterSetupClick(); });
  connect(BitBtnPrint, &QPushButton::clicked, this, [this] { BitBtnPrintClick(); });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
  connect(BtnExit, &QPushButton::clicked, this, &QDialog::accept);

  QPrinter printer;
  layout_ = printer.pageLayout();
  (layout_.orientation() == QPageLayout::Landscape ? rbLandscape : rbPortrait)->setChecked(true);
  // The order counts: margins are percentages of the chart's size, which setPageFromLayout sets.
  setPageFromLayout();
  MarginChanged();
  resize(900, 650);
}

// removeAllSeries also deletes the series, so they go while the chart and its view still exist.
TFrmMZSF_Chart::~TFrmMZSF_Chart() { CurChart->removeAllSeries(); }

void TFrmMZSF_Chart::setPageFromLayout() {
  // The printer's paper at the screen's resolution, whatever the printer's own.
  const QRectF mm = layout_.paintRect(QPageLayout::Millimeter);
  // A printable width of 190 mm at 96 dpi gives about 718 pixels. One resolution serves both
  // directions, so the page keeps the paper's proportions.
  const double dpi = logicalDpiX();
  page_ = QSizeF(mm.width() * dpi / 25.4, mm.height() * dpi / 25.4);
  resizeChart();
}

QSize TFrmMZSF_Chart::ChartSize() const { return chartView->size(); }

// Fractions of a pixel are cut off: a page 718 wide at 50 percent gives a view of 359 and a canvas
// of 389, border included.
void TFrmMZSF_Chart::resizeChart() {
  const QSize s(int(page_.width() * zoom_ / 100), int(page_.height() * zoom_ / 100));
  chartView->resize(s);
  scroll->widget()->resize(s + QSize(2 * kEdge, 2 * kEdge));
}

// Keeps the pointer and names unchecked; AddSeries looks the fields up on each call. The rows must
// live until the last AddSeries, and a new source affects just later series.
void TFrmMZSF_Chart::SetSource(const GridRowSet* rows, const QString& labelField, const QString& xField,
                               const QString& yField) {
  rows_ = rows;
  label_ = labelField;
  x_ = xField;
  y_ = yField;
}

// A missing field or a cell without a number counts as 0, and no rows give an empty series, so a
// wrong field name raises no error here.
bool TFrmMZSF_Chart::AddSeries(int kind, const QString& name, const QString& title) {
  const int lf = rows_ ? rows_->fieldIndex(label_) : -1;
  const int xf = rows_ ? rows_->fieldIndex(x_) : -1;
  const int yf = rows_ ? rows_->fieldIndex(y_) : -1;
  const int n = rows_ ? rows_->rowCount() : 0;
  auto label = [&](int r) { return lf >= 0 ? rows_->text(r, lf) : QString(); };
  auto xv = [&](int r) { return xf >= 0 ? rows_->number(r, xf).value_or(0) : 0.0; };
  auto yv = [&](int r) { return yf >= 0 ? rows_->number(r, yf).value_or(0) : 0.0; };
  QAbstractSeries* series = nullptr;
  switch (kind) {
    case 0: {
      auto* pie = new QPieSeries;
      // All slices must be in before the labels are written, since a percentage depends on the
      // sum: 30 and 10 give 75.0% and 25.0%.
      for (int r = 0; r < n; ++r) pie->append(label(r), yv(r));
      // The legend shows each point's label with its percentage.
      for (QPieSlice* s : pie->slices())
        s->setLabel(QStringLiteral("%1 %2%").arg(s->label()).arg(s->percentage() * 100, 0, 'f', 1));
      series = pie;
      break;
    }
    case 1:
    case 2: {
      QAbstractBarSeries* bars = kind == 1 ? static_cast<QAbstractBarSeries*>(new QBarSeries)
                                           : static_cast<QAbstractBarSeries*>(new QHorizontalBarSeries);
      auto* set = new QBarSet(title);
      // The category axis drops an empty caption and a repeated one, which
      // would move every later caption onto the bar before its own: each
      // row keeps a caption of its own.
      QStringList categories;
      for (int r = 0; r < n; ++r) {
        *set << yv(r);
        QString caption = label(r).trimmed();
        if (caption.isEmpty()) caption = QStringLiteral("(空)");
        const QString plain = caption;
        // Counts up until the caption is free: two rows named A become A and A (2), or A (3) if an
        // earlier row was already called A (2).
        for (int k = 2; categories.contains(caption); ++k) caption = QStringLiteral("%1 (%2)").arg(plain).arg(k);
        categories << caption;
      }
      bars->append(set);
      series = bars;
      // attachAxis needs a series that is already in the chart, so bars are added here and the
      // check after the switch passes over them.
      CurChart->addSeries(series);
      auto* axis = new QBarCategoryAxis;
      axis->append(categories);
      CurChart->addAxis(axis, kind == 1 ? Qt::AlignBottom : Qt::AlignLeft);
      series->attachAxis(axis);
      break;
    }
    case 3:
    case 4:
    case 6:
    case 7: {
      auto* line = kind == 6 ? static_cast<QXYSeries*>(new QScatterSeries) : static_cast<QXYSeries*>(new QLineSeries);
      for (int r = 0; r < n; ++r) line->append(xv(r), yv(r));
      if (kind == 4) line->setUseOpenGL(false);
      series = line;
      if (kind == 7) series = new QAreaSeries(static_cast<QLineSeries*>(line));
      break;
    }
    default:
      return false;
  }
  series->setName(title);
  series->setObjectName(name);
  if (!series->chart()) CurChart->addSeries(series);
  // createDefaultAxes works from the series already in the chart and replaces its axes, so it
  // comes after addSeries and is not run for bars, whose captions it would lose.
  if (kind != 0 && kind != 1 && kind != 2) CurChart->createDefaultAxes();
  records_.push_back({name, kind});
  return true;
}

// The fitting entries divide the scroll area, less 38 pixels, by the page: 878 wide and a page of
// 718 give 840 * 100 / 718, cut to 116. The limit of 1 prevents a division by zero. The zoom then
// stays until the next choice.
void TFrmMZSF_Chart::ComboBoxScaleChange(int index) {
  const int percents[] = {25, 50, 75, 100};
  if (index >= 0 && index < 4) zoom_ = percents[index];
  if (index == 4) zoom_ = int((scroll->width() - 38) * 100 / std::max(1.0, page_.width()));
  if (index == 5) zoom_ = int((scroll->height() - 38) * 100 / std::max(1.0, page_.height()));
  resizeChart();
}

void TFrmMZSF_Chart::rgPageOrientationClick(int index) {
  const auto wanted = index == 1 ? QPageLayout::Landscape : QPageLayout::Portrait;
  if (layout_.orientation() == wanted) return;
  layout_.setOrientation(wanted);
  setPageFromLayout();
}

// Turns percentages into pixels of the chart's present size: 15 percent of 359 gives 53.
void TFrmMZSF_Chart::MarginChanged() {
  const QSize s = ChartSize();
  CurChart->setMargins(QMargins(s.width() * SpinEditLeft->value() / 100, s.height() * SpinEditTop->value() / 100,
                                s.width() * SpinEditRight->value() / 100, s.height() * SpinEditBottom->value() / 100));
}

void TFrmMZSF_Chart::BitBtnPrinterSetupClick() {
  QPrinter printer;
  printer.setPageLayout(layout_);
  QPageSetupDialog d(&printer, this);
  if (d.exec() != QDialog::Accepted) return;
  layout_ = printer.pageLayout();
  (layout_.orientation() == QPageLayout::Landscape ? rbLandscape : rbPortrait)->setChecked(true);
  setPageFromLayout();
}

// Grabs the view as it is on screen, so the zoom decides how many pixels the print and the bitmap
// get.
QImage TFrmMZSF_Chart::ChartImage() const { return chartView->grab().toImage(); }

void TFrmMZSF_Chart::BitBtnPrintClick() {
  printing::PreparedReport r;
  r.title = windowTitle();
  printing::PreparedPage p;
  // The page is the full paper and the picture fills its printable part, both in millimetres. The
  // view has that part's proportions, so the chart is not visibly stretched.
  p.size = layout_.fullRect(QPageLayout::Millimeter).size();
  printing::PreparedItem pic;
  pic.kind = printing::PreparedKind::Picture;
  const QRectF paint = layout_.paintRect(QPageLayout::Millimeter);
  pic.rect = paint;
  pic.image = ChartImage();
  p.items.push_back(pic);
  r.pages.push_back(p);
  if (const QString error = printing::PrintOnCurrentPrinter(r); !error.isEmpty())
    ShowWarningBox(QStringLiteral("打印失败：") + error);
}

void TFrmMZSF_Chart::SpeedButton1Click() {
  const QString name = chooser_ ? chooser_()
                                : QFileDialog::getSaveFileName(this, QStringLiteral("保存"), QString(),
                                                               QStringLiteral("Bitmaps (*.bmp)"));
  if (name.isEmpty()) return;
  // A name without the ending gets it: chart becomes chart.bmp, while chart.BMP stays.
  const QString path = name.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive) ? name : name + QStringLiteral(".bmp");
  if (!ChartImage().save(path, "BMP")) ShowWarningBox(QStringLiteral("保存失败：") + path);
}

}  // namespace his::report_framework
