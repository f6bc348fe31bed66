#pragma once
// TfrmZYSF_FBEDIT "住院病人费别修改": service half. The stays in hospital a
// cashier may change the fee category of, the categories and insurance
// centres offered, the checks before a change, and the change itself: to
// "医保" the card swiped and the stay registered with the insurer, away from
// it the stay's uploads reversed and its registration cancelled, then
// SP_ZY_BRFB00_EDIT00; one transaction, committed only after every exchange
// confirmed and the procedure agreed. A registration the centre confirmed
// whose booking then fails is cancelled at the centre again.
// No widgets and no session globals: the caller passes the database, the
// exchange, the settings and what asks the cashier.
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "core/db/database.h"
#include "core/db/money.h"
#include "core/pickers/pick_list_service.h"
#include "insurance/yb_exchange_service.h"
#include "patients/admission_peers.h"
#include "patients/admission_service.h"

namespace his::patients {

inline const QString kInsuredCategory = QStringLiteral("医保");

// --- finding the stay ---

struct FeeStaySearch {
  QString cardNo, name, recordNo, inpatientNo, bed;  // a blank box adds no condition; bound trimmed
  QString wardNo;                                     // the chosen ward's number, "" none
  int operWard = 0;                                   // the desk's ward, 0 none
  bool withoutCategory10 = false;                     // the hospital switch
};
// Stays without discharge day with FBMC00, SFXNH0 and BRZJBH; the bed is
// searched with the chosen ward's bed prefix in front.
PickRows QueryFeeStays(Database& db, const FeeStaySearch& s);
// Wards that have stays, and a ward's number by its name ("" when none).
QStringList StayWardNames(Database& db);
QString WardNoOfName(Database& db, const QString& name);

// The categories offered: those of `allowed` ("1,3"; "-1" every one) in
// their order, else every one (without 10 under the hospital switch).
QStringList FeeCategoryNames(Database& db, const QString& allowed, bool withoutCategory10);
// DefaultCentreOfCategory (admission_desk_service.h) gives a category's first centre.
// The ward's open work on the stay: "药品医嘱", "非药品医嘱", "记帐项目"
// joined as the warning names them; "" when none.
QString OpenWardWork(Database& db, qint64 stayId);
// Whether "不发送医保" must stay ticked and hidden: neither the stay's
// category nor the new one is the insured one.
bool NoExchangePossible(int currentFeeNo, const QString& newCategory);

// --- the checks, in their order ---

struct FeeCheckInput {
  QString newCategory, centre, currentCategory;
  QStringList offered;
  bool stayChosen = false;
  int currentFeeNo = 0;
  bool swipeGivesCentre = false;   // ZY_ZYBRFBXGYB "Y"
  bool selfPayFirst = false;       // ZY_FZFZYBSFXZ "Y"
};
struct FeeCheck {
  int failed = 0;  // 0 none, else the check's number 1..6
  QString caption, text;
};
FeeCheck CheckFeeChange(const FeeCheckInput& in);

// --- the change ---

// The stay as the query row holds it.
struct FeeStay {
  qint64 patientId = 0, stayId = 0;
  QString inpatientNo, name, currentCategory, admissionDay, admissionTime, diagnosis, visitCount, serial,
      workInjuryNo, ruralFlag;
  int currentFeeNo = 0, deptNo = 0, wardNo = 0;
};
struct FeeChangeRequest {
  FeeStay stay;
  QString newCategory, centre, admissionCategory, transferType, tsbz;
  bool noSend = false;  // "不发送医保", a supervisor allowed it where it matters
  Operator cashier;
};
// The hospital's settings the change reads.
struct FeeChangeSettings {
  QString swipeGivesCentre = "N";      // ZY_ZYBRFBXGYB
  QString askWithDiagnosis = "N";      // ZY_FBXGSFXSRYZD
  QString workInjury = "N";            // ZY_SFXMYBJK
  QString refuseNameMismatch = "N";    // ZY_ZFZYBXMTSSB
  QString plainRuralCategory = "N";    // ZY_NHSYBRSFAPTLBRY
  QString admittedToday = "N";         // ZY_YBRYSFSYDT
  QString ruralDateRule = "3";         // ZY_XNHCSRQ
  QString deptFromWard = "N";          // ZY_YBFSRYKSSFSYBQ
  bool hasRailway = false;
  QDate today;
  QString nowHhmm;
};
// What the change asks of the cashier; a window implements it, a test scripts it.
struct FeeChangePrompts {
  virtual bool askYesNo(const QString& caption, const QString& text) = 0;
  virtual std::optional<QString> input(const QString& prompt) = 0;
  // The scheduled-admission dates from `from`; nullopt: the dialog was left.
  virtual std::optional<std::pair<QString, QString>> scheduledDates(const QString& from) = 0;
  virtual void railwayChosen(bool railway) = 0;
  virtual ~FeeChangePrompts() = default;
};
struct FeeChangePeers {
  StayExchanger exchange;
  // The stay's open uploads reversed at the insurer; false when they were not.
  std::function<bool(const QString& cardNo, qint64 stayId)> reverseUploads;
  insurance::YBExchangeSettings yb;  // the rules' settings (category codes, scheme lists, serial rule)
};
struct FeeChangeOutcome {
  bool ok = false;
  QString caption, message, detail;
  QString centre;           // the new centre, for the success message
  bool nameChanged = false;  // the hospital's name took the centre's (kept whatever follows)
  bool registered = false, registrationCancelled = false;
};
FeeChangeOutcome ChangeFeeCategory(Database& db, const FeeChangeRequest& r, const FeeChangeSettings& s,
                                   FeeChangePeers& peers, FeeChangePrompts& prompts);

// --- self-pay and the district insurance (TfrmZYSF_ZFZQYB) ---

// Stays without discharge day in category 1 or 10; a blank box adds no condition.
PickRows SearchSwitchStays(Database& db, const FeeStaySearch& s, const QString& sex);
// The two categories, and the centres of a category (YBLB00 descending).
QStringList SwitchCategoryNames(Database& db);
QStringList CentresOfCategory(Database& db, const QString& category);
struct SwitchOutcome {
  QString message, detail;
  bool ok() const { return message.isEmpty(); }
};
// SP_ZY_ZFZQYB_EDIT00 in a transaction of its own, committed on success.
SwitchOutcome SwitchSelfPayDistrict(Database& db, qint64 patientId, qint64 stayId, const QString& category,
                                    const QString& centre, const QString& stays, const QString& name, int earlierStays,
                                    const Money& paid, const Operator& op);

// The patient category sent with an unsent change to "医保" (BRLBMC of the
// centre's insurance centre), else `fallback`.
QString PatientCategoryText(Database& db, const QString& newCategory, bool noSend, const QString& centre,
                            const QString& fallback);
// The later of two "YYYYMMDD" texts.
QString MaxStr(const QString& a, const QString& b);

}  // namespace his::patients
