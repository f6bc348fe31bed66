#pragma once
// The demo's own stays and charges as the demo seeds write them: a patient
// with a stay in hospital (insured under the city insurance, else self-pay),
// the patient's card and bed, and a charge document of lines.
#include <QtGlobal>
#include <QList>
#include <QString>
#include <cstdint>

#include "core/db/database.h"
#include "core/db/money.h"

namespace his::schema {

struct DemoStay {
  qint64 patient, stay;
  const char* number;
  const char* name;
  const char* sex;
  const char* birth;
  int ward;
  const char* bed;
  bool insured;
};
// The patient, the stay in its ward (admitted 2026-03-01 09:00, state "2"),
// the card "P" + the number's last four digits, the bed taken.
void SeedDemoStay(Database& db, const DemoStay& s);

// One charge line: the item (BM_YYSFXM.SFXMID), its price and quantity.
struct DemoLine { int item; const char* name; const char* unit; std::int64_t priceCents; int qty; };
struct DemoDocument { qint64 stay; const char* baby; const char* day; QList<DemoLine> lines; };
// The document (unsettled, self-paid in full) and its lines; gives its
// number, and its total in *total.
qint64 SeedDemoDocument(Database& db, const DemoDocument& d, Money* total);
// The stay's open charges settled on the day ("YYYYMMDD") at the time by
// the system administrator, the patient's part their whole amount; the
// patient pays `atDesk` more at the desk in cash (the rest came from
// deposits). Its items and settled lines written; gives its number.
qint64 SeedDemoSettlement(Database& db, qint64 stay, const QString& day, const char* time, const Money& atDesk);
// The deposit paid in cash on admission (account 2), on its receipt; its
// document. The account itself is the caller's.
qint64 SeedDeposit(Database& db, const DemoStay& s, const Money& amount);

}  // namespace his::schema
