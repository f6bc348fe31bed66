// What the demo program's patient-record desks work on: a blank card of the
// hospital's stock, 刘芳's own self-pay record with its card (her insured
// record links to it on the inpatient information form), and 何军, whose
// earlier stay was registered under a second record, which 病人ID转换 joins
// to the record of his card.
#include "schema/schema.h"

namespace his::schema {

namespace {

constexpr qint64 kSelfPayRecord = 90201;  // 刘芳, self-pay
constexpr qint64 kCardRecord = 90203;     // 何军, his card P0121 and his last stay
constexpr qint64 kSecondRecord = 90202;   // 何军, an earlier stay under another id

void Patient(Database& db, qint64 id, const char* mrn, const char* name, const char* sex, const char* birth,
             const char* phone) {
  db.exec("insert into BM_BRXXB0 (BRID00, MRN000, BRXM00, BRXB00, BRCSRQ, FBBH00, YBLB00, BRZJLX, BRZJBH, BRLXDH,"
          " ZYZT00, SFYX00) values (:b, :m, :n, :x, :c, 1, '0', '身份证', '', :d, '0', 'Y')",
          {{":b", id}, {":m", QString::fromLatin1(mrn)}, {":n", QString::fromUtf8(name)}, {":x", QString::fromUtf8(sex)},
           {":c", QString::fromLatin1(birth)}, {":d", QString::fromLatin1(phone)}});
}

// A self-pay stay, discharged and settled, with its empty deposit account.
void DischargedStay(Database& db, qint64 stay, qint64 patient, const char* number, const char* mrn,
                    const char* admitted, const char* discharged) {
  db.exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, MRN000, XM0000, XB0000, CSRQ00, FBBH00, YBLB00, YBZYH0,"
          " RYRQ00, RYSJ00, CYRQ00, CYSJ00, RYBQ00, RZKS00, DQBQ00, DQKS00, BRZT00, LBBH00, BRRYCS)"
          " values (:z, :b, :h, :m, '何军', '男', '19660606', 1, '0', '0', :r, '09:00:00', :c, '10:00:00', 301, 201,"
          " 301, 201, '4', '2', 1)",
          {{":z", stay}, {":b", patient}, {":h", QString::fromLatin1(number)}, {":m", QString::fromLatin1(mrn)},
           {":r", QString::fromLatin1(admitted)}, {":c", QString::fromLatin1(discharged)}});
  if (db.scalar("select count(*) from ZY_BRZHXX where BRID00 = :b and JFLBID = 2", {{":b", patient}}).toInt() == 0)
    db.exec("insert into ZY_BRZHXX (BRID00, JFLBID, SFDJ00, XJYE00, ZZYE00, ZYE000, YXQFJE, YKZYE0)"
            " values (:b, 2, '0', 0, 0, 0, 0, 0)",
            {{":b", patient}});
}

// A card of the hospital as the card reader finds it: number and inner number alike.
void Card(Database& db, const QString& number, const QVariant& patient, const char* state) {
  db.exec("insert into IC_YHXX00 (ICKH00, ICKNBH, BRID00, ICKMM0, ZT0000) values (:kh, :kh2, :br, '', :zt)",
          {{":kh", number}, {":kh2", number}, {":br", patient}, {":zt", QString::fromLatin1(state)}});
}

}  // namespace

void seedPatientRecordsDemo(Database& db) {
  if (db.scalar("select count(*) from BM_BRXXB0 where BRID00 = :b", {{":b", kSelfPayRecord}}).toInt() > 0) return;
  // A blank card: in the stock, nobody's yet.
  Card(db, QStringLiteral("P0900"), QVariant(QMetaType(QMetaType::LongLong)), "0");

  Patient(db, kSelfPayRecord, "Z0000000102", "刘芳", "女", "19850620", "13900000102");
  Card(db, QStringLiteral("Z0102"), kSelfPayRecord, "1");

  Patient(db, kCardRecord, "0000000121", "何军", "男", "19660606", "13900000121");
  Card(db, QStringLiteral("P0121"), kCardRecord, "1");
  DischargedStay(db, 521, kCardRecord, "0000000121", "0000000121", "20260201", "20260210");
  Patient(db, kSecondRecord, "M0000000122", "何军", "男", "19660606", "13900000121");
  Card(db, QStringLiteral("P0122"), kSecondRecord, "1");
  DischargedStay(db, 522, kSecondRecord, "0000000122", "M0000000122", "20250105", "20250112");
  db.commit();
}

}  // namespace his::schema
