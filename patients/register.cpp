// The forms of patient admission and records, registered by class name so
// that the main window and the other subsystems open them without reaching
// into this folder's files.
#include "core/rights/form_registry.h"
#include "patients/admission_cancel_form.h"
#include "patients/admission_form.h"
#include "patients/admission_records_form.h"
#include "patients/admission_peers.h"
#include "patients/bed_change_form.h"
#include "patients/diagnosis_form.h"
#include "patients/discharge_cancel_form.h"
#include "patients/discharge_notice_form.h"
#include "patients/fee_category_form.h"
#include "patients/known_admission_form.h"
#include "patients/operation_form.h"
#include "patients/other_admission_data_form.h"
#include "patients/patient_detail_form.h"
#include "patients/patient_finder_form.h"
#include "patients/patient_id_merge_form.h"
#include "patients/patient_info_form.h"
#include "patients/stay_number_form.h"
#include "patients/unit_picker_form.h"

namespace his::patients {

namespace {
// The desks opened from the menus post the first deposit and register an
// insured stay through the session's deposit desk and insurance exchange.
AdmissionPeers SessionPeers(Database& db) { return MakeAdmissionPeers(db); }
}  // namespace

void RegisterPatientsForms() {
  // The admission desk, F2 "病人入院登记" (mode "住院病人购卡").
  RegisterForm("TfrmMZSF_BuyCardInfo", [] {
                 auto* f = new TfrmMZSF_BuyCardInfo;
                 f->setPeersFactory(SessionPeers);
                 return f;
               },
               [](QWidget* f, const QString& m) { static_cast<TfrmMZSF_BuyCardInfo*>(f)->SetMode(m); });
  RegisterForm("TfrmZYSF_BRRYDJ_ADD000", [] { return new TfrmZYSF_BRRYDJ_ADD000; });
  RegisterForm("TFrmZYSF_ZRRQ00", [] { return new TFrmZYSF_ZRRQ00; });
  RegisterForm("TfrmMZSF_ShowTYDWMC", [] { return new TfrmMZSF_ShowTYDWMC; });
  RegisterForm("TfrmZYSF_BRRYDJ", [] {
                 auto* f = new TfrmZYSF_BRRYDJ;
                 f->setPeersFactory(SessionPeers);
                 return f;
               },
               [](QWidget* f, const QString& mode) { static_cast<TfrmZYSF_BRRYDJ*>(f)->SetMode(mode); });
  // The ward-side records of a stay.
  RegisterForm("TfrmBQ_Diagnose", [] { return new TfrmBQ_Diagnose; });
  RegisterForm("TfrmBQ_SsMzXx", [] { return new TfrmBQ_SsMzXx; });
  RegisterForm("TfrmBQ_Hcbccl", [] { return new TfrmBQ_Hcbccl; });
  // The inpatient information form the finder ("修改病人信息") and the discharge list open.
  RegisterForm("TfrmMZSF_ShowPsnInfo", [] {
    auto* f = new TfrmMZSF_ShowPsnInfo;
    f->setPeersFactory(SessionPeers);
    return f;
  });
  // The patient detail window interim settlement and the deposit reminders open.
  RegisterForm("TfrmMZSF_BRXX00_ZHXX00", [] { return new TfrmMZSF_BRXX00_ZHXX00; });
  // 病人住院号修改 (modal) and 病人ID转换 (a child window).
  RegisterForm("TfrmZYSF_ZYHEDIT", [] { return new TfrmZYSF_ZYHEDIT; });
  RegisterForm("TFrmZYSF_ChangeBrid", [] { return new TFrmZYSF_ChangeBrid; });
  // 取消病人入院登记.
  RegisterForm("TfrmZYSF_RYDJ00_Cancel", [] { return new TfrmZYSF_RYDJ00_Cancel; });
  // 病人入院信息管理.
  RegisterForm("TfrmZYSF_YYBRGL", [] { return new TfrmZYSF_YYBRGL; });
  // 取消病人出院记录.
  RegisterForm("TfrmZYSF_CYDJ00_Cancel", [] { return new TfrmZYSF_CYDJ00_Cancel; });
  // 住院病人特殊费别修改 and 住院病人费别修改 (modal, by their mode).
  RegisterForm("TfrmZYSF_FBEDIT", [] { return new TfrmZYSF_FBEDIT; },
               [](QWidget* f, const QString& mode) { static_cast<TfrmZYSF_FBEDIT*>(f)->SetMode(mode); });
  // 住院病人自费转区医保 (modal).
  RegisterForm("TfrmZYSF_ZFZQYB", [] { return new TfrmZYSF_ZFZQYB; });
  // 发送病人出院通知.
  RegisterForm("TfrmZYSF_FSCYTZ", [] { return new TfrmZYSF_FSCYTZ; });
  RegisterForm("TfrmMZSF_SearchPerson", [] { return new TfrmMZSF_SearchPerson; },
               [](QWidget* f, const QString& mode) { static_cast<TfrmMZSF_SearchPerson*>(f)->SetMode(mode); });
  // A mode is offered only while the form it opens is there.
  SetFormModeFilter("TfrmMZSF_SearchPerson", [](const QString& mode) {
    if (mode == kFinderAdmission || mode == kFinderReservation) return IsFormRegistered("TfrmZYSF_BRRYDJ");
    if (mode == kFinderEditPatient) return IsFormRegistered("TfrmMZSF_ShowPsnInfo");
    return mode == kFinderBlood;
  });
}

}  // namespace his::patients
