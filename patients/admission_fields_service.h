#pragma once
// What the new-patient desk's fields look up while the cashier types: a
// patient already known by the identity number or by the name (then he is
// admitted as a returning patient through the finder), the desk's default
// service range, and the lists the service-range and relation pop-ups offer.
// No widgets; every typed value reaches SQL bound.
#include <QList>
#include <QString>

#include "core/db/database.h"
#include "core/pickers/pick_list_service.h"

namespace his::patients {

// The question when a patient with this document kind and number (compared
// trimmed, the number without regard to case) is known: with a stay
// "存在相同身份证号的病人住院记录，是否按复诊病人入院？", without one
// "存在相同身份证号的病人，是否按复诊病人入院？"; "" when nobody has it.
QString SameIdentityQuestion(Database& db, const QString& documentKind, const QString& identityNo);
// The finder's list for those patients, oldest record first.
PickRows PatientsWithIdentity(Database& db, const QString& documentKind, const QString& identityNo);
// The stays of patients of this name with what the finder reads of each
// patient; empty when no patient of that name has a stay.
PickRows StaysOfPatientsNamed(Database& db, const QString& name);

// True when the insurance centre of that name is a rural cooperative scheme
// (SFXNH0 "1").
bool IsRuralCentre(Database& db, const QString& centreName);

// The service range a new patient starts with: the first of the list.
QString DefaultServiceRange(Database& db);

// The pop-up lists: table, shown columns and the condition with its binds.
struct PopupList {
  QString table;
  QStringList fields;  // four lines per column, as the lookup edit takes them
  int fieldCount = 0;
  QString codeField, nameField, pinyinField, wubiField;
  QString filter;
  Binds binds;
};
// Service ranges; the name is the first column.
PopupList ServiceRangeList();
// Relations of a contact to the patient; the name is the second column.
PopupList RelationList();
// Occupations (general dictionary, list "病人职业信息维护"); the name is the
// first column, so a chosen row leaves its name in the lookup.
PopupList OccupationList();

// The other attributes a patient may carry, in code order.
struct OtherAttribute {
  QString name, code;
};
QList<OtherAttribute> OtherAttributes(Database& db);

}  // namespace his::patients
