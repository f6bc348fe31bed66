/*
 * Keeps the bill field mapping in ZY_PJFPDY, reads the send records with their details, and
 * uploads chosen records as one batch. EBillMappingRefusal is a separate step to run before
 * SaveEBillMapping, which itself checks only the source and the order. UploadEBills asks
 * GetEBillState first, leaves the answer in the shared CallBillInfo record, and then hands the ids
 * to CallEBillServiceBatch. Save, delete and upload end the transaction themselves, so other work
 * pending on the same connection is settled with them.
 */
#include "cashier/ebill_records_service.h"

#include <QStringList>

#include "cashier/hand_in_grids.h"

namespace his::cashier {

QString EBillSectionName(const QString& code) {
  if (code == QLatin1String("otherInfo")) return QStringLiteral("辅助信息");
  if (code == QLatin1String("chrgDetail")) return QStringLiteral("收费项目明细内容");
  if (code == QLatin1String("itemOtherInfo")) return QStringLiteral("其他信息");
  return QString();
}

QString EBillMappingRefusal(const EBillFieldMapping& m) {
  // The array order decides which message wins when several fields are missing. Blanks count as
  // empty because each value is trimmed before the test.
  const std::pair<QString, const char*> checks[] = {
      {m.section, "票据编号不能为空！"}, {m.field, "字段编号不能为空！"},  {m.name, "字段名称不能为空！"},
      {m.typeName, "字段类型不能为空！"}, {m.source, "字段来源不能为空！"}, {m.order, "排序序号不能为空！"}};
  for (const auto& [value, text] : checks)
    if (value.trimmed().isEmpty()) return QString::fromUtf8(text);
  return QString();
}

QList<QVariantMap> EBillMappings(Database& db) {
  return RowsByName(db.select(QStringLiteral("select * from VW_ZY_PJFPDY order by PXXH00, ID0000")));
}

qint64 SaveEBillMapping(Database& db, const EBillFieldMapping& m) {
  // The source names the view a service's statement reads: a plain name only.
  requireSqlTable(m.source.trimmed());
  bool ordered = false;
  // Surrounding blanks are accepted: " 12 " gives 12, while "1.5" or "abc" leaves ordered false
  // and is refused.
  const int order = m.order.trimmed().toInt(&ordered);
  if (!ordered) throw DbError(QStringLiteral("排序序号[%1]不是数字！").arg(m.order.trimmed()));
  // The sequence is drawn only after both checks have passed, so a refused row uses up no id.
  const qint64 id = m.id > 0 ? m.id : db.nextVal(QStringLiteral("SQ_ZY_PJFPDY_ID0000"));
  // Both statements share these binds by name. Any type other than "数字型" is stored as '0', and the
  // section's name is derived from its code here, so the two columns stay in step.
  Binds binds{{QStringLiteral(":PJBH00"), m.section.trimmed()},
              {QStringLiteral(":PJMC00"), EBillSectionName(m.section.trimmed())},
              {QStringLiteral(":ZDBH00"), m.field.trimmed()},
              {QStringLiteral(":ZDMC00"), m.name.trimmed()},
              {QStringLiteral(":ZDLX00"), m.typeName == QStringLiteral("数字型") ? QStringLiteral("1") : QStringLiteral("0")},
              {QStringLiteral(":SFFS00"), m.sent ? QStringLiteral("1") : QStringLiteral("0")},
              {QStringLiteral(":SJLYMC"), m.source.trimmed()},
              {QStringLiteral(":PXXH00"), order},
              {QStringLiteral(":id0000"), id}};
  if (m.id > 0)
    db.exec(QStringLiteral("update ZY_PJFPDY set PJBH00 = :PJBH00, PJMC00 = :PJMC00, ZDBH00 = :ZDBH00, ZDMC00 = :ZDMC00, "
                           "ZDLX00 = :ZDLX00, SFFS00 = :SFFS00, SJLYMC = :SJLYMC, PXXH00 = :PXXH00 where ID0000 = :id0000"),
            binds);
  else
    db.exec(QStringLiteral("insert into ZY_PJFPDY (ID0000, PJBH00, PJMC00, ZDBH00, ZDMC00, ZDLX00, SFFS00, SJLYMC, PXXH00) "
                           "values (:id0000, :PJBH00, :PJMC00, :ZDBH00, :ZDMC00, :ZDLX00, :SFFS00, :SJLYMC, :PXXH00)"),
            binds);
  db.commit();
  return id;
}

void DeleteEBillMapping(Database& db, qint64 id) {
  db.exec(QStringLiteral("delete from ZY_PJFPDY where ID0000 = :id0000"), {{QStringLiteral(":id0000"), id}});
  db.commit();
}

QList<QVariantMap> EBillSendRecords(Database& db, const EBillRecordFilter& f) {
  QString sql = QStringLiteral("select * from VW_ZY_PJFSXX where CZRQ00 >= :LvKSRQ00 and CZRQ00 <= :LvJSRQ00");
  Binds binds{{QStringLiteral(":LvKSRQ00"), f.from}, {QStringLiteral(":LvJSRQ00"), f.to}};
  // A kind also restricts the list to state '1'; rows that a batch has moved to '2' no longer
  // appear.
  if (!f.kind.isEmpty()) {
    sql += QStringLiteral(" and JKLXBH = :lvJKLXBH and FSZT00 = '1'");
    binds.push_back({QStringLiteral(":lvJKLXBH"), f.kind});
  }
  if (!f.cashier.trimmed().isEmpty()) {
    sql += QStringLiteral(" and CZYXM0 = :lvCZYXM0");
    binds.push_back({QStringLiteral(":lvCZYXM0"), f.cashier.trimmed()});
  }
  // The general list shows the newest id first; the list for one emergency kind runs from the
  // oldest date on.
  sql += f.kind.isEmpty() ? QStringLiteral(" order by ID0000 desc") : QStringLiteral(" order by CZRQ00, ID0000");
  return RowsByName(db.select(sql, binds));
}

QList<QVariantMap> EBillSentValues(Database& db, qint64 id) {
  return RowsByName(db.select(QStringLiteral("select * from ZY_PJFSMX where ID0000 = :lvid0000 order by PXXH00"),
                              {{QStringLiteral(":lvid0000"), id}}));
}

QList<QVariantMap> EBillSentItems(Database& db, qint64 id) {
  return RowsByName(db.select(QStringLiteral("select * from ZY_PJFSFP where ID0000 = :lvid0000 order by PXXH00"),
                              {{QStringLiteral(":lvid0000"), id}}));
}

int EBillUploadKind(const QString& emergencyKind) {
  if (emergencyKind == QLatin1String("1")) return kEBillUploadInvoices;
  if (emergencyKind == QLatin1String("12")) return kEBillUploadVoids;
  // "13" ends here, and so does any other text, the empty string included.
  return kEBillUploadBlankVoids;
}

EBillUpload UploadEBills(Database& db, const EBillSettings& s, const QList<qint64>& ids, const QString& emergencyKind) {
  EBillUpload up;
  CallBillInfo().BillState = GetEBillState(db, s);
  // Both 0 (connected) and -1 (service switched off in the settings) go on to the batch call.
  if (CallBillInfo().BillState == 1 || CallBillInfo().BillState == 2) {
    up.refused = true;
    return up;
  }
  QStringList list;
  for (qint64 id : ids) list << QString::number(id);
  try {
    up.result = CallEBillServiceBatch(db, s, list.join(QLatin1Char(',')), EBillUploadKind(emergencyKind));
  } catch (...) {
    // The rollback comes before the rethrow, so the caller gets the exception without a half-done
    // batch still open.
    if (db.inTransaction()) db.rollback();
    throw;
  }
  // Nonzero covers the -1 given when no library is available as well as the service's own
  // failures.
  if (up.result == 0)
    db.commit();
  else if (db.inTransaction())
    db.rollback();
  return up;
}

}  // namespace his::cashier
