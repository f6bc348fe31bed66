// The schema's corrections of a patient's record.
//
// SP_SF_BRXXB0_EDIT00 writes the patient row (BM_BRXXB0) from the parameters
// the caller sets; a parameter not set keeps its column, and so does an
// empty insurance category (AS_YBLB00: the centre was not known). Texts are
// stored trimmed; the fee category comes by name (AS_FBMC00), the contracted
// unit's id (AD_TYDWID) may be null; the transfer type (AS_CSLX00) goes to
// the stays in hospital. A new name, sex or birth date reaches the
// patient's stays not yet discharged and, for the name, their charge
// documents. It refuses an unknown patient, an empty name, an unknown fee
// category and a record number another patient holds, and writes nothing
// then.
//
// SP_ZY_ICK000_CHANGE registers a card to a patient: the card becomes his
// valid card and his previous card (AS_OLDKH0), when named, is void. A card
// valid for another patient or an employee is refused.
//
// Both commit only when called with AS_COMMIT other than "N".
#include <QSqlQuery>

#include "core/db/stored_proc.h"
#include "schema/procedures/patients/patients_procedures.h"

namespace his::schema::procedures {

namespace {

// Parameter and column, in the order the columns are written.
const std::pair<const char*, const char*> kTextColumns[] = {
    {"as_MRN000", "MRN000"}, {"as_BRBLH0", "BRBLH0"}, {"as_BRGFZH", "BRGFZH"}, {"as_BRXM00", "BRXM00"},
    {"as_BRXB00", "BRXB00"}, {"as_BRXX00", "BRXX00"}, {"as_BRCSRQ", "BRCSRQ"}, {"as_BRHYZK", "BRHYZK"},
    {"as_BRZY00", "BRZY00"}, {"as_BRMZ00", "BRMZ00"}, {"as_BRGJ00", "BRGJ00"}, {"as_BRZJLX", "BRZJLX"},
    {"as_BRZJBH", "BRZJBH"}, {"as_BRDYFW", "BRDYFW"}, {"as_BRDH00", "BRDH00"}, {"as_GZDWDH", "GZDWDH"},
    {"as_BRGRDH", "BRGRDH"}, {"as_BRLXDH", "BRLXDH"}, {"as_BRJTDZ", "BRJTDZ"}, {"as_BRYB00", "BRYB00"},
    {"as_BRYB01", "BRYB01"}, {"as_TSSXMC", "TSSXMC"}, {"as_TYDWMC", "TYDWMC"}, {"as_BRLXGX", "BRLXGX"},
    {"as_BRLXXM", "BRLXXM"}, {"as_BRLXDZ", "BRLXDZ"}, {"as_BRZTQK", "BRZTQK"}, {"as_BRJKQK", "BRJKQK"},
    {"as_BRLX00", "BRLX00"}, {"as_YBICKH", "YBKH00"}, {"as_YBID00", "YBID00"},
    {"as_SFSY00", "SFSY00"}, {"as_SFBJ00", "SFBJ00"}, {"as_JG0000", "JG0000"}, {"as_HZDWMC", "HZDWMC"},
    {"as_CZYXM0", "CZYXM0"}, {"as_BRSZSF", "BRSZSF"}, {"as_BRSZS0", "BRSZS0"}, {"as_BRSZZ0", "BRSZZ0"},
    {"as_BRSZC0", "BRSZC0"}};

void editPatient(ProcCall& c) {
  Database& db = c.db();
  const qint64 patient = qRound64(c.number("ad_BRID00"));
  QSqlQuery q = db.select("select BRXM00, BRXB00, BRCSRQ from BM_BRXXB0 where BRID00 = :lvBRID00 for update",
                          {{":lvBRID00", patient}});
  if (!q.next()) return c.fail(QStringLiteral("病人信息不存在,不能修改!"), QString::number(patient));
  const QString oldName = q.value(0).toString().trimmed(), oldSex = q.value(1).toString().trimmed(),
                oldBirth = q.value(2).toString().trimmed();
  q.finish();
  if (c.has("as_BRXM00") && c.text("as_BRXM00").isEmpty()) return c.fail(QStringLiteral("病人姓名不能为空!"));
  if (c.has("as_MRN000") && !c.text("as_MRN000").isEmpty() &&
      db.scalar("select count(*) from BM_BRXXB0 where MRN000 = :lvMRN000 and BRID00 <> :lvBRID00"
                " and NVL(SFYX00, 'Y') <> 'N'",
                {{":lvMRN000", c.text("as_MRN000")}, {":lvBRID00", patient}})
              .toLongLong() > 0)
    return c.fail(QStringLiteral("病历号[%1]已被其他病人使用,请重新输入!").arg(c.text("as_MRN000")));

  QStringList sets;
  Binds binds{{":lvBRID00", patient}};
  int n = 0;
  const auto set = [&](const QString& column, const QVariant& value) {
    const QString bind = QStringLiteral(":v%1").arg(n++);
    sets << column + QStringLiteral(" = ") + bind;
    binds.emplace_back(bind, value);
  };
  for (const auto& [param, column] : kTextColumns)
    if (c.has(QLatin1String(param))) set(QLatin1String(column), c.text(QLatin1String(param)));
  if (c.has("as_FBMC00")) {
    const QVariant fee =
        db.scalar("select FBBH00 from BM_BRFBB0 where FBMC00 = :lvFBMC00", {{":lvFBMC00", c.text("as_FBMC00")}});
    if (fee.isNull()) return c.fail(QStringLiteral("请所输入的费别不是有效的费别,请重新输入!"), c.text("as_FBMC00"));
    set(QStringLiteral("FBBH00"), fee);
  }
  if (c.has("as_YBLB00") && !c.text("as_YBLB00").isEmpty()) set(QStringLiteral("YBLB00"), c.text("as_YBLB00"));
  if (c.has("ad_TYDWID")) {
    const QVariant unit = c.value("ad_TYDWID");
    set(QStringLiteral("TYDWID"), unit.isNull() || unit.toString().trimmed().isEmpty()
                                      ? QVariant(QMetaType(QMetaType::QString))
                                      : QVariant(QString::number(qRound64(c.number("ad_TYDWID")))));
  }
  if (c.has("ad_CZY000")) set(QStringLiteral("CZY000"), c.integer("ad_CZY000"));
  if (!sets.isEmpty())
    db.exec(QStringLiteral("update BM_BRXXB0 set %1 where BRID00 = :lvBRID00").arg(sets.join(", ")), binds);

  // The transfer type is the stay's: the stays in hospital take it.
  if (c.has("as_CSLX00") && !c.text("as_CSLX00").isEmpty())
    db.exec("update ZY_BRXXB0 set CSLX00 = :lvCSLX00 where BRID00 = :lvBRID00 and CYRQ00 is null",
            {{":lvCSLX00", c.text("as_CSLX00")}, {":lvBRID00", patient}});

  // The stays in hospital and their documents carry the patient's name, sex and birth date.
  const QString name = c.has("as_BRXM00") ? c.text("as_BRXM00") : oldName;
  const QString sex = c.has("as_BRXB00") ? c.text("as_BRXB00") : oldSex;
  const QString birth = c.has("as_BRCSRQ") ? c.text("as_BRCSRQ") : oldBirth;
  if (name == oldName && sex == oldSex && birth == oldBirth) return;
  const Binds stay{{":lvXM0000", name}, {":lvXB0000", sex}, {":lvCSRQ00", birth}, {":lvBRID00", patient}};
  db.exec("update ZY_BRXXB0 set XM0000 = :lvXM0000, XB0000 = :lvXB0000, CSRQ00 = :lvCSRQ00"
          " where BRID00 = :lvBRID00 and CYRQ00 is null",
          stay);
  if (name != oldName)
    db.exec("update ZY_BRFY00 set XM0000 = :lvXM0000 where ZYID00 in"
            " (select ZYID00 from ZY_BRXXB0 where BRID00 = :lvBRID00 and CYRQ00 is null)",
            {{":lvXM0000", name}, {":lvBRID00", patient}});
}

// The card becomes the patient's valid card (a new row, or the row of a card
// nobody holds valid); the patient's previous card, when named, is void.
void changeCard(ProcCall& c) {
  Database& db = c.db();
  const QString card = c.text("as_ICKH00");
  const qint64 patient = qRound64(c.number("ad_BRID00"));
  if (card.isEmpty()) return c.fail(QStringLiteral("卡号不能为空!"));
  if (db.scalar("select count(*) from BM_BRXXB0 where BRID00 = :lvBRID00", {{":lvBRID00", patient}}).toLongLong() == 0)
    return c.fail(QStringLiteral("病人信息不存在,不能更换卡!"), QString::number(patient));
  QSqlQuery q = db.select("select BRID00, YGBH00, ZT0000 from IC_YHXX00 where ICKH00 = :lvICKH00 for update",
                          {{":lvICKH00", card}});
  bool known = false;
  while (q.next()) {
    known = true;
    const bool valid = q.value(2).toString().trimmed() == QLatin1String("1");
    const bool otherPatient = !q.value(0).isNull() && q.value(0).toLongLong() != patient;
    if (valid && (otherPatient || !q.value(1).isNull()))
      return c.fail(QStringLiteral("卡号[%1]已是其他人的有效卡,不能更换!").arg(card),
                    q.value(0).isNull() ? QStringLiteral("YGBH00=") + q.value(1).toString()
                                        : QStringLiteral("BRID00=") + q.value(0).toString());
  }
  q.finish();
  const QString old = c.text("as_OLDKH0");
  if (!old.isEmpty() && old != card)
    db.exec("update IC_YHXX00 set ZT0000 = '0' where ICKH00 = :lvOLDKH0 and BRID00 = :lvBRID00",
            {{":lvOLDKH0", old}, {":lvBRID00", patient}});
  if (known)
    db.exec("update IC_YHXX00 set BRID00 = :lvBRID00, YGBH00 = null, ZT0000 = '1' where ICKH00 = :lvICKH00",
            {{":lvBRID00", patient}, {":lvICKH00", card}});
  else
    db.exec("insert into IC_YHXX00 (ICKH00, BRID00, ZT0000) values (:lvICKH00, :lvBRID00, '1')",
            {{":lvICKH00", card}, {":lvBRID00", patient}});
}

}  // namespace

void registerPatientRecordProcedures() {
  procs::registerProcedure({"SP_SF_BRXXB0_EDIT00", editPatient, true});
  procs::registerProcedure({"SP_ZY_ICK000_CHANGE", changeCard, true});
}

}  // namespace his::schema::procedures
