#pragma once
// The generic list report: a report window's grid printed as a banded report.
// The form holds the labels its callers fill or blank (title, period line,
// operator, checker, totals, notice, page count); a builder lays out one
// bordered heading cell and one detail cell per visible grid column, spread
// over the band width when ZY_PRINTSCALE is "Y" (else at the grid's own
// widths), never narrower than its heading and texts print; a list wider than
// portrait paper turns it to landscape, and one wider than that prints its
// columns over several column pages, each with every row. Prepare turns the
// rows the grid shows into pages.
//
// The page header (title band) and the column headings are on every page; the
// summary band follows the last row. The preview of these reports also saves
// them as text or CSV files (report_export.h) holding the rows printed.
//
// TfrmZYSF_ZYKSSRFCBB_Print is the department-income layout: the same report
// with its own title ("住院科室收入表", 12 pt) and one footer line in place of
// the signatures; PrintGridOnKSSRLayout fills and previews it in one call.
#include <QDate>
#include <QFont>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "printing/prepared_report.h"
#include "printing/report_export.h"

class QTableView;

namespace his::printing {

class TFormRpPreview;

// One column as the builders lay it out, in millimetres from the band's left.
struct GridReportColumn {
  int gridColumn = -1;
  QString title;
  double left = 0;
  double width = 0;
  bool rightAligned = false;  // a number column
  QString sum;                // the sums row's text (the sums builder only)
  int part = 0;               // the column page it prints on (a list wider than the paper)
};

class TfrmMZSF_PreviewSFRBB {
 public:
  TfrmMZSF_PreviewSFRBB();

  QString Caption = QStringLiteral("报表");

  // QuickRep1: custom paper in millimetres as it lies, margins 10 mm.
  QSizeF paper{210.08, 270};
  double fontSize = 9;  // the report's font (the extended grids' heading and detail text)

  // The operator's paper: width and length (millimetres, as text) and
  // "0" portrait, anything else landscape. A setting that is no number keeps
  // the form's default.
  void SetPaper(const QString& width, const QString& height, const QString& orientation);

  // TitleBand1
  QString QRLabel1 = QStringLiteral("医院收入日统计表");  // the title
  QString lblYY;                                          // the period line
  QString QRLabel8 = QStringLiteral("单位：元");
  QString qrlbZGYS;                                       // total pages, set after a first preparation
  // SummaryBand1
  QString qrlbHJ;
  QString QRLabel9 = QStringLiteral("制表人:");
  QString lblSFY;
  QString QRLabel10 = QStringLiteral("复核员签名:");
  QString lblFHY;
  QString qrlbHJJE00_L = QStringLiteral("合计金额:");
  QString qrlbHJJE00_V;
  QString QRLabel7;

  // Sets one of the labels above by its name; an unknown name is a fault of
  // the caller and throws std::invalid_argument.
  void SetLabel(const QString& name, const QString& text);

  // What the builders filled; empty until one ran.
  const QTableView* grid = nullptr;
  std::vector<GridReportColumn> columns;
  bool plainGridFont = false;  // the plain grid's own font ("TrueType" 10)
  bool sumsRow = false;

  // The pages of the report as it stands, with "打印时间:" of today.
  PreparedReport Prepare() const;
  // The same report as the rows of a file: title and period, headings, the
  // rows and sums printed, the summary's texts.
  ReportTable ExportTable() const;
  // The generic print's last steps: prepare once, write the page count into
  // qrlbZGYS, and preview.
  TFormRpPreview* PrepareAndPreview();

 protected:
  double titleSize_ = 11;
  // The summary band holds one footer line (the department-income layout).
  bool footerLineOnly_ = false;
  QString footerLine_;
  // A boxed row of totals at the top of the summary band: its caption, then
  // one box a label (name, text) across the band.
  QString boxedCaption_;
  std::vector<std::pair<const char*, const QString*>> boxedRow_;
  QDate printDate() const;
};

class TfrmZYSF_ZYKSSRFCBB_Print : public TfrmMZSF_PreviewSFRBB {
 public:
  TfrmZYSF_ZYKSSRFCBB_Print();
  // The layout's own names for its title and its footer line.
  QString& QrbTitle = QRLabel1;
  QString& QrlFooter = footerLine_;
};

// The absconded patients' layout ("报表"): the generic form with a boxed
// total row "合计" | count | charges | deposits | arrears | to refund above
// the signatures.
class TfrmMZSF_PreviewSZCYBR : public TfrmMZSF_PreviewSFRBB {
 public:
  TfrmMZSF_PreviewSZCYBR();
  TfrmMZSF_PreviewSZCYBR(const TfrmMZSF_PreviewSZCYBR&) = delete;
  TfrmMZSF_PreviewSZCYBR& operator=(const TfrmMZSF_PreviewSZCYBR&) = delete;
  QString qrlbSL, qrlbHJJE, qrlbJFJE, qrlbQFJE, qrlbYTJE;
};

// Builders: nothing is laid out unless the grid has columns and a model.
void BuildQuickRepFromGrid(const QTableView* grid, TfrmMZSF_PreviewSFRBB& form, const QString& title);
void BuildQuickRepFromGridEh(const QTableView* grid, TfrmMZSF_PreviewSFRBB& form, const QString& title);
// `footers` holds the footer text of each grid column by its index (the
// grid's sums and counts as the grid shows them); a column without one
// prints an empty sum cell.
void BuildQuickRepFromGridEhWithSums(const QTableView* grid, TfrmMZSF_PreviewSFRBB& form, const QString& title,
                                     const QStringList& footers);

// The generic print of a caller's list in one call: paper from the session's
// settings, the labels set and the columns laid out by `fillAndBuild`, prepared, counted
// and previewed. A failure shows "系统出现故障!请稍后重试!" and gives nullptr.
TFormRpPreview* PrintGridReport(const std::function<void(TfrmMZSF_PreviewSFRBB&)>& fillAndBuild);
// The same on a layout of the caller's (one built like the generic form).
TFormRpPreview* PrintGridReportOn(TfrmMZSF_PreviewSFRBB& form,
                                  const std::function<void(TfrmMZSF_PreviewSFRBB&)>& fillAndBuild);

// The department-income print: the grid on TfrmZYSF_ZYKSSRFCBB_Print with the
// title, the period line and the footer line, on the session's paper,
// prepared, counted and previewed; a failure shows "系统出现故障!请稍后重试!"
// and gives nullptr.
TFormRpPreview* PrintGridOnKSSRLayout(const QTableView* grid, const QString& title, const QString& period,
                                      const QString& footer);

}  // namespace his::printing
