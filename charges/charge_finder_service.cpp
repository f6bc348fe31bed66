/*
 * Builds one parameterised query over VW_ZY_BRZY00 from the finder's input and judges the rows it
 * returns. SearchStays adds each condition together with its bind, so the text and the values stay
 * in step. PreselectedRow and FirstRowRefusal then look only at the front row, which makes the
 * sort order part of the contract. The rest are small lookups and fixed mappings from a mode word;
 * nothing is remembered between calls.
 */
#include "charges/charge_finder_service.h"

#include "charges/picker_lists_service.h"

namespace his::charges {

PickRows SearchStays(Database& db, const StayQuery& q) {
  // The condition that always holds lets each later piece start with "and", whichever of them
  // apply.
  QString sql = QStringLiteral("select * from VW_ZY_BRZY00 where 1 = 1");
  Binds binds;
  if (q.byCard) {
    if (!q.cardNo.trimmed().isEmpty()) {
      sql += QStringLiteral(" and BRID00 in (select BRID00 from IC_YHXX00 where ICKH00 = :lvICKH00 and ZT0000 = '1')");
      binds.push_back({":lvICKH00", q.cardNo.trimmed()});
    }
  } else {
    if (!q.inpatientNo.trimmed().isEmpty()) {
      sql += QStringLiteral(" and ZYH000 like :lvZYH000");
      // A prefix match: typing 123 finds 123 as well as 1234.
      binds.push_back({":lvZYH000", q.inpatientNo.trimmed() + QLatin1Char('%')});
    }
    if (!q.recordNo.trimmed().isEmpty()) {
      sql += QStringLiteral(" and MRN000 like :lvMRN000");
      binds.push_back({":lvMRN000", q.recordNo.trimmed() + QLatin1Char('%')});
    }
    if (!q.bed.trimmed().isEmpty()) {
      sql += QStringLiteral(" and RYCWH0 like :lvRYCWH0 and CYRQ00 is null");
      // Prefix "A" and bed "12" search for "A12%"; without a prefix the bed alone is matched.
      binds.push_back({":lvRYCWH0", (q.bedPrefix.trimmed() + q.bed.trimmed()).trimmed() + QLatin1Char('%')});
    }
    if (!q.ward.trimmed().isEmpty()) {
      sql += QStringLiteral(" and DQBQMC like :lvDQBQMC and CYRQ00 is null");
      binds.push_back({":lvDQBQMC", q.ward.trimmed() + QLatin1Char('%')});
    }
  }
  if (q.operWardNo != 0) {
    sql += QStringLiteral(" and DQBQ00 = :lvOperWardNo");
    binds.push_back({":lvOperWardNo", q.operWardNo});
  }
  // The branches are opposites on CYRQ00, so a stay is found by kModeAbsconded or by the other
  // modes, not by both. NVL is needed because a null state compared with '9' is not true and would
  // drop the row.
  if (q.mode == kModeAbsconded)
    sql += QStringLiteral(" and BRZT00 = '5' and CYRQ00 is not null");
  else
    sql += QStringLiteral(" and NVL(BRZT00, '0') <> '9' and CYRQ00 is null");
  // A stay whose number is the one typed comes before the stays whose
  // numbers only begin with it, so the row the finder preselects is his.
  if (!q.byCard && !q.inpatientNo.trimmed().isEmpty()) {
    sql += QStringLiteral(" order by case when ZYH000 = :lvZYH000Exact then 0 else 1 end, ZYID00");
    binds.push_back({":lvZYH000Exact", q.inpatientNo.trimmed()});
  } else {
    sql += QStringLiteral(" order by ZYID00");
  }
  QSqlQuery r = db.select(sql, binds);
  return ReadRows(r);
}

// Comparing the front row is enough because SearchStays sorts an exact match first. With 123
// typed, rows 123 and 1234 give 0, while 1234 and 1235 give -1.
int PreselectedRow(const StayQuery& q, const PickRows& rows) {
  if (rows.empty()) return -1;
  const QString typed = q.inpatientNo.trimmed();
  if (q.byCard || typed.isEmpty()) return 0;
  return rows.front().value("ZYH000").toString().trimmed() == typed ? 0 : -1;
}

QString StayDoctorName(Database& db, qint64 doctor) {
  if (doctor <= 0) return {};
  const QVariant name = db.scalar("select ZWXM00 from BM_YGBM00 where YGBH00 = :lvYGBH00", {{":lvYGBH00", doctor}});
  return name.isNull() ? QString() : name.toString().trimmed();
}

QVariantMap StayRow(Database& db, qint64 stay) {
  QSqlQuery q = db.select("select * from VW_ZY_BRZY00 where ZYID00 = :lvZYID00", {{":lvZYID00", stay}});
  const PickRows rows = ReadRows(q);
  return rows.empty() ? QVariantMap() : rows.front().toMap();
}

QString WardBedPrefix(Database& db, int ward) {
  const QVariant v = db.scalar("select CHQZ00 from BM_BMBM00 where BMBH00 = :lvBMBH00", {{":lvBMBH00", ward}});
  return v.isNull() ? QString() : v.toString().trimmed();
}

// The empty test must come first, since the later tests read the front row. Each refusal is tied
// to one mode; in the other modes a found row is accepted.
FinderRefusal FirstRowRefusal(const QString& mode, const PickRows& rows) {
  if (rows.empty()) return FinderRefusal::NothingFound;
  const PickRow& first = rows.front();
  if (mode == kModeInterim && first.value("BRZT00").toString().trimmed() == QLatin1String("3"))
    return FinderRefusal::DischargedByWard;
  const QString fee = first.value("FBBH00").toString().trimmed();
  if (mode == kModeApprovedCharge && (fee == QLatin1String("1") || fee == QLatin1String("3")))
    return FinderRefusal::NoApproval;
  return FinderRefusal::None;
}

QString FinderRefusalText(FinderRefusal r) {
  switch (r) {
    case FinderRefusal::NothingFound: return QStringLiteral("没有找到符合条件的记录！");
    case FinderRefusal::DischargedByWard:
      return QStringLiteral("对于该病人,病区已做出院登记，不允许再对该病人进行中途结算!");
    case FinderRefusal::NoApproval: return QStringLiteral("该病人不能进行费用审批处理!");
    case FinderRefusal::None: break;
  }
  return {};
}

QString FinderCaption(const QString& mode) { return QStringLiteral("查找 -> ") + mode + QStringLiteral("的住院病人"); }

// Three modes share the last class, so the form itself has to be told which mode it serves. An
// unknown word gives an empty name.
QString FinderTargetClass(const QString& mode) {
  if (mode == kModeCharge) return QStringLiteral("TfrmZYSF_FYXX00_REG000");
  if (mode == kModeApprovedCharge) return QStringLiteral("TfrmZYSF_FYXX01_REG000");
  if (mode == kModeInterim) return QStringLiteral("TfrmZYSF_FYJS00");
  if (mode == kModeCorrection) return QStringLiteral("TfrmZYSF_FYXX00_TuiFei");
  if (mode == kModeRefund) return QStringLiteral("TfrmZYSF_FYXX00_TuiKuan");
  if (mode == kModeResettle || mode == kModeAbsconded || mode == kModeRefundApproval)
    return QStringLiteral("TfrmZYSF_FYXX00_CXJS00");
  return {};
}

}  // namespace his::charges
