/*
 * Prints the papers of a cashier's hand-in: the slip goes straight to a printer, the daily
 * reports, income sheet, lists and template sheets open as previews. Each routine gets its figures
 * from the cashier functions, fills a layout form with label values and data rows, and prepares
 * it. PrintJKD and PrintSFYDailyReport choose the document by system parameters and share
 * PrintDocument. InstallHandInPrintRoutines stores the entry points in the table from
 * cashier::HandInPrinters, through which the cashier side calls them, so it has to run before that
 * table is used.
 */
#include "printing/hand_in_print.h"

#include "printing/grid_report.h"
#include "printing/print_grid_form.h"
#include "printing/layout_form.h"
#include "printing/rp_preview_form.h"
#include <QFileInfo>

#include <stdexcept>

#include "cashier/hand_in_documents.h"
#include "cashier/hand_in_print_routines.h"
#include "core/base/app_paths.h"
#include "core/base/ini_file.h"
#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "printing/print_job.h"
#include "printing/printer_roles_service.h"
#include "printing/report_layouts.h"

namespace his::printing {

using cashier::HandInDocument;
using cashier::LabelValues;

namespace {

// The page name used with the fixed layouts; the site templates further down use the name of their
// own first page instead.
const QString kPage = QStringLiteral("QuickRep");

void SetValues(LayoutForm& form, const LabelValues& values) {
  // One form serves page after page, so a label missing from the next page's values would
  // otherwise keep the text of the page before.
  form.ClearValues();
  for (auto it = values.cbegin(); it != values.cend(); ++it) form.SetValue(it.key(), it.value());
}

void Append(PreparedReport& to, PreparedReport pages) {
  // The first title that isn't empty names the joined report; later ones are ignored.
  if (to.title.isEmpty()) to.title = pages.title;
  for (PreparedPage& p : pages.pages) to.pages.push_back(std::move(p));
}

// Runs one document; a failure is shown and the caller goes on.
void ShowingFailure(const std::function<void()>& document) {
  const QString caption = QStringLiteral("缴款单打印失败");
  // DbError is caught first so that its own text reaches the database error box rather than the
  // general handler.
  try {
    document();
  } catch (const DbError& e) {
    ShowDbError(caption, caption, e.text());
  } catch (const std::exception& e) {
    ShowMessageDialog(caption, caption, QString::fromUtf8(e.what()));
  }
}

// The slip again from a previewed daily report's "套打(&T)".
OverprintRoutine SlipOverprint(Database& db) {
  // The routine keeps a reference to db and runs when the preview asks for it, so the database
  // object must outlive that window. It reads back the hand-in and slip numbers that the requests
  // below store in numberText and serialText, and shows a failure itself.
  return [&db](const PreviewBill& bill) {
    ShowingFailure([&] { PrintJKDSlip(db, bill.numberText, bill.serialText); });
  };
}

}  // namespace

void PrintJKDSlip(Database& db, const QString& handIn, const QString& slipNo) {
  const cashier::SlipLayout layout = cashier::SlipLayoutFor(Params().ParamZYJKDGS0);
  // Read before the form is opened; all pages are then prepared on that one form and joined, so
  // the slip goes out as a single report.
  const std::vector<LabelValues> pages = cashier::HandInSlipPages(db, handIn, slipNo, layout);
  auto form = OpenLayoutForm<LayoutForm>(cashier::SlipLayoutName(layout));
  if (!form) return;
  PreparedReport report;
  for (const LabelValues& page : pages) {
    SetValues(*form, page);
    Append(report, form->Prepare(kPage, Face::Overprint));
  }
  QString error;
  // The printing error is carried out of the callback as text and thrown only after
  // PrintWithRolePrinter has returned. PrintJKD and the overprint routine show it;
  // PrintSFYDailyReport passes it on to its caller.
  PrintWithRolePrinter(Session().OtherPrinter, [&] { error = PrintOnCurrentPrinter(report); });
  if (!error.isEmpty()) throw std::runtime_error(error.toStdString());
}

TFormRpPreview* PrintCashierDailyReport(Database& db, const QString& handIn, const QString& slipNo) {
  const cashier::CashierDailyReport r = cashier::CashierDailyReportOf(db, handIn, slipNo, Session().HospitalShortName);
  auto form = OpenLayoutForm<ReportLayoutForm>(QStringLiteral("TfrmZYSF_PrintJKDSheet"));
  if (!form) return nullptr;
  DataSet kinds;
  // Cells are matched to columns by position, so the order here and in the push_back below must
  // change together.
  kinds.columns = {"PJMC00", "PJQSH0", "PJZZH0", "PJZFH0", "PJZFJE", "XJJE00", "ZZJE00", "GRZHZF", "TJJJZF"};
  for (const cashier::ReceiptKindLine& k : r.kinds)
    kinds.rows.push_back({k.name, k.first, k.last, k.voided, k.voidedAmount.toVariant(), k.cash.toVariant(),
                          k.transfer.toVariant(), k.personalAccount.toVariant(), k.pooledFund.toVariant()});
  PreparedReport report;
  for (size_t i = 0; i < r.pages.size(); ++i) {
    SetValues(*form, r.pages[i]);
    // The receipt kinds belong to the first page only. Later pages get the same columns without
    // rows, so a report of three pages lists the kinds once and doesn't repeat the rows set
    // before.
    form->SetData(kPage, i == 0 ? kinds : DataSet{kinds.columns, {}});
    Append(report, form->Prepare(kPage));
  }
  BillPreviewRequest request;
  request.kind = QStringLiteral("3");
  request.numberText = handIn;
  request.serialText = slipNo;
  request.routine = SlipOverprint(db);
  return OpenBillPreview(request, std::move(report));
}

TFormRpPreview* PrintJKDailyReport(Database& db, const QString& handIn, const QString& slipNo) {
  const cashier::HandInDailyReport r =
      cashier::HandInDailyReportOf(db, handIn, slipNo, Session().HospitalShortName, Session().OperatorName);
  // A refusal arrives as text in the result, not as an exception: it is shown here, and the caller
  // just gets nullptr.
  if (!r.userMessage.isEmpty()) {
    ShowMessageDialog(QStringLiteral("住院收费员交款日报表打印失败,请稍侯再试!"), r.userMessage, r.systemMessage);
    return nullptr;
  }
  auto form = OpenLayoutForm<ReportLayoutForm>(QStringLiteral("TfrmMZSF_PrintJKDSheet_KDWH_NEW"));
  if (!form) return nullptr;
  SetValues(*form, r.values);
  DataSet rows;
  rows.columns = {"XMMC00", "XMHJ00", "XMBH01", "XMBH02", "FJXMMC"};
  for (const cashier::DayReportRow& row : r.rows)
    rows.rows.push_back({row.name, row.total, row.amount, row.papers, row.range});
  form->SetData(kPage, rows);
  BillPreviewRequest request;
  request.kind = QStringLiteral("3");
  request.numberText = handIn;
  request.serialText = slipNo;
  request.routine = SlipOverprint(db);
  return OpenBillPreview(request, form->Prepare(kPage));
}

TFormRpPreview* PrintCashIncomeSheet(Database& db, const QString& handIn, const QString& slipNo) {
  cashier::CashIncomeSheetOptions o;
  o.format = Params().ParamZYJKDGS0;
  o.hospitalShortName = Session().HospitalShortName;
  o.deptHospitalId = Session().DeptHospitalId;
  o.paidInTitleHospitals =
      IniFile(programFile(QStringLiteral("Login.INI"))).listValue(QStringLiteral("ZYSF"), QStringLiteral("XJSRJKBSITES"));
  o.incomeLine = Params().ParamSFMHEYJKD;
  // Only the exact text "Y" turns this option and the next one on; "y" or a value with a space
  // counts as off.
  o.depositBankCardsOnly = Params().ParamYJJYHKTCSFYXJTC == QLatin1String("Y");
  o.periodOfOneDay = Params().ParamJKRQXSSFAQDRBFS == QLatin1String("Y");
  const LabelValues values = cashier::CashIncomeSheetOf(db, handIn, slipNo, o);
  auto form = OpenLayoutForm<ReportLayoutForm>(QStringLiteral("TfrmZYSF_PrintJKDSheet_NEW"));
  if (!form) return nullptr;
  // The captions a line renames keep the layout's text otherwise.
  for (auto it = values.cbegin(); it != values.cend(); ++it) form->SetValue(it.key(), it.value());
  // The page is picked by the same format that shaped the values, so both must come from o.
  return form->PreviewReport(cashier::CashIncomeSheetPage(o.format));
}

namespace {

void PrintDocument(Database& db, HandInDocument document, const QString& handIn, const QString& slipNo) {
  // The preview pointers are dropped here, so a caller can't tell an opened preview from one that
  // returned nullptr.
  switch (document) {
    case HandInDocument::CashierDailyReport:
      PrintCashierDailyReport(db, handIn, slipNo);
      return;
    case HandInDocument::Slip:
      PrintJKDSlip(db, handIn, slipNo);
      return;
    case HandInDocument::CashIncomeSheet:
      PrintCashIncomeSheet(db, handIn, slipNo);
      return;
    case HandInDocument::HandInDailyReport:
      PrintJKDailyReport(db, handIn, slipNo);
      return;
  }
}

// Rows by column name as a template's data, the columns in the order given.
DataSet AsDataSet(const QStringList& columns, const QList<QVariantMap>& rows) {
  DataSet data;
  data.columns = columns;
  for (const QVariantMap& row : rows) {
    QVariantList cells;
    // A column the row lacks becomes an empty variant, which keeps the later cells in place:
    // columns A and B with a row holding only B = 2 give an empty cell, then 2.
    for (const QString& c : columns) cells << row.value(c);
    data.rows.push_back(cells);
  }
  return data;
}

}  // namespace

void PrintJKD(Database& db, const QString& handIn, const QString& slipNo) {
  // The choice depends on the slip format and the hand-in mode; the reprint below goes by the
  // format alone and lets exceptions reach its caller.
  const HandInDocument document = cashier::DocumentAfterHandIn(Params().ParamZYJKDGS0, Params().HandInSlipMode);
  ShowingFailure([&] { PrintDocument(db, document, handIn, slipNo); });
}

void PrintSFYDailyReport(Database& db, const QString& handIn, const QString& slipNo) {
  PrintDocument(db, cashier::DocumentOfReprint(Params().ParamZYJKDGS0), handIn, slipNo);
}

void InstallHandInPrintRoutines() {
  cashier::HandInPrintRoutines& r = cashier::HandInPrinters();
  // HisDb() is asked at each call, not once when the routines are installed.
  r.printJKD = [](const QString& handIn, const QString& slipNo) { PrintJKD(HisDb(), handIn, slipNo); };
  r.printSFYDailyReport = [](const QString& handIn, const QString& slipNo) {
    PrintSFYDailyReport(HisDb(), handIn, slipNo);
  };
  r.printList = [](const cashier::HandInListReport& list) -> QWidget* {
    return PrintGridReport([&](TfrmMZSF_PreviewSFRBB& form) {
      // The session's paper is already set at this point, so the sizes passed on below are the
      // operator's. An unknown label name throws, and PrintGridReport answers with its message box
      // and nullptr. Even a list that asks for portrait is turned by the builder if its columns
      // don't fit.
      for (const auto& [name, text] : list.labels) form.SetLabel(name, text);
      // The operator's paper stays; only the way it lies is the form's.
      if (list.landscape)
        form.SetPaper(QString::number(form.paper.width()), QString::number(form.paper.height()),
                      *list.landscape ? QStringLiteral("1") : QStringLiteral("0"));
      if (list.plainGrid)
        BuildQuickRepFromGrid(list.grid, form, list.title);
      else
        BuildQuickRepFromGridEh(list.grid, form, list.title);
    });
  };
  r.printAuditSheet = [](const QString& templateName, const QMap<QString, QString>& values,
                         const QList<QVariantMap>& lines) -> QWidget* {
    // Checked before opening so that the message can name the absent template.
    if (!QFileInfo::exists(LayoutFilePath(TemplateLayoutName(templateName)))) {
      ShowMessageBox(QStringLiteral("[") + templateName + QStringLiteral("]打印模板不存在，请和管理员联系！"), BoxPlain);
      return nullptr;
    }
    std::unique_ptr<LayoutForm> form = OpenLayoutForm<LayoutForm>(TemplateLayoutName(templateName));
    if (!form) return nullptr;
    form->ClearValues();
    for (auto it = values.begin(); it != values.end(); ++it) form->SetValue(it.key(), it.value());
    // The layout must have at least one page, because front() on an empty list is undefined.
    const QString page = form->layout().pages.front().name;
    // A site's template may list the audit lines in a band of its own.
    if (!lines.isEmpty()) {
      // The columns are the keys of the first line in the map's sorted order; a key that appears
      // only in later lines is not passed on.
      form->SetData(page, AsDataSet(lines.front().keys(), lines));
    }
    BillPreviewRequest request;
    request.hideOverprintBox = true;
    return form->Preview(page, request);
  };
  r.printStatistics = [](const cashier::HandInStatisticsReport& report) -> QWidget* {
    const QString name = TemplateLayoutName(QStringLiteral("住院收费员缴款单.fr3"));
    if (!QFileInfo::exists(LayoutFilePath(name))) {
      ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("住院收费员缴款单.FR3打印模板不存在，请和管理员联系！"), BoxInfo);
      return nullptr;
    }
    // Any standard exception from opening, filling or previewing ends in one general message
    // without its own text.
    try {
      std::unique_ptr<LayoutForm> form = OpenLayoutForm<LayoutForm>(name);
      if (!form) return nullptr;
      form->ClearValues();
      form->SetValue(QStringLiteral("Memo_cxsj"), report.period);
      // Each column name makes a label name, so a column "A1" fills "sfy_A1"; a column without a
      // header gets an empty text.
      for (int i = 0; i < report.columns.size(); ++i)
        form->SetValue(QStringLiteral("sfy_") + report.columns[i], report.headers.value(i));
      const QString page = form->layout().pages.front().name;
      form->SetData(page, AsDataSet(report.columns, report.rows));
      PageSetup turned;
      turned.landscape = report.landscape;
      // Set before Preview, so that the pages are prepared with the report's orientation.
      form->SetPageSetup(page, turned);
      BillPreviewRequest request;
      request.hideOverprintBox = true;
      return form->Preview(page, request);
    } catch (const std::exception&) {
      ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("打印失败，请重试或者联系管理员！"), BoxInfo);
      return nullptr;
    }
  };
  r.printGrid = [](QTableView* grid, const QString& title, const QString& subtitle, const QString& footer) {
    PrintGrid(grid, title, subtitle, footer, QString(), QString(), QString());
  };
}

}  // namespace his::printing
