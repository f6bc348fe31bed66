#pragma once
// TFrmMZSF_Chart "图表显示": a report's rows drawn as a chart on a page-sized
// canvas (pie, vertical or horizontal bars, lines, points, areas), zoomed,
// turned, with margins in percent, printed on the current printer or saved
// as a bitmap ("保存(*.bmp)"). The page is the printer's paper at the
// screen's resolution; turning it turns this window's page only.
#include <QDialog>
#include <QPageLayout>
#include <functional>
#include <vector>

#include "core/widgets/grid_model.h"

class QChart;
class QChartView;
class QComboBox;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpinBox;
class QToolButton;

namespace his::report_framework {

struct CSeriesRecord {
  QString name;
  int kind = 0;
};

class TFrmMZSF_Chart : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmMZSF_Chart(QWidget* parent = nullptr);
  ~TFrmMZSF_Chart() override;

  // The caller's rows (not owned) and the fields of labels, X and Y values.
  void SetSource(const GridRowSet* rows, const QString& labelField, const QString& xField, const QString& yField);
  bool xDateTime = false, yDateTime = false;

  // Kinds: 0 pie, 1 vertical bars, 2 horizontal bars, 3 line, 4 fast line,
  // 6 points, 7 area; any other adds nothing and answers false.
  bool AddSeries(int kind, const QString& name, const QString& title);
  const std::vector<CSeriesRecord>& SeriesRecords() const { return records_; }

  int Zoom() const { return zoom_; }
  QSize ChartSize() const;
  QSizeF PageSizePx() const { return page_; }

  void ComboBoxScaleChange(int index);
  void rgPageOrientationClick(int index);  // 0 纵向, 1 横向
  void MarginChanged();
  void BitBtnPrinterSetupClick();
  void BitBtnPrintClick();
  void SpeedButton1Click();  // "保存(*.bmp)"
  // The save dialog (a test answers it); "" cancels.
  void SetFileChooser(std::function<QString()> chooser) { chooser_ = std::move(chooser); }
  QImage ChartImage() const;

  QChart* CurChart = nullptr;
  QChartView* chartView = nullptr;
  QScrollArea* scroll = nullptr;
  QComboBox* ComboBoxScale = nullptr;
  QRadioButton* rbPortrait = nullptr;
  QRadioButton* rbLandscape = nullptr;
  QSpinBox *SpinEditLeft = nullptr, *SpinEditTop = nullptr, *SpinEditRight = nullptr, *SpinEditBottom = nullptr;
  QPushButton* BitBtnPrinterSetup = nullptr;
  QPushButton* BitBtnPrint = nullptr;
  QToolButton* SpeedButton1 = nullptr;
  QPushButton* BtnExit = nullptr;

 private:
  void setPageFromLayout();
  void resizeChart();
  const GridRowSet* rows_ = nullptr;
  QString label_, x_, y_;
  std::vector<CSeriesRecord> records_;
  QPageLayout layout_;
  QSizeF page_;  // screen pixels
  int zoom_ = 50;
  std::function<QString()> chooser_;
};

}  // namespace his::report_framework
