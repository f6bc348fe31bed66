#pragma once
// Which settlement kinds a stay is offered when it is settled, or settled
// again: self-pay, the ordinary insurance, the maternity insurance or the
// third (health-care) scheme, and whether an insurance reversal is sent.
// The settlement window and the re-settlement window differ in a few
// points, which are the options. Reads the maternity rules; throws DbError.
#include <QString>

#include "core/db/database.h"
#include "insurance/yb_exchange_service.h"

namespace his::settlement {

struct SettleKindInputs {
  int fee = 0;                    // FBBH00: 3 insured
  QString admissionCategory;      // RYLB00
  QString interfaceKindUpper;     // Login.INI [OTHER] YBJKLB, upper case
  qint64 patient = 0, stay = 0;
  QString thirdSchemeMember;      // the stay's SFBJ00, "1" a member
  QString thirdSchemeParam;       // ZY_SFQYBJYBJK
  // The settlement window also takes a work-injury admission as maternity.
  bool workInjuryIsMaternity = false;
  // The re-settlement window takes the maternity choice back when the
  // maternity interface is off (ZY_GSSYJKQY "N") whatever made it.
  bool maternityOffUnchecks = false;
};

enum class SettleKind { SelfPay, Ordinary, Maternity, Third };

struct SettleKindOptions {
  bool panelShown = false;   // the kinds are offered (an insured stay)
  SettleKind checked = SettleKind::SelfPay;
  bool thirdEnabled = false;
  bool noReversal = true;    // cbYBCX: send no insurance reversal
  bool setInterfaceKind = false;
  QString interfaceKind;     // "sy" or empty, when setInterfaceKind
  bool syInterface = false, syDisease = false;
  QString mainDiagnosis;
};

SettleKindOptions ChooseSettleKind(Database& db, const insurance::YBExchangeSettings& s, const SettleKindInputs& in);

}  // namespace his::settlement
