#pragma once
// The pieces the daily-bill query and summary windows build alike: their
// named edits, lookups, buttons and check boxes, and the template entry of
// Ctrl+F12.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "core/widgets/lookup_edit.h"
#include "daily_bills/bill_detail_print.h"
#include "daily_bills/bill_print_frame.h"
#include "daily_bills/query_bill_print.h"
#include "printing/report_filler.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace his::daily_bills {

class TfrmZYSF_showRQDDetail;

QLineEdit* NamedEdit(QWidget* parent, const char* name);
QPushButton* NamedButton(QWidget* parent, const QString& caption, const char* name);
QCheckBox* NamedCheck(QWidget* parent, const QString& caption, const char* name);
// The printer and output steps of a bill print: the families "YN" and
// "YNNOZFBL" go to the operator's bill printer when asked, and the current
// printer comes back afterwards.
BillPrintRun BillPrinterRun(const BillPrintSettings& settings);

// Records the evaluation event `kind` of the stay's patient by this machine
// and operator when the bill-print evaluation module is on.
void LogBillPrintEvaluation(const QString& kind, qint64 stayId);

// Runs the print, saying a layout fault or a database fault under `caption`
// instead of letting it escape the button.
void RunBillPrintSaying(const BillPrintRun& run, const QString& caption);

// The listing row as a bill print reads it; empty for a row out of range.
ListedBill ListedBillOf(const printing::DataSet& listing, int row);

// The listing's stays (ZYID00) in their first order, each once; `keep`, when
// given, chooses the rows that count.
std::vector<qint64> DistinctStays(const printing::DataSet& listing, const std::function<bool(int row)>& keep = {});

// The price-supervision line of the coded bill: ZY_QDJGJDDHNR when the login
// hospital is the one ZY_QDJGJDYYID names, else empty.
QString SessionPriceNotice();
// The hospital variants the query window's prints follow, for the session.
void ApplyQueryWindowVariants(QueryBillContext& context);
// ZY_QDZHYEYYID names the login department's hospital.
bool AtDayEndBalanceSite();

// The detail window of one listed bill, its edits filled from the row and
// the bill's lines loaded, shown beside the main window's children.
struct ListedBillHeader {
  QString inpatientNo, name, listNo, ward, bed;
};
TfrmZYSF_showRQDDetail* OpenBillDetailWindow(const ListedBillHeader& row);

// The stay's prescriptions or medical-tech documents not yet charged, in
// their picker shown as a modal list only (nothing can be taken over).
struct UnchargedDocumentList {
  const char* className;
  QString caption;
  bool medicalTech;
};
inline const UnchargedDocumentList kPrescriptionList{"TfrmZYSF_YFCFXX_ADD000", QStringLiteral("处方单信息列表"), false};
inline const UnchargedDocumentList kMedicalTechList{"TfrmZYSF_YJDJXX_ADD000", QStringLiteral("医技单信息列表"), true};
// A stay without its row says "系统查找不到该病人的住院信息!"; a fault is said
// under `caption`.
void OpenUnchargedDocuments(const UnchargedDocumentList& list, qint64 stayId, const QString& inpatientNo,
                            const QString& caption);


}  // namespace his::daily_bills
