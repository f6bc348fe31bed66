/*
 * Prints one deposit receipt through a numbered template. PrintYJJReceiptByTemplate chooses the
 * template, reads the payment row, composes the extra texts and records the call, then hands it to
 * the installed printer or, failing that, to the stored-template one. That one selects the view's
 * row together with the texts and has the template lay it out. Errors leave as exceptions.
 */
#include "printing/receipt_template.h"

#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "core/base/text_helpers.h"
#include "printing/deposit_receipt_layouts.h"
#include "printing/deposit_receipt_service.h"
#include "printing/templates/template_print.h"

namespace his::printing {

namespace {

std::vector<ReceiptTemplateCall>& calls() {
  static std::vector<ReceiptTemplateCall> c;
  return c;
}

// The payment row with the computed texts, laid out by the stored template.
class StoredTemplatePrinter : public ReceiptTemplatePrinter {
 public:
  void Print(Database& db, const ReceiptTemplateCall& call) override {
    // The computed texts are bound as extra columns beside the payment row, so the template reads
    // them like any other field of the select.
    const QString sql = QStringLiteral(
        " SELECT A.*, :JFJE01 JFJE01, :BRYE01 BRYE01, :JFRQ01 JFRQ01, :SFY001 SFY001, :SFBD00 SFBD00"
        " FROM VW_ZY_BRJFPJ A where A.DJH000=:DJH000");
    bool ok = false;
    // The number is bound as an integer: " 1024 " becomes 1024, while a blank or "A12" throws
    // before the query runs.
    const qint64 doc = call.documentNo.trimmed().toLongLong(&ok);
    if (!ok) throw std::runtime_error(QStringLiteral("预交金单据号“%1”不正确").arg(call.documentNo).toStdString());
    const Binds binds = {{QStringLiteral(":JFJE01"), call.JFJE01}, {QStringLiteral(":BRYE01"), call.BRYE01},
                         {QStringLiteral(":JFRQ01"), call.JFRQ01}, {QStringLiteral(":SFY001"), call.SFY001},
                         {QStringLiteral(":SFBD00"), call.SFBD00}, {QStringLiteral(":DJH000"), doc}};
    // The callback decides how the finished report is printed; a non-empty result is the reason
    // for failure and becomes an exception below.
    const QString why = PrintSqlByTemplateTo(db, sql, binds, call.mode.trimmed(), QString::number(call.templateNo),
                                             [](const PreparedReport& r) { return PrintReceiptReport(r); });
    if (!why.isEmpty()) throw std::runtime_error(why.toStdString());
  }
};

std::unique_ptr<ReceiptTemplatePrinter>& installed() {
  static std::unique_ptr<ReceiptTemplatePrinter> p;
  return p;
}

}  // namespace

void SetReceiptTemplatePrinter(std::unique_ptr<ReceiptTemplatePrinter> printer) { installed() = std::move(printer); }

void PrintYJJReceiptByTemplate(Database& db, const QString& documentNo, const QString& mode, const QString& kind) {
  // The mark serves one print, whatever becomes of it.
  struct ClearAuditFlag {
    // Runs when the function ends, after the mark has been worked out from the flag. Because it is
    // declared ahead of the database read and the print, an exception from either resets the flag
    // too.
    ~ClearAuditFlag() { ReceiptAuditFlag() = QStringLiteral("N"); }
  } clear;
  const SystemParamValues& p = Params();
  ReceiptTemplateCall call;
  call.documentNo = documentNo;
  call.mode = mode;
  call.kind = kind;
  // Only kind "0", blanks around it ignored, takes the collection template; any other kind, an
  // empty one included, takes the refund template.
  call.templateNo = kind.trimmed() == QLatin1String("0") ? p.ParamPRINTYJJPJZDY : p.ParamPRINTYJJPJTKZDY;
  const ReceiptPaymentRow row = ReadReceiptPaymentRow(db, documentNo);
  // The amount in capitals comes first, then the figures with two decimals in brackets.
  call.JFJE01 = FormatAmountCapitals(row.amount) + QStringLiteral("(￥") + FormatMoneyPicture(row.amount, QStringLiteral("0.00")) +
                QStringLiteral(")");
  call.BRYE01 = QStringLiteral("(￥") + FormatMoneyPicture(row.balance, QStringLiteral("0.00")) + QStringLiteral(")");
  call.JFRQ01 = ReceiptNow().toString(QStringLiteral("yyyy-MM-dd"));
  call.SFY001 = Session().OperatorName + QStringLiteral("/") + Session().LoginUser;
  // Both switches must be "Y". The parameter may carry surrounding blanks, but the flag must match
  // exactly.
  const bool mark = ReceiptAuditFlag() == QLatin1String("Y") && p.ParamPJJHYJJSFXSCXLL.trimmed() == QLatin1String("Y");
  call.SFBD00 = mark ? QStringLiteral("(稽核)") : QStringLiteral(" ");
  // Recorded before printing, so a failed print is listed, but a call that fails while reading the
  // payment row is not.
  calls().push_back(call);
  // Holds no state between prints, so one shared instance serves every call without an installed
  // printer.
  static StoredTemplatePrinter stored;
  (installed() ? *installed() : static_cast<ReceiptTemplatePrinter&>(stored)).Print(db, call);
}

const std::vector<ReceiptTemplateCall>& ReceiptTemplateCalls() { return calls(); }
void ClearReceiptTemplateCalls() { calls().clear(); }

}  // namespace his::printing
