/*
 * Holds a cross table as a workbook and prints, previews or saves it. FillCrossTable has to come
 * first, because those three actions read the book_ it builds, and a new fill replaces the old
 * one. Printing and previewing lay the book out afresh through pages(), with the page_ that
 * SetupClick may have changed, while saving writes the book without using the page layout.
 */
#include "report_framework/decision_print_form.h"

#include <QDate>
#include <QFileDialog>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/messages/messages.h"
#include "core/session/session_state.h"
#include "printing/print_job.h"
#include "printing/rp_preview_form.h"
#include "printing/workbook_xlsx.h"

namespace his::report_framework {

using namespace printing;

TfrmZYSF_DecisionPrint::TfrmZYSF_DecisionPrint(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("frmZYSF_DecisionPrint"));
  setWindowTitle(QStringLiteral("立方体报表打印"));
  // The form is deleted when closed, so it must be created with new, and no pointer to it may be
  // used afterwards.
  setAttribute(Qt::WA_DeleteOnClose);
  page_ = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
  auto* outer = new QVBoxLayout(this);
  auto* bar = new QToolBar(this);
  auto button = [&](QToolButton** slot, const char* name, const QString& text, void (TfrmZYSF_DecisionPrint::*run)()) {
    *slot = new QToolButton(this);
    (*slot)->setObjectName(QLatin1String(name));
    (*slot)->setText(text);
    // run is captured by value because the connection outlives this helper's call.
    connect(*slot, &QToolButton::clicked, this, [this, run] { (this->*run)(); });
    bar->addWidget(*slot);
  };
  button(&btnPrint, "btnPrint", QStringLiteral("打印(&P)"), &TfrmZYSF_DecisionPrint::PrintClick);
  button(&btnSave, "btnSave", QStringLiteral("另存(A)"), &TfrmZYSF_DecisionPrint::SaveClick);
  button(&btnPreview, "btnPreview", QStringLiteral("预览(&V)"), &TfrmZYSF_DecisionPrint::PreviewClick);
  button(&btnSetup, "btnSetup", QStringLiteral("设置(&S)"), &TfrmZYSF_DecisionPrint::SetupClick);
  btnExit = new QToolButton(this);
  btnExit->setObjectName(QStringLiteral("btnExit"));
  btnExit->setText(QStringLiteral("退出(&X)"));
  connect(btnExit, &QToolButton::clicked, this, &QWidget::close);
  bar->addWidget(btnExit);
  outer->addWidget(bar);
}

void TfrmZYSF_DecisionPrint::FillCrossTable(const QString& title, const QString& periodLine,
                                            const std::vector<QStringList>& cells, bool wholeLine) {
  GridData data;
  GridSnapshot grid;
  grid.kind = GridKind::CrossTab;
  grid.crossCells = cells;
  // The first row alone sets the width, and one column is added to it: rows of 4 cells give 5
  // columns, an empty table gives 1.
  const int cols = cells.empty() ? 0 : int(cells.front().size());
  for (int c = 0; c < cols + 1; ++c) grid.columns.push_back(GridColumn{});
  data.grid = grid;
  data.title = title;
  // The print date comes from this computer's clock, not from the database server.
  data.subtitle = wholeLine ? periodLine
                            : periodLine + QStringLiteral("    打印日期:") +
                                  QDate::currentDate().toString(QStringLiteral("yyyy.MM.dd")) + QStringLiteral("    制表人:") +
                                  Session().OperatorName;
  // Starting from an empty workbook keeps rows of an earlier, larger table out of this one.
  book_ = Workbook();
  BuildWorkbook(data, &book_, QString());
}

PreparedReport TfrmZYSF_DecisionPrint::pages() const {
  // Passes the full sheet size in millimetres; the margins held in page_ are not subtracted. The
  // layout is computed on each call, so a changed page setup takes effect at the next print or
  // preview.
  const QRectF r = page_.fullRect(QPageLayout::Millimeter);
  PreparedReport p = LayOutWorkbook(book_, r.size());
  p.title = windowTitle();
  return p;
}

void TfrmZYSF_DecisionPrint::PrintClick() {
  // An empty string means the print succeeded.
  if (const QString error = PrintOnCurrentPrinter(pages()); !error.isEmpty())
    ShowWarningBox(QStringLiteral("打印失败：") + error);
}

void TfrmZYSF_DecisionPrint::PreviewClick() {
  BillPreviewRequest r;
  r.kind = QStringLiteral("9");
  r.lockOverprintBox = true;
  OpenBillPreview(r, pages());
}

void TfrmZYSF_DecisionPrint::SaveClick() {
  const QString name = chooser_ ? chooser_()
                                : QFileDialog::getSaveFileName(this, QStringLiteral("另存"), QString(),
                                                               QStringLiteral("Excel 工作簿 (*.xlsx);;工作簿 (*.VTS)"));
  if (name.isEmpty()) return;
  QString error;
  // The ending of the name decides the format, whatever filter was picked in the dialog: "a.VTS"
  // is saved by the workbook itself, "a" becomes "a.xlsx" and "a.xls" becomes "a.xls.xlsx".
  const bool ok = name.endsWith(QLatin1String(".vts"), Qt::CaseInsensitive)
                      ? book_.save(name)
                      : SaveWorkbookXlsx(book_, name.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive)
                                                    ? name
                                                    : name + QStringLiteral(".xlsx"),
                                         &error);
  // Only the xlsx branch can fill error; otherwise the file name is shown in its place.
  if (!ok) ShowWarningBox(QStringLiteral("保存失败：") + (error.isEmpty() ? name : error));
}

void TfrmZYSF_DecisionPrint::SetupClick() {
  // A temporary printer carries the layout into the dialog and back. Only the page layout is kept
  // on acceptance; other settings go with the printer object.
  QPrinter printer;
  printer.setPageLayout(page_);
  QPageSetupDialog d(&printer, this);
  if (d.exec() == QDialog::Accepted) page_ = printer.pageLayout();
}

}  // namespace his::report_framework
