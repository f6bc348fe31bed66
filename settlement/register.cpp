// The forms of the settlement, registered by class name so that the finder
// and the main window's commands open them.
#include "core/rights/form_registry.h"
#include "settlement/discharge_list_form.h"
#include "settlement/disease_input_form.h"
#include "settlement/insured_list_form.h"
#include "settlement/patient_query_form.h"
#include "settlement/settle_checks.h"
#include "settlement/settle_engine.h"
#include "settlement/refund_form.h"
#include "settlement/resettle_form.h"
#include "settlement/settle_cancel_form.h"
#include "settlement/settle_form.h"
#include "settlement/settle_query_form.h"
#include "settlement/health_record_form.h"
#include "settlement/settlement_record_form.h"
#include "settlement/yb_field_map_form.h"
#include "settlement/yb_ledger_query_form.h"
#include "settlement/yb_pre_settle_form.h"
#include "settlement/yb_upload_records_form.h"
#include "settlement/yb_charge_list_form.h"
#include "settlement/yb_daily_bill_form.h"
#include "settlement/yb_period_send_form.h"

namespace his::settlement {

void RegisterSettlementForms() {
  // The confirm button runs the settlement engine.
  SettleRun().execute = [](TfrmZYSF_FYJS00& f, const QString& type) { return ExecuteSettlement(f, type); };
  SettleRun().registerDischarge = [](TfrmZYSF_FYJS00& f, const QString& owner) { RegisterDischarge(f, owner); };
  RegisterForm("TfrmZYSF_FYJS00", [] { return new TfrmZYSF_FYJS00; },
               [](QWidget* f, const QString& mode) { static_cast<TfrmZYSF_FYJS00*>(f)->SetJSMode(mode); });
  RegisterForm("TfrmZYSF_YBBRYJS", [] { return new TfrmZYSF_YBBRYJS; });
  // The health-record options the settlement, the re-settlement and the
  // charge entry offer after a settlement.
  RegisterForm("TFrmMZSF_JMJKDAOP", [] { return new TFrmMZSF_JMJKDAOP; });
  RegisterForm("TFrm_YBXMFSDY", [] { return new TFrm_YBXMFSDY; });
  RegisterForm("TFrmMZSF_YBLSZ0", [] { return new TFrmMZSF_YBLSZ0; });
  RegisterForm("TfrmZYSF_ChuYuanJieSuan", [] { return new TfrmZYSF_ChuYuanJieSuan; },
               [](QWidget* f, const QString& mode) { static_cast<TfrmZYSF_ChuYuanJieSuan*>(f)->SetCYJSMode(mode); });
  RegisterForm("TfrmZYSF_FYXX00_CXJS00", [] { return new TfrmZYSF_FYXX00_CXJS00; },
               [](QWidget* f, const QString& mode) { static_cast<TfrmZYSF_FYXX00_CXJS00*>(f)->SetCXJSMode(mode); });
  // The charge finder's refund road.
  RegisterForm("TfrmZYSF_FYXX00_TuiKuan", [] { return new TfrmZYSF_FYXX00_TuiKuan; });
  RegisterForm("TfrmZYSF_CANCEL_JS0000", [] { return new TfrmZYSF_CANCEL_JS0000; });
  RegisterForm("TfrmZYSF_BRJSCX", [] { return new TfrmZYSF_BRJSCX; });
  RegisterForm("TfrmZYSF_BYZGBXCXBB", [] { return new TfrmZYSF_BYZGBXCXBB; });
  // Charge entry asks its special diseases through this dialog.
  RegisterForm("TfrmZYSF_InputBox", [] { return new TfrmZYSF_InputBox; });
  // The patient detail window and the receipt usage audit show a settlement
  // through ShowJZXX.
  RegisterForm("TfrmZYSF_SHOW00_JZXX00", [] { return new TfrmZYSF_SHOW00_JZXX00; });
  RegisterForm("TfrmMZSF_BRXXB0", [] { return new TfrmMZSF_BRXXB0; });
  // The insured charge uploads outside a settlement.
  RegisterForm("TfrmZYSF_YBBRRQDFS", [] { return new TfrmZYSF_YBBRRQDFS; });
  RegisterForm("TfrmZYSF_ShowBRXX00_VKYB_NEW", [] { return new TfrmZYSF_ShowBRXX00_VKYB_NEW; });
  RegisterForm("TfrmZYSF_RQDFSJL_VKYB", [] { return new TfrmZYSF_RQDFSJL_VKYB; });
  RegisterForm("TfrmZYSF_YBBRRQDFS_VKYB", [] { return new TfrmZYSF_YBBRRQDFS_VKYB; });
  RegisterForm("TfrmZYSF_ZYYBZDFYFS", [] { return new TfrmZYSF_ZYYBZDFYFS; });
}

}  // namespace his::settlement
