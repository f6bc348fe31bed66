// The schema's side of a newborn's insurance data, each newborn (BQ_JSXX00)
// registered with the insurer under the mother's card and its own
// settlements' charges uploaded there:
//
// SF_ZY_YEJZDH  (kind, stay, settlement, newborn) the newborn's settlement
//     that goes with a settlement of the stay: the settlement itself when it
//     is the newborn's; for a mother's settlement the newborn's latest
//     settlement made since the mother's one before it. Kind "0" (to upload)
//     takes only a settlement not cancelled whose charges the insurer does not
//     hold yet (YBSM04 empty or "0"); kind "1" (to reverse) only one whose
//     charges it holds, cancelled or not, since a cancelled settlement's
//     upload still has to be taken back. Any other kind, an unknown
//     settlement or none found: 0.
// SP_ZY_YBJK00_YEFJ00  the charge lines of the newborn's settlement
//     AD_JZDH00 of stay AD_ZYID00 as a batch of prepared lines (AD_ID0000);
//     a settlement of another stay or owner is refused.
// SF_ZY_CheckS_ICZTMC  (patient, card-state name) the question the admission
//     asks last when the insurer's card state is not one its list calls
//     valid; empty for a valid state (an empty one counts as valid). The
//     patient (0 for one not registered yet) does not change the answer.
#include <QSqlQuery>

#include "core/db/stored_proc.h"
#include "insurance/yb_rules_service.h"
#include "schema/procedures/procedures.h"
#include "schema/procedures/settlement/yb_request_procs.h"

namespace his::schema::procedures {

namespace {

QString Arg(const QVariantList& a, int i) {
  return i < a.size() && !a[i].isNull() ? a[i].toString().trimmed() : QString();
}

// Where a settlement's newborn charges stand with the insurer.
const char* const kNotUploaded = " and coalesce(trim(YBSM04), '') in ('', '0')";
const char* const kUploaded = " and coalesce(trim(YBSM04), '') not in ('', '0')";

QVariant NewbornSettlement(Database& db, const QVariantList& a) {
  const QString kind = Arg(a, 0);
  const qint64 stay = Arg(a, 1).toLongLong(), settlement = Arg(a, 2).toLongLong();
  const QString newborn = Arg(a, 3);
  if ((kind != QLatin1String("0") && kind != QLatin1String("1")) || newborn.isEmpty()) return 0;
  QString state = QLatin1String(kind == QLatin1String("0") ? kNotUploaded : kUploaded);
  if (kind == QLatin1String("0")) state += QStringLiteral(" and coalesce(QXBZ00, '0') <> '1'");
  QSqlQuery own = db.select(QStringLiteral("select trim(coalesce(YEXM00, '')) from ZY_JZB000 "
                                           "where JZDH00 = :lvJZDH00 and ZYID00 = :lvZYID00"),
                            {{":lvJZDH00", settlement}, {":lvZYID00", stay}});
  if (!own.next()) return 0;
  const QString owner = own.value(0).toString();
  own.finish();
  if (owner == newborn)
    return db
        .scalar("select coalesce(max(JZDH00), 0) from ZY_JZB000 where JZDH00 = :lvJZDH00" + state,
                {{":lvJZDH00", settlement}})
        .toLongLong();
  if (!owner.isEmpty()) return 0;  // another newborn's
  const qint64 previous =
      db.scalar("select coalesce(max(JZDH00), 0) from ZY_JZB000 where ZYID00 = :lvZYID00 and JZDH00 < :lvJZDH00 "
                "and coalesce(trim(YEXM00), '') = '' and coalesce(QXBZ00, '0') <> '1'",
                {{":lvZYID00", stay}, {":lvJZDH00", settlement}})
          .toLongLong();
  return db
      .scalar("select coalesce(max(JZDH00), 0) from ZY_JZB000 where ZYID00 = :lvZYID00 and trim(YEXM00) = :lvYEXM00 "
              "and JZDH00 < :lvJZDH00 and JZDH00 > :lvPrevious" + state,
              {{":lvZYID00", stay}, {":lvYEXM00", newborn}, {":lvJZDH00", settlement}, {":lvPrevious", previous}})
      .toLongLong();
}

void NewbornBatch(ProcCall& c) {
  Database& db = c.db();
  c.set("AD_ID0000", 0);
  const qint64 stay = c.integer("AD_ZYID00"), settlement = c.integer("AD_JZDH00");
  const QString newborn = c.text("AD_YEXM00");
  QSqlQuery q = db.select(QStringLiteral("select trim(coalesce(YEXM00, '')) from ZY_JZB000 "
                                         "where JZDH00 = :lvJZDH00 and ZYID00 = :lvZYID00"),
                          {{":lvJZDH00", settlement}, {":lvZYID00", stay}});
  if (!q.next())
    return c.fail(QStringLiteral("找不到该婴儿的结算记录,医保接口数据不能生成!"),
                  QStringLiteral("ZYID00=%1 JZDH00=%2").arg(stay).arg(settlement));
  if (newborn.isEmpty() || q.value(0).toString() != newborn)
    return c.fail(QStringLiteral("该结算记录不属于婴儿%1,医保接口数据不能生成!").arg(newborn),
                  QStringLiteral("ZYID00=%1 JZDH00=%2").arg(stay).arg(settlement));
  q.finish();
  YBBatchRange range;
  range.stay = stay;
  range.settlement = settlement;
  range.owner = newborn;
  c.set("AD_ID0000", PrepareYBBatch(db, range));
}

QVariant CardStateWarning(Database& db, const QVariantList& a) {
  const QString name = Arg(a, 1);
  if (insurance::IsValidYBCardStateName(db, name)) return QString();
  return QStringLiteral("该医保病人的医保卡状态为[%1],不是有效的医保卡,确认继续办理入院登记吗?").arg(name);
}

}  // namespace

void registerNewbornProcedures() {
  procs::registerFunction({QStringLiteral("SF_ZY_YEJZDH"), NewbornSettlement});
  procs::registerProcedure({"SP_ZY_YBJK00_YEFJ00", NewbornBatch, false, false});
  procs::registerFunction({QStringLiteral("SF_ZY_CheckS_ICZTMC"), CardStateWarning});
}

}  // namespace his::schema::procedures
