// The forms of the deposits subsystem, registered by class name so that the
// main window opens the deposit desk without reaching into this folder.
#include "core/rights/form_registry.h"
#include "deposits/account_maintenance_form.h"
#include "deposits/arrears_settings_form.h"
#include "deposits/deposit_form.h"
#include "deposits/guarantee_list_form.h"
#include "deposits/guarantor_rights_form.h"
#include "deposits/reminder_list_form.h"
#include "deposits/unit_topup_form.h"
#include "deposits/payment_list_form.h"
#include "deposits/receipt_refund_form.h"
#include "deposits/receipt_void_form.h"
#include "deposits/deposit_query_form.h"
#include "core/session/data_module.h"
#include "insurance/devices/bank_pos_form.h"
#include "printing/deposit_receipt.h"

namespace his::deposits {

// Hands three kinds of function to code outside this folder: a receipt printer, a picker for
// ledger rows, and form factories keyed by class name. Windows are built inside those functions,
// so none is created by the registration code itself.
void RegisterDepositsForms() {
  // The desk's receipts print through the receipt routines of printing.
  SetDefaultDepositReceiptPrinter([](const DepositReceipt& r) {
    // Printing has a struct of its own, so the receipt is copied field by field; a new receipt
    // field stays off the paper until it is copied here too.
    printing::DepositReceiptTexts t;
    t.payMethod = r.method;
    t.patientName = r.patientName;
    t.recordNo = r.number;
    t.amount = r.amount;
    t.idNumber = r.certificate;
    t.transferUnit = r.unit;
    t.bank = r.bank;
    t.accountNo = r.chequeNo;
    t.documentNo = r.documentNo;
    t.receiptNo = r.serial;
    t.balance = r.balance;
    t.inpatientNo = r.stayNo;
    // The id becomes a double for the printing struct, which is exact for whole numbers up to
    // 2^53.
    t.stayId = double(r.stayId);
    if (r.refund)
      printing::PrintYJJRefundReceipt(HisDb(), t);
    else
      printing::PrintYJJReceipt(HisDb(), t);
  });
  // The terminal amount dialog picks its ledger row from the payment list.
  insurance::SetPOSRowPicker([](QWidget* parent, const QString& type, qint64 patientId) -> std::optional<QVariantMap> {
    // A modal dialog on the stack: mode first, then the patient's rows, then exec. Ending it
    // without Accepted gives no row, and the picked row is copied out before list is destroyed.
    TfrmMZSF_SFYYJS_SHOW00 list(parent);
    list.SetMode(type);
    list.LoadBR(patientId);
    if (list.exec() != QDialog::Accepted) return std::nullopt;
    return list.CurrentPOSRow();
  });
  // The third argument passes a mode text to the finished window. Its static_cast is unchecked, so
  // the factory beside it must build that very class.
  RegisterForm("TfrmMZSF_MZYJJ0_Reg000", [] { return new TfrmMZSF_MZYJJ0_Reg000; },
               [](QWidget* f, const QString& m) { static_cast<TfrmMZSF_MZYJJ0_Reg000*>(f)->SetMode(m); });
  RegisterForm("TfrmZYSF_YJJTK0_REG000", [] { return new TfrmZYSF_YJJTK0_REG000; });
  RegisterForm("TfrmZYSF_YJJ000_TSCL00", [] { return new TfrmZYSF_YJJ000_TSCL00; });
  RegisterForm("TfrmMZSF_MZYJJ0_Cir000", [] { return new TfrmMZSF_MZYJJ0_Cir000; });
  RegisterForm("TfrmMZSF_MZBRZH_EDIT00", [] { return new TfrmMZSF_MZBRZH_EDIT00; });
  RegisterForm("TfrmZYSF_QFCYGL_Cir", [] { return new TfrmZYSF_QFCYGL_Cir; });
  RegisterForm("TfrmZYSF_ZYYJJ0_SETUP0", [] { return new TfrmZYSF_ZYYJJ0_SETUP0; });
  RegisterForm("TfrmZYSF_YJJCJ0_LIST00", [] { return new TfrmZYSF_YJJCJ0_LIST00; });
  RegisterForm("TFrmZYSF_TYDWCZ", [] { return new TFrmZYSF_TYDWCZ; });
  RegisterForm("TfrmZYSF_DanBaoCir", [] { return new TfrmZYSF_DanBaoCir; });
  RegisterForm("TfrmZYSF_QianFeiGL", [] { return new TfrmZYSF_QianFeiGL; });
  RegisterForm("TfrmZYSF_DBQX00", [] { return new TfrmZYSF_DBQX00; },
               [](QWidget* f, const QString& m) { static_cast<TfrmZYSF_DBQX00*>(f)->SetMode(m); });
}

}  // namespace his::deposits
