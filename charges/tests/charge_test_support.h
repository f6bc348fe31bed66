#pragma once
// A stay to charge: the patient, the stay and (optionally) its deposit
// account, on top of the demo hospital's master data.
#include <QString>

#include "core/db/database.h"
#include "charges/charge_entry_service.h"
#include "core/db/money.h"

namespace his::charges::testing {

struct StaySpec {
  qint64 patient = 500001;
  qint64 stay = 600001;
  QString inpatientNo = QStringLiteral("Z0001");
  QString name = QStringLiteral("测试病人");
  int fee = 1;
  QString insurance = QStringLiteral("0");
  QString patientCategory = QStringLiteral("0");
  QString insuranceStayNo = QStringLiteral("0");
  int account = 2;  // the stay's account category; 0 none
  Money deposit = Money::fromCents(100000);
  Money arrears;
  QString discharged;  // CYRQ00
  int ward = 301, dept = 201, doctor = 3001;
  QString bed = QStringLiteral("A12");
  QString state = QStringLiteral("2");
};

// The test's n-th stay (n from 2 to 9) beside the first: a patient, stay and
// inpatient number of its own.
inline StaySpec AnotherStay(int n) {
  StaySpec s;
  s.patient = 500000 + n;
  s.stay = 600000 + n;
  s.inpatientNo = QStringLiteral("Z000") + QString::number(n);
  return s;
}

inline void SeedStay(Database& db, const StaySpec& s) {
  db.exec("insert into BM_BRXXB0 (BRID00, BRXM00, BRXB00, FBBH00, YBLB00, YBBRLB, MRN000, BRZJBH, BRDH00) "
          "values (:br, :xm, '男', :fb, :yb, :lb, :mrn, '110101199001011234', '13800000000')",
          {{":br", s.patient}, {":xm", s.name}, {":fb", s.fee}, {":yb", s.insurance}, {":lb", s.patientCategory},
           {":mrn", QStringLiteral("M") + s.inpatientNo}});
  db.exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, MRN000, XM0000, XB0000, FBBH00, YBLB00, YBBRLB, YBZYH0, "
          "LBBH00, RYRQ00, RYCWH0, RYBQ00, DQBQ00, DQKS00, SXYS00, BRZT00, CYRQ00) "
          "values (:zy, :br, :zyh, :mrn, :xm, '男', :fb, :yb, :lb, :ybzyh, :jf, '20261201', :cw, :bq, :bq, :ks, :ys, "
          ":zt, :cy)",
          {{":zy", s.stay}, {":br", s.patient}, {":zyh", s.inpatientNo}, {":mrn", QStringLiteral("M") + s.inpatientNo},
           {":xm", s.name}, {":fb", s.fee}, {":yb", s.insurance}, {":lb", s.patientCategory},
           {":ybzyh", s.insuranceStayNo}, {":jf", QString::number(s.account)}, {":cw", s.bed}, {":bq", s.ward},
           {":ks", s.dept}, {":ys", s.doctor}, {":zt", s.state},
           {":cy", s.discharged.isEmpty() ? QVariant(QString()) : QVariant(s.discharged)}});
  if (s.discharged.isEmpty()) db.exec("update ZY_BRXXB0 set CYRQ00 = null where ZYID00 = :zy", {{":zy", s.stay}});
  if (s.account != 0)
    db.exec("insert into ZY_BRZHXX (BRID00, JFLBID, SFDJ00, XJYE00, ZZYE00, ZYE000, YXQFJE, YKZYE0) "
            "values (:br, :jf, '0', :je, 0, :je, :qf, :je)",
            {{":br", s.patient}, {":jf", s.account}, {":je", s.deposit.toVariant()}, {":qf", s.arrears.toVariant()}});
  db.commit();
}

// An uncharged prescription of the stay with one drug line per amount.
inline void SeedPrescription(Database& db, const QString& serial, qint64 stay, const QList<Money>& amounts,
                             const QString& state = QStringLiteral("0")) {
  db.exec("insert into YF_ZYCF00 (CFLSH0, ZYID00, CFZT00, SFXJJZ, CFZJE0, KDKS00, KDYS00, YFBH00) "
          "values (:s, :zy, :zt, '0', 0, 201, 3001, 201)",
          {{":s", serial}, {":zy", stay}, {":zt", state}});
  static qint64 line = 90000;
  for (const Money& m : amounts)
    db.exec("insert into YF_ZYCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, YPDW00, YPDJ00, YPSL00, YPJE00) "
            "values (:id, :s, 26, '氯化钠注射液', '250ml', '瓶', :je, 1, :je)",
            {{":id", ++line}, {":s", serial}, {":je", m.toVariant()}});
  db.commit();
}

// An uncharged medical-tech document of the stay over the given items.
inline void SeedMedicalDocument(Database& db, qint64 no, qint64 stay, const QList<int>& items) {
  db.exec("insert into YJ_YW0000 (YJDJH0, ZYID00, SFDJH0, KDKS00, KDYS00) values (:n, :zy, 0, 201, 3001)",
          {{":n", no}, {":zy", stay}});
  static qint64 line = 80000;
  for (int item : items)
    db.exec("insert into YJ_YWMX00 (YJMXID, YJDJH0, SFXMID, XMSL00) values (:id, :n, :xm, 1)",
            {{":id", ++line}, {":n", no}, {":xm", item}});
  db.commit();
}

// A save of the stay's rows by the demo cashier on the deposit account.
inline SaveRequest StayRequest(const StaySpec& s, std::vector<ChargeRow> rows) {
  SaveRequest r;
  r.stay = s.stay;
  r.patient = s.patient;
  r.inpatientNo = s.inpatientNo;
  r.patientName = s.name;
  r.categoryName = QStringLiteral("住院预交金");
  r.feeCategory = s.fee;
  r.operatorId = 1001;
  r.operatorName = QStringLiteral("王收费");
  r.operatorDept = 101;
  r.rows = std::move(rows);
  return r;
}

// The demo cashier's current invoice serial.
inline QString CurrentInvoiceSerial(Database& db) {
  return db.scalar("select PJDQH0 from BM_PJLYQK where PJLXBM = 3 and PJSYR0 = 1001 and SYBZ00 = 'Y'").toString().trimmed();
}

// The request as the desk hands it over: a charge settled at once prints on
// the cashier's current invoice, and the grid's prescriptions and documents
// go with it.
inline void ReadyToSave(Database& db, SaveRequest& r) {
  r.invoiceText = CurrentInvoiceSerial(db);
  const RecalcResult calc = RecalcGrid(r.rows, false);
  r.prescriptions = calc.prescriptions;
  r.documents = calc.documents;
}

inline Money MoneyAt(Database& db, const QString& sql, const Binds& binds = {}) {
  return Money::fromVariant(db.scalar(sql, binds));
}

}  // namespace his::charges::testing
