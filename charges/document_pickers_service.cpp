/*
 * Lists a patient's uncharged prescriptions and medical-tech documents with their lines, turns
 * marked rows into the numbers handed back, and saves an edit of one document line. Both document
 * lists go through ListDocuments, which extends a ready-made select and adds conditions and bind
 * values side by side. ChooseAll feeds ChooseMarked, so one limit covers both. SaveItemEdit checks
 * its texts before touching the database, then runs the stored procedure inside CommitOnItsOwn,
 * where an exception is what keeps the change from being committed.
 */
#include "charges/document_pickers_service.h"

#include "charges/charge_amounts.h"
#include "core/db/stored_proc.h"
#include "core/db/transaction_guard.h"

namespace his::charges {

namespace {

// "not in" over the excluded numbers, one bind each; texts that are no
// number can name no document and are left out.
void AddExclusion(QString& sql, Binds& binds, const QString& column, const QStringList& excluded) {
  // The list doubles as the counter for the bind names, so skipped texts leave no gap: "12", "x",
  // "15" give :lvEX0 = 12 and :lvEX1 = 15.
  QStringList names;
  for (const QString& e : excluded) {
    bool ok = false;
    const qint64 no = e.trimmed().toLongLong(&ok);
    if (!ok) continue;
    const QString name = QStringLiteral(":lvEX%1").arg(names.size());
    names << name;
    binds.push_back({name, no});
  }
  // With nothing to exclude no condition is added, because "not in ()" is not valid SQL.
  if (!names.isEmpty()) sql += QStringLiteral(" and ") + column + QStringLiteral(" not in (") + names.join(", ") + ")";
}

void AddStayAndNumber(QString& sql, Binds& binds, const DocumentFilter& f, const QString& numberColumn) {
  if (!f.inpatientNo.trimmed().isEmpty()) {
    sql += QStringLiteral(" and A.ZYH000 = :lvZYH000");
    binds.push_back({":lvZYH000", f.inpatientNo.trimmed()});
  }
  if (!f.numberPrefix.trimmed().isEmpty()) {
    // The number is compared as text so that typed digits act as a prefix: "10" finds 10, 105 and
    // 1023.
    sql += QStringLiteral(" and cast(") + numberColumn + QStringLiteral(" as varchar(20)) like :lvDJH");
    binds.push_back({":lvDJH", f.numberPrefix.trimmed() + QStringLiteral("%")});
  }
}

}  // namespace

namespace {

// The patient's uncharged documents of a view, narrowed by the filter.
PickRows ListDocuments(Database& db, const DocumentFilter& f, const QString& uncharged, const QString& numberColumn) {
  // The passed select must already have a where clause and the alias A, since the conditions are
  // appended with "and" and refer to A.
  QString sql = uncharged + QStringLiteral(" and A.BRID00 = :lvBRID00");
  Binds binds{{":lvBRID00", f.patient}};
  AddExclusion(sql, binds, numberColumn, f.excluded);
  AddStayAndNumber(sql, binds, f, numberColumn);
  sql += QStringLiteral(" order by ") + numberColumn;
  QSqlQuery q = db.select(sql, binds);
  return ReadRows(q);
}

}  // namespace

PickRows ListUnchargedPrescriptions(Database& db, const DocumentFilter& f) {
  return ListDocuments(db, f, QStringLiteral("select * from VW_ZY_YFMZCF A where A.BCCFH0 is null and A.CFZT00 = '0'"),
                       QStringLiteral("A.CFLSH0"));
}

PickRows PrescriptionLines(Database& db, qint64 serial) {
  QSqlQuery q = db.select("select * from VW_ZY_CFMX00 where CFLSH0 = :lvCFLSH0 order by CFID00", {{":lvCFLSH0", serial}});
  return ReadRows(q);
}

PickRows ListUnchargedMedicalDocuments(Database& db, const DocumentFilter& f) {
  return ListDocuments(db, f, QStringLiteral("select * from VW_ZY_YJYW00 A where A.CXDJH0 is null and A.SFDJH0 = 0"),
                       QStringLiteral("A.YJDJH0"));
}

PickRows MedicalDocumentItems(Database& db, qint64 document, const QString& groupNo) {
  if (groupNo.trimmed().isEmpty()) {
    QSqlQuery q = db.select("select * from VW_ZY_YJYWMX where YJDJH0 = :lvYJDJH0 order by ID0000", {{":lvYJDJH0", document}});
    return ReadRows(q);
  }
  // g runs over the group's documents and d is the current one; matching ZYID00 keeps out
  // documents that carry the same group number for another stay.
  QSqlQuery q = db.select("select A.* from VW_ZY_YJYWMX A where A.YJDJH0 in (select g.YJDJH0 from YJ_YW0000 g, YJ_YW0000 d "
                          "where g.YJFZH0 = :lvYJFZH0 and d.YJDJH0 = :lvYJDJH0 and g.ZYID00 = d.ZYID00) "
                          "order by A.YJDJH0, A.ID0000",
                          {{":lvYJFZH0", groupNo.trimmed()}, {":lvYJDJH0", document}});
  return ReadRows(q);
}

PickedDocuments ChooseMarked(const QStringList& listed, const QList<int>& marked, int current) {
  PickedDocuments p;
  if (marked.isEmpty()) {
    // Without marks only single can be set; a current of -1 leaves the whole result empty.
    if (current >= 0 && current < listed.size()) p.single = listed.at(current).trimmed();
    return p;
  }
  QList<int> rows = marked;
  // Marks may arrive in any order; sorting returns the numbers in list order and makes the limit
  // keep the topmost rows.
  std::sort(rows.begin(), rows.end());
  for (int r : rows) {
    // An index outside the list is dropped without counting as left out; 203 valid marks give 200
    // chosen and leftOut 3.
    if (r < 0 || r >= listed.size()) continue;
    if (p.chosen.size() >= kMaxPickedDocuments) {
      ++p.leftOut;
      continue;
    }
    p.chosen << listed.at(r).trimmed();
  }
  return p;
}

PickedDocuments ChooseAll(const QStringList& listed) {
  QList<int> all;
  for (int i = 0; i < listed.size(); ++i) all << i;
  // With -1 as the current row, an empty list yields no single number either.
  return ChooseMarked(listed, all, -1);
}

QString LeftOutText(int leftOut) {
  return QStringLiteral("一次最多添加%1张单据,另有%2张所选单据没有添加,请再次添加!").arg(kMaxPickedDocuments).arg(leftOut);
}

bool ItemMaintenanceAllowed(Database& db) {
  const QVariant v = db.scalar("select VALUE0 from XT_XTCS00 where NAME00 = 'ZY_SFYXWHXM'");
  // Only an N switches the buttons off; a null value reads as blank text and allows them.
  return v.toString().trimmed() != QLatin1String("N");
}

QString ItemEditCode(ItemEditMode mode) {
  switch (mode) {
    case ItemEditMode::Add: return QStringLiteral("1");
    case ItemEditMode::Change: return QStringLiteral("2");
    case ItemEditMode::Remove: return QStringLiteral("3");
  }
  return {};
}

void CommitOnItsOwn(Database& db, const std::function<void()>& work) {
  if (db.inTransaction()) {
    // Committing here would also make the other form's unsaved writes permanent, so the call is
    // refused before work runs.
    if (db.holdsWrites())
      throw DbError(QStringLiteral("另有尚未保存的操作,请先保存或放弃后再试!"));
    db.commit();  // a transaction that has only read
  }
  TransactionGuard tx(db);
  // An exception from work skips the commit below and passes on to the caller.
  work();
  tx.commit();
}

ItemEditResult SaveItemEdit(Database& db, const ItemEdit& e) {
  ItemEditResult r;
  // itemOk starts true because a blank item id is accepted and sent as 0, while a blank document
  // number fails the parse.
  bool docOk = false, itemOk = true;
  const qint64 document = e.documentNo.trimmed().toLongLong(&docOk);
  const qint64 item = e.itemId.trimmed().isEmpty() ? 0 : e.itemId.trimmed().toLongLong(&itemOk);
  const auto price = ParseExactDecimal(e.price.trimmed());
  const auto count = ParseExactDecimal(e.count.trimmed());
  if (!docOk || !itemOk || !price || !count) {
    r.error = true;
    r.message = QStringLiteral("医技单号、收费标准或收费次数不是有效的数值!");
    return r;
  }
  const QString insured = e.insuredId.trimmed();
  const bool isInsured = !insured.isEmpty() && insured != QLatin1String("0");
  ExactDecimal ratio{0, 0};
  // An insured person gets the ratio 1 whatever selfRatio says; otherwise the typed ratio counts,
  // and a text that does not parse leaves 0 without an error.
  if (isInsured) ratio = ExactDecimal{1, 0};
  else if (const auto d = ParseExactDecimal(e.selfRatio.trimmed())) ratio = *d;
  try {
    CommitOnItsOwn(db, [&] {
      StoredProc p(db, QStringLiteral("SP_SF_YJJJ00_EDIT00"));
      p.set("AD_ID0000", e.lineId)
          .set("AD_YJDJH0", document)
          .set("AD_SFXMID", item)
          .set("AD_SFJE00", RoundHalfEven(*price, Money::kScale).toVariant())
          .set("AD_SFSL00", RoundHalfEven(*count, Money::kScale).toVariant())
          .set("AS_YBBZ00", isInsured ? QStringLiteral("Y") : QStringLiteral("N"))
          .set("AD_ZFBL00", RoundHalfEven(ratio, Money::kScale).toVariant())
          .set("AD_GFBL00", 0)
          .set("AS_CZBZ00", ItemEditCode(e.mode));
      p.exec();
      if (!p.succeeded()) {
        // The texts are stored before the throw: the throw prevents the commit, and the filled
        // message tells the catch below that the procedure itself refused.
        r.message = p.userMessage();
        r.detail = p.systemMessage();
        throw DbError(r.message);
      }
    });
  } catch (const DbError& ex) {
    // A blank message means the failure came from elsewhere, such as the refusal in
    // CommitOnItsOwn, or that the procedure gave no text; then error is set and the exception's
    // text is used.
    if (r.message.isEmpty()) {
      r.error = true;
      r.message = ex.text();
    }
    return r;
  }
  // Reached only once the commit has returned.
  r.ok = true;
  return r;
}

}  // namespace his::charges
