/*
 * Shared pieces of the daily-bill windows: named widgets, the printing setup, readers of listing
 * rows, session-dependent print variants, and the openers of two secondary windows. A print starts
 * from BillPrinterRun, gets its output step from the calling window, and is run through
 * RunBillPrintSaying, which turns layout and database faults into messages. The openers fill their
 * window's edits before asking it to load, then show it. Hospital-dependent choices are read from
 * the session and stored parameters at the time of the call.
 */
#include "daily_bills/bill_window_widgets.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>

#include "core/base/app_paths.h"
#include "core/devices/printer_switch.h"
#include "core/messages/messages.h"
#include "core/rights/form_registry.h"
#include "core/session/data_module.h"
#include "core/shell/main_window.h"
#include "daily_bills/bill_detail_form.h"
#include "core/session/db_lookups.h"
#include "core/session/machine_window.h"
#include "core/session/session_state.h"
#include "core/params/system_params.h"
#include "daily_bills/bill_text_service.h"
#include "daily_bills/bill_query_service.h"
#include "daily_bills/bill_layout_fill.h"
#include "daily_bills/query_bill_print.h"
#include "core/widgets/lookup_edit.h"
#include "printing/layout.h"
#include "printing/layout_form.h"

namespace his::daily_bills {

// The parent owns the edit. The object name lets findChild reach it, so it has to stay in step
// with any lookup by name; QLatin1String limits it to Latin-1 text.
QLineEdit* NamedEdit(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QLatin1String(name));
  return e;
}

QPushButton* NamedButton(QWidget* parent, const QString& caption, const char* name) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QLatin1String(name));
  return b;
}

QCheckBox* NamedCheck(QWidget* parent, const QString& caption, const char* name) {
  auto* c = new QCheckBox(caption, parent);
  c->setObjectName(QLatin1String(name));
  return c;
}

// Leaves run.output unset: the calling window supplies it before the run starts. The bill printer
// is chosen only when the setting asks for it and the layout family qualifies.
BillPrintRun BillPrinterRun(const BillPrintSettings& s) {
  BillPrintRun run;
  run.useBillPrinter = s.billPrinterFirst && QueryBillUsesBillPrinter(s.layoutFamily);
  run.billPrinter = s.billPrinter;
  run.savedDefaultPrinter = CurrentPrinterName();
  // Holds its own copy of the saved name, so the step still works after this function has
  // returned. Being given that saved name means going back to the starting printer, which takes
  // the restore call instead of the plain switch.
  run.setPrinter = [saved = run.savedDefaultPrinter](const QString& name) {
    if (name == saved) RestoreCurrentPrinter(saved);
    else SetDefaultPrinter(name);
  };
  run.direct = s.direct;
  return run;
}

// The module code is put into the session before the check, so it stays there even when the module
// is off and nothing is logged.
void LogBillPrintEvaluation(const QString& kind, qint64 stayId) {
  Session().EvalModuleCode = QString::fromLatin1(kBillPrintEvaluationModule);
  if (!IsEvaluationModuleOn(Session().EvalModuleCode)) return;
  LogEvaluationEvent(GetLocalIP(), kind, double(daily_bills::GetPatientId(HisDb(), stayId)), Session().OperatorId, 0);
}

// Catches just these two kinds of fault; an exception of another type still reaches the caller.
void RunBillPrintSaying(const BillPrintRun& run, const QString& caption) {
  try {
    RunBillPrint(run);
  } catch (const printing::LayoutError& e) {
    printing::ShowLayoutError(e);
  } catch (const DbError& e) {
    ShowDbError(caption, QStringLiteral("打印清单失败"), e.text());
  }
}

ListedBill ListedBillOf(const printing::DataSet& listing, int row) {
  ListedBill b;
  // The sign is tested before the cast, since a negative row would turn into a huge size_t. A row
  // out of range, such as -1 for no selection, gives the default ListedBill.
  if (row < 0 || size_t(row) >= listing.rows.size()) return b;
  const size_t r = size_t(row);
  b.stayId = listing.value(r, QStringLiteral("ZYID00")).toLongLong();
  b.listNo = listing.value(r, QStringLiteral("QDH000")).toString().trimmed();
  b.inpatientNo = listing.value(r, QStringLiteral("ZYH000")).toString().trimmed();
  b.infant = listing.value(r, QStringLiteral("YEXM00")).toString();
  b.centre = listing.value(r, QStringLiteral("YBZXLB")).toString().trimmed();
  b.feeCategory = PlainText(listing.value(r, QStringLiteral("FBBH00")));
  b.selfPaid = Money::fromVariant(listing.value(r, QStringLiteral("ZFJE00")));
  b.chargeDate = listing.value(r, QStringLiteral("CZRQ00")).toString().trimmed();
  return b;
}

// The vector keeps the order and the set answers whether a stay was met before. Rows with stays 7,
// 9, 7 give 7, 9. A row refused by keep is skipped before its stay is noted, so a later accepted
// row of that stay still counts.
std::vector<qint64> DistinctStays(const printing::DataSet& listing, const std::function<bool(int row)>& keep) {
  std::vector<qint64> stays;
  QSet<qint64> seen;
  for (int r = 0; r < int(listing.rows.size()); ++r) {
    if (keep && !keep(r)) continue;
    const qint64 stay = listing.value(size_t(r), QStringLiteral("ZYID00")).toLongLong();
    if (!seen.contains(stay)) stays.push_back(stay);
    seen.insert(stay);
  }
  return stays;
}

QString SessionPriceNotice() {
  const QString hospital = StoreParam(QStringLiteral("ZY_QDJGJDYYID"), QString());
  return BalanceVariantApplies(Session().HospitalId, {}, hospital, {})
             ? StoreParam(QStringLiteral("ZY_QDJGJDDHNR"), QString()).trimmed()
             : QString();
}

bool AtDayEndBalanceSite() { return BalanceVariantApplies({}, Session().DeptHospitalId, {}, Params().ParamQDZHYEYYID); }

void ApplyQueryWindowVariants(QueryBillContext& context) {
  // Both flags take the same answer, so national-code lines and the day-end balance switch on and
  // off together.
  context.linesByNationalCode = context.dayEndBalance = AtDayEndBalanceSite();
  context.priceNotice = SessionPriceNotice();
}

TfrmZYSF_showRQDDetail* OpenBillDetailWindow(const ListedBillHeader& row) {
  auto* w = new TfrmZYSF_showRQDDetail;
  w->edZYH000->setText(row.inpatientNo);
  w->edXM0000->setText(row.name);
  w->edQDH000->setText(row.listNo);
  w->edBQMC00->setText(row.ward);
  w->edCWH000->setText(row.bed);
  w->InpatientNo = row.inpatientNo;
  w->ShowQDLines(row.listNo);
  // Without a main window, or with one that has no MDI area, the detail window opens on its own.
  if (frmMain && frmMain->mdiArea()) w->ShowInMdiArea(frmMain->mdiArea());
  else w->show();
  return w;
}

void OpenUnchargedDocuments(const UnchargedDocumentList& list, qint64 stayId, const QString& inpatientNo,
                            const QString& caption) {
  qint64 patient = 0;
  try {
    patient = GetPatientId(HisDb(), stayId);
  } catch (const DbError& e) {
    ShowDbError(caption, QStringLiteral("读取病人信息失败"), e.text());
    return;
  }
  // A zero id means the stay led to no patient, so the picker is not created at all.
  if (patient == 0) {
    ShowCaptionedBox(QStringLiteral("系统提示"), QStringLiteral("系统查找不到该病人的住院信息!"), BoxPlain);
    return;
  }
  QWidget* w = CreateRegisteredForm(QLatin1String(list.className));
  if (!w) return;
  // The picker's inputs as charge entry sets them; it lists read-only here.
  auto setText = [w](const char* name, const QString& text) {
    if (auto* e = w->findChild<QLineEdit*>(QLatin1String(name))) e->setText(text);
  };
  setText("edZYH000", inpatientNo);
  if (list.medicalTech) {
    setText("edYJJJ00_YBLB00", QStringLiteral("0"));
    setText("edYJJJ00_YBZXLB", QStringLiteral("0"));
  }
  // Called by name because the picker is known here only as a QWidget. The edits above are filled
  // first so that their values are in place when the loading starts.
  QMetaObject::invokeMethod(w, "LoadBR", Q_ARG(qlonglong, patient));
  // Only the list: the picker's filters and buttons are not for this window.
  if (!QMetaObject::invokeMethod(w, "ShowAsList", Q_ARG(QString, list.caption)))
    for (const char* panel : {"Panel1", "Panel2", "Panel3"})
      if (auto* p = w->findChild<QWidget*>(QLatin1String(panel))) p->hide();
  w->setWindowTitle(list.caption);
  // The window is shown without waiting for it to close, so it has to free itself then.
  w->setAttribute(Qt::WA_DeleteOnClose);
  w->setWindowModality(Qt::ApplicationModal);
  w->show();
}

}  // namespace his::daily_bills
