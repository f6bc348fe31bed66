// The schema's corrections of a stay's number and of a patient's id.
//
// SP_ZY_BRZYH0_EDIT00 gives a stay still in hospital a new inpatient number:
// every row that carries the stay's number (each table holding both ZYH000
// and ZYID00, rows of that stay) and the group stays that name it as their
// group's number (TTZYH0). It refuses a blank number, a stay that is unknown
// or discharged, the stay's own number, and a number a stay of another
// patient holds.
//
// SP_ZY_CHANGEBRID00 joins two records of one person: every row of the
// record's id (AS_VZYBRID, the id found by the record number) moves to the
// card's id (AS_VMZBRID): each table's BRID00, the group id TTBRID and the
// self-pay link ZFBRID. Accounts of one category that both hold are merged
// into the card's (balances added to the cent; the card's limits stay), the
// blacklist entry follows the person, the card's patient is in hospital when
// either was, and the record's patient row is kept, marked as no longer valid
// (SFYX00 'N') and out of hospital. It refuses unknown or equal ids and a
// record already joined.
//
// Both write nothing when they refuse and commit only when called with
// AS_COMMIT other than "N".
#include <QSqlQuery>

#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "schema/procedures/patients/patients_procedures.h"

namespace his::schema::procedures {

namespace {

const QString kBlacklistList = QStringLiteral("黑名单病人信息维护");

void renumberStay(ProcCall& c) {
  Database& db = c.db();
  const qint64 stay = qRound64(c.number("as_olzyid"));
  const QString number = c.text("as_newzyh");
  if (number.isEmpty()) return c.fail(QStringLiteral("请先输入病人的新住院号!"));
  QSqlQuery q = db.select("select BRID00, ZYH000, CYRQ00 from ZY_BRXXB0 where ZYID00 = :lvZYID00 for update",
                          {{":lvZYID00", stay}});
  if (!q.next()) return c.fail(QStringLiteral("病人的住院信息不存在,不能修改住院号!"), QString::number(stay));
  const qint64 patient = q.value(0).toLongLong();
  const QString old = q.value(1).toString().trimmed();
  const bool discharged = !q.value(2).toString().trimmed().isEmpty();
  q.finish();
  if (discharged) return c.fail(QStringLiteral("病人已出院,不能修改住院号!"), old);
  if (number == old)
    return c.fail(QStringLiteral("该病人的住院号已是正确的,请重新输入该病人新的住院号!"), old);
  QSqlQuery other = db.select("select XM0000 from ZY_BRXXB0 where ZYH000 = :lvZYH000 and BRID00 <> :lvBRID00",
                              {{":lvZYH000", number}, {":lvBRID00", patient}});
  if (other.next())
    return c.fail(QStringLiteral("住院号[%1]已被病人[%2]使用,不能修改!").arg(number, other.value(0).toString().trimmed()));
  other.finish();
  for (const QString& table : db.tablesWithColumns({"ZYH000", "ZYID00"})) {
    requireSqlTable(table);
    db.exec(QStringLiteral("update %1 set ZYH000 = :lvZYH000 where ZYID00 = :lvZYID00").arg(table),
            {{":lvZYH000", number}, {":lvZYID00", stay}});
  }
  db.exec("update ZY_BRXXB0 set TTZYH0 = :lvZYH000 where TTZYID = :lvZYID00",
          {{":lvZYH000", number}, {":lvZYID00", stay}});
}

// The balances an account holds, added when two accounts of one category
// become one; limits, password and state stay the card's.
const char* const kAccountSums[] = {"XJYE00", "ZZYE00", "ZYE000", "YBYJS0", "YBYZF0", "YKZYE0",
                                    "WJSJE0", "TTDJJE", "TTXFJE", "YZCS00", "YZYBJE"};

void mergeAccounts(ProcCall& c, qint64 from, qint64 into) {
  Database& db = c.db();
  QStringList columns;
  for (const char* col : kAccountSums) columns << QString::fromLatin1(col);
  const QString list = columns.join(", ");
  QSqlQuery q = db.select(QStringLiteral("select JFLBID, %1 from ZY_BRZHXX where BRID00 = :lvBRID00 order by JFLBID").arg(list),
                          {{":lvBRID00", from}});
  struct Account {
    int category;
    QVariantList values;
  };
  QList<Account> accounts;
  while (q.next()) {
    Account a{q.value(0).toInt(), {}};
    for (int i = 0; i < columns.size(); ++i) a.values << q.value(i + 1);
    accounts << a;
  }
  q.finish();
  for (const Account& a : accounts) {
    QSqlQuery mine = db.select(
        QStringLiteral("select %1 from ZY_BRZHXX where BRID00 = :lvBRID00 and JFLBID = :lvJFLBID").arg(list),
        {{":lvBRID00", into}, {":lvJFLBID", a.category}});
    if (!mine.next()) {
      mine.finish();
      db.exec("update ZY_BRZHXX set BRID00 = :lvINTO where BRID00 = :lvFROM and JFLBID = :lvJFLBID",
              {{":lvINTO", into}, {":lvFROM", from}, {":lvJFLBID", a.category}});
      continue;
    }
    QStringList sets;
    Binds binds{{":lvBRID00", into}, {":lvJFLBID", a.category}};
    for (int i = 0; i < columns.size(); ++i) {
      // A column neither account has filled stays empty.
      if (a.values.at(i).isNull() && mine.value(i).isNull()) continue;
      const Money sum = Money::fromVariant(a.values.at(i)) + Money::fromVariant(mine.value(i));
      if (!sum.fitsColumn())
        return c.fail(QStringLiteral("病人账户合并后金额超出范围,不能转换!"), columns.at(i));
      sets << QStringLiteral("%1 = :v%2").arg(columns.at(i)).arg(i);
      binds.emplace_back(QStringLiteral(":v%1").arg(i), sum.toVariant());
    }
    mine.finish();
    if (!sets.isEmpty())
      db.exec(QStringLiteral("update ZY_BRZHXX set %1 where BRID00 = :lvBRID00 and JFLBID = :lvJFLBID").arg(sets.join(", ")),
              binds);
    db.exec("delete from ZY_BRZHXX where BRID00 = :lvFROM and JFLBID = :lvJFLBID",
            {{":lvFROM", from}, {":lvJFLBID", a.category}});
  }
}

// The blacklist entry (BM_TYZD00, keyed by the id as text) follows the
// person: moved when the card's patient has none, else merged into his.
void mergeBlacklist(Database& db, qint64 from, qint64 into) {
  const Binds from_{{":lvZDMC00", kBlacklistList}, {":lvBH0000", QString::number(from)}};
  const QVariant fromValid =
      db.scalar("select max(YXBZ00) from BM_TYZD00 where ZDMC00 = :lvZDMC00 and BH0000 = :lvBH0000", from_);
  if (fromValid.isNull()) return;
  const Binds into_{{":lvZDMC00", kBlacklistList}, {":lvBH0000", QString::number(into)}};
  if (db.scalar("select count(*) from BM_TYZD00 where ZDMC00 = :lvZDMC00 and BH0000 = :lvBH0000", into_).toInt() == 0) {
    db.exec("update BM_TYZD00 set BH0000 = :lvINTO where ZDMC00 = :lvZDMC00 and BH0000 = :lvBH0000",
            {{":lvINTO", QString::number(into)}, {":lvZDMC00", kBlacklistList},
             {":lvBH0000", QString::number(from)}});
    return;
  }
  if (fromValid.toString().trimmed() == QLatin1String("1"))
    db.exec("update BM_TYZD00 set YXBZ00 = '1' where ZDMC00 = :lvZDMC00 and BH0000 = :lvBH0000", into_);
  db.exec("delete from BM_TYZD00 where ZDMC00 = :lvZDMC00 and BH0000 = :lvBH0000", from_);
}

void changePatientId(ProcCall& c) {
  Database& db = c.db();
  const qint64 into = qRound64(c.number("as_Vmzbrid"));
  const qint64 from = qRound64(c.number("as_Vzybrid"));
  if (into <= 0 || from <= 0) return c.fail(QStringLiteral("病人的病人ID不能为空,请检查后在操作!"));
  if (into == from) return c.fail(QStringLiteral("病人ID相同,病案号与就诊卡已对应无需在对应"));
  QSqlQuery q = db.select("select BRID00, NVL(SFYX00, 'Y'), ZYZT00 from BM_BRXXB0 where BRID00 in (:lvA, :lvB)"
                          " order by BRID00 for update",
                          {{":lvA", into}, {":lvB", from}});
  QString fromValid, fromInHospital;
  int found = 0;
  while (q.next()) {
    ++found;
    if (q.value(0).toLongLong() == from) {
      fromValid = q.value(1).toString().trimmed();
      fromInHospital = q.value(2).toString().trimmed();
    }
  }
  q.finish();
  if (found < 2) return c.fail(QStringLiteral("病人信息不存在,不能转换!"), QString("%1/%2").arg(into).arg(from));
  if (fromValid == QLatin1String("N"))
    return c.fail(QStringLiteral("该病人ID已转换过,不能再次转换!"), QString::number(from));

  mergeAccounts(c, from, into);
  if (c.failed()) return;
  for (const char* column : {"BRID00", "TTBRID", "ZFBRID"}) {
    for (const QString& table : db.tablesWithColumns({QString::fromLatin1(column)})) {
      // The record's own patient row stays as it is; the accounts are merged above.
      if (QLatin1String(column) == QLatin1String("BRID00") &&
          (table == QLatin1String("BM_BRXXB0") || table == QLatin1String("ZY_BRZHXX")))
        continue;
      requireSqlTable(table);
      db.exec(QStringLiteral("update %1 set %2 = :lvINTO where %2 = :lvFROM").arg(table, QLatin1String(column)),
              {{":lvINTO", into}, {":lvFROM", from}});
    }
  }
  // A link between the two records would now link the person to himself.
  if (db.hasTable("BM_BRXTB0")) db.exec("delete from BM_BRXTB0 where BRID00 = ZFBRID");
  mergeBlacklist(db, from, into);
  if (fromInHospital == QLatin1String("1"))
    db.exec("update BM_BRXXB0 set ZYZT00 = '1' where BRID00 = :lvINTO", {{":lvINTO", into}});
  db.exec("update BM_BRXXB0 set SFYX00 = 'N', ZYZT00 = '0' where BRID00 = :lvFROM", {{":lvFROM", from}});
}

}  // namespace

void registerStayCorrectionProcedures() {
  procs::registerProcedure({"SP_ZY_BRZYH0_EDIT00", renumberStay, true});
  procs::registerProcedure({"SP_ZY_CHANGEBRID00", changePatientId, true});
}

}  // namespace his::schema::procedures
