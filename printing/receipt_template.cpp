#include "printing/receipt_template.h"

#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "core/base/text_helpers.h"
#include "printing/deposit_receipt.h"
#include "printing/deposit_receipt_layouts.h"
#include "printing/deposit_receipt_service.h"
#include "printing/layout_form.h"

namespace his::printing {

namespace {

std::vector<ReceiptTemplateCall>& calls() {
  static std::vector<ReceiptTemplateCall> c;
  return c;
}

class StandInTemplatePrinter : public ReceiptTemplatePrinter {
 public:
  void Print(Database& db, const ReceiptTemplateCall& call) override {
    const ReceiptPaymentRow row = ReadReceiptPaymentRow(db, call.documentNo);
    if (!row.found) throw std::runtime_error(("找不到预交金单据 " + call.documentNo).toStdString());
    LayoutForm form(QStringLiteral("ZY_YJJPJ_Template"));
    form.ClearValues();
    const std::pair<const char*, QString> values[] = {
        {"DJH000", row.documentNo}, {"PJXH00", row.receiptNo}, {"ZYH000", row.inpatientNo},
        {"BRXM00", row.patientName}, {"BQMC00", row.wardName},  {"CWH000", row.bedNo},
        {"ZFFSMC", row.payMethod},  {"JFJE01", call.JFJE01},    {"BRYE01", call.BRYE01},
        {"JFRQ01", call.JFRQ01},    {"SFY001", call.SFY001},    {"SFBD00", call.SFBD00}};
    for (const auto& [name, text] : values) form.SetValue(QString::fromLatin1(name), text);
    const QString page = QStringLiteral("Receipt");
    if (call.mode.trimmed() == QLatin1String("0")) {
      BillPreviewRequest r;
      r.kind = QStringLiteral("9");
      form.Preview(page, r);
      return;
    }
    const QString error = PrintReceiptReport(form.Prepare(page));
    if (!error.isEmpty()) throw std::runtime_error(error.toStdString());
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
    ~ClearAuditFlag() { ReceiptAuditFlag() = QStringLiteral("N"); }
  } clear;
  const SystemParamValues& p = Params();
  ReceiptTemplateCall call;
  call.documentNo = documentNo;
  call.mode = mode;
  call.kind = kind;
  call.templateNo = kind.trimmed() == QLatin1String("0") ? p.ParamPRINTYJJPJZDY : p.ParamPRINTYJJPJTKZDY;
  const ReceiptPaymentRow row = ReadReceiptPaymentRow(db, documentNo);
  call.JFJE01 = FormatAmountCapitals(row.amount) + QStringLiteral("(￥") + FormatMoneyPicture(row.amount, QStringLiteral("0.00")) +
                QStringLiteral(")");
  call.BRYE01 = QStringLiteral("(￥") + FormatMoneyPicture(row.balance, QStringLiteral("0.00")) + QStringLiteral(")");
  call.JFRQ01 = ReceiptNow().toString(QStringLiteral("yyyy-MM-dd"));
  call.SFY001 = Session().OperatorName + QStringLiteral("/") + Session().LoginUser;
  const bool mark = ReceiptAuditFlag() == QLatin1String("Y") && p.ParamPJJHYJJSFXSCXLL.trimmed() == QLatin1String("Y");
  call.SFBD00 = mark ? QStringLiteral("(稽核)") : QStringLiteral(" ");
  calls().push_back(call);
  static StandInTemplatePrinter standIn;
  (installed() ? *installed() : static_cast<ReceiptTemplatePrinter&>(standIn)).Print(db, call);
}

const std::vector<ReceiptTemplateCall>& ReceiptTemplateCalls() { return calls(); }
void ClearReceiptTemplateCalls() { calls().clear(); }

}  // namespace his::printing
