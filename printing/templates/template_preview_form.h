#pragma once
// TFrm_Tpl_Preview "打印预览": owns a print template while it is drawn and
// shows the drawn pages: thumbnails, zoom, page navigation, printing of all
// pages, the current page or a page range ("指定打印页码范围"), printer
// set-up, running the template again in place, and export of the grid pages
// as an ".xlsx" workbook ("结果导出").
//
// The routine that opens the window hands it a build step (load, query,
// draw); "重新查询统计" runs the same step again into this window, so a print
// route re-reads its own rows and the menu route asks its parameters anew.
#include <QDialog>
#include <functional>
#include <memory>

#include "core/db/database.h"
#include "printing/templates/template_model.h"
#include "printing/templates/template_render.h"

class QAction;
class QComboBox;
class QLineEdit;
class QListWidget;
class QScrollArea;
class QToolButton;

namespace his::printing {

class PreviewPageView;

// Draws a template into the renderer; "" on success, otherwise why nothing
// was drawn. A cancelled parameter dialog answers with tpl.cancelled set.
using TemplateBuild = std::function<QString(TPrintTemplate& tpl, TemplateRenderer& renderer)>;

// What a typed page range asks for: the pages from..to (1-based, within the
// document); empty when nothing is to be printed.
struct PageRange {
  int from = 0, to = -1;
  bool empty() const { return to < from; }
};
// "" all pages; "n" page n; "a-b" pages a to b (a number that is none reads 1);
// kept within 1 and the page count.
PageRange ParsePageRange(const QString& text, int pageCount);

// Where printed pages go; by default the current printer. Tests catch them.
using TemplatePrintSink = std::function<QString(const PreparedReport&)>;
void SetTemplatePrintSink(TemplatePrintSink sink);
QString PrintTemplatePages(const PreparedReport& report);

class TFrm_Tpl_Preview : public QDialog {
  Q_OBJECT
 public:
  explicit TFrm_Tpl_Preview(Database& db, QWidget* parent = nullptr);
  ~TFrm_Tpl_Preview() override;

  TPrintTemplate& Template() { return *tpl_; }
  TemplateRenderer& Renderer() { return *renderer_; }
  // Runs the build step and keeps it for "重新查询统计"; "" when drawn.
  QString Build(TemplateBuild build);
  void SetExportVisible(bool on);
  bool ExportVisible() const;

  // The save dialog of "结果导出" (a test answers it); "" cancels.
  void SetFileChooser(std::function<QString()> chooser) { chooser_ = std::move(chooser); }

  int PageCount() const;
  int CurrentPage() const { return current_; }
  void GoToPage(int page);

  // Handlers.
  void actFirstExecute(int tag);  // 1 first, 2 prior, 3 next, 4 last, 5 the typed page
  void actPrintAllExecute(int tag);  // 1 current page, 2 all, 3 a range
  bool AskPrintRange(int* choice, QString* rangeText);  // choice 0 all, 1 current, 2 range, -1 none
  void cbbZoomComboBoxChange(int index);
  void TlBtnRefreshClick();
  void TlBtnExportClick();
  void actPrinterExecute();

  QLineEdit* EdtPage = nullptr;
  QComboBox* cbbZoomComboBox = nullptr;
  QListWidget* ThumbnailPreview1 = nullptr;
  QToolButton* TlBtnRefresh = nullptr;
  QToolButton* TlBtnExport = nullptr;
  QAction *actPrinter = nullptr, *actPrintAll = nullptr, *actPrint = nullptr, *actPrintNo = nullptr;
  QAction *actOrg = nullptr, *actPageWidth = nullptr, *actFullPage = nullptr;
  QAction *actFirst = nullptr, *actPrior = nullptr, *actNext = nullptr, *actLast = nullptr, *actClose = nullptr;

  // Pages printed by this window (tests read them); the last print's pages.
  int LastPrintedFrom() const { return lastFrom_; }
  int LastPrintedTo() const { return lastTo_; }
  int PrintCount() const { return printCount_; }

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void showPages();
  void applyZoom();
  void printRange(int from, int to);
  Database& db_;
  std::unique_ptr<TPrintTemplate> tpl_;
  std::unique_ptr<TemplateRenderer> renderer_;
  TemplateBuild build_;
  std::function<QString()> chooser_;
  QScrollArea* scroll_ = nullptr;
  PreviewPageView* PrintPreview = nullptr;
  int current_ = 0;
  int zoomMode_ = 5;  // the zoom list's entry
  bool printing_ = false;
  int lastFrom_ = 0, lastTo_ = -1, printCount_ = 0;
};

}  // namespace his::printing
