#pragma once
// The insurance account query: the cashier swipes the insurance card, the
// insurance client program answers what the centre knows of the insured
// person (card and insured numbers, name, sex, age, employer, work status,
// region, centre, validity, card state, personal account balance); and,
// when the hospital's record of the patient differs from that, bringing the
// record's insurance card number and categories in line with it.
// No widgets: the swipe runs on the exchange cycle given, the questions go
// to the functions given; every value reaches SQL bound.
#include <QString>
#include <functional>

#include "core/db/database.h"
#include "insurance/yb_exchange.h"
#include "insurance/yb_sequences_service.h"

namespace his::insurance {

// The swipe operations the query can use.
inline const QString kOutpatientSwipe = QStringLiteral("门诊挂号_刷卡");
inline const QString kInpatientSwipe = QStringLiteral("住院收费_刷卡");

struct AccountQuerySettings {
  bool askWorkInjury = false;  // ZY_SFXMYBJK "Y": a work-injury patient swipes his own way
  bool hasRailwayYB = false;   // the railway insurance category exists
  bool railway = false;        // after the question: a railway-insurance patient (set by the query)
  QString maleCode;            // SF_YBBRXB
  QString ruralMaleCode;       // ZY_NBBRXB
};

// What the query shows, trimmed.
struct YBAccountView {
  QString cardNo, insuredNo, centre, name, sex, age, employer, workStatus, region, valid, cardState, balance;
};

// Asks for the card, sends the swipe (kOutpatientSwipe, else the inpatient
// swipe) and waits. True when the wait ended OK; `view` then holds the reply.
// A refused request or another end of the wait leaves `view` as it was.
bool QueryYBAccount(YBExchangeValues& v, const YBCycle& cycle, AccountQuerySettings& s, const QString& swipeOperation,
                    YBAccountView* view);

// What the synchronisation tells the cashier: a caption ("" for a plain box)
// and a text; both empty when there is nothing to say.
struct AccountSyncResult {
  QString caption;
  QString text;
  bool changed = false;
};
// Brings the patient's insurance card number (YBKH00), insured-person class
// (YBBRLB), insurance category (YBLB00) and work status (BRZTQK) in line with
// the query's view, after `confirm` agreed to the question; commits.
AccountSyncResult SyncPatientWithYBAccount(Database& db, qint64 patientId, const YBAccountView& view,
                                           const std::function<bool(const QString& question)>& confirm);

}  // namespace his::insurance
