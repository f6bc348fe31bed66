/*
 * Fetches a stay's approval charges through a scratch batch and answers the questions the window
 * asks about them. ApprovalCharges runs the procedure, selects the rows under the batch id it
 * returned, and deletes them again. The other functions judge an approval state or look up the
 * stay and its ward, and write nothing.
 */
#include "charges/approval_charges_service.h"

#include "charges/list_grid.h"
#include "core/db/stored_proc.h"
#include "insurance/yb_approval_service.h"

namespace his::charges {

namespace {

// Built on first use and shared by later calls; it tells SelectGridRows how to type the number
// columns of the view.
const QHash<QString, GridValueType>& Types() {
  static const QHash<QString, GridValueType> types = {
      {QStringLiteral("DJ0000"), GridValueType::Money},   {QStringLiteral("HJJE00"), GridValueType::Money},
      {QStringLiteral("SPJE00"), GridValueType::Money},   {QStringLiteral("ZFJE00"), GridValueType::Money},
      {QStringLiteral("XMSL00"), GridValueType::Real},    {QStringLiteral("LSH000"), GridValueType::Integer},
      {QStringLiteral("SFXMID"), GridValueType::Integer}, {QStringLiteral("YPNM00"), GridValueType::Integer}};
  return types;
}

void RemoveBatch(Database& db, qint64 batch) {
  db.exec(QStringLiteral("delete from BM_YYSFTJ where ID0000 = :lvID0000"), {{QStringLiteral(":lvID0000"), batch}});
}

}  // namespace

GridRowSet ApprovalCharges(Database& db, qint64 stay) {
  // Work another form left open is not this list's to end.
  const bool ownTransaction = !db.holdsWrites();
  qint64 batch = 0;
  try {
    StoredProc p(db, QStringLiteral("SF_ZY_ZLBRSPXM"));
    p.set("AD_ZYID00", stay);
    p.exec();
    batch = p.get("AD_ID0000").toLongLong();
    GridRowSet rows = SelectGridRows(db,
                                     QStringLiteral("select * from VW_ZLBRSPXM where ID0000 = :lvID0000 "
                                                    "order by YPNM00, XMMC00, MXID00"),
                                     {{QStringLiteral(":lvID0000"), batch}}, Types());
    // The rows are already held in memory, so the batch can go. Inside a caller's transaction this
    // delete stays uncommitted along with the caller's work.
    RemoveBatch(db, batch);
    if (ownTransaction) db.commit();
    return rows;
  } catch (const DbError&) {
    // A rollback would also undo the caller's pending work, so it is used just for a transaction
    // begun here. Otherwise the batch alone is deleted, and batch is still 0 if the procedure
    // failed before returning an id.
    if (ownTransaction) db.rollback();
    else if (batch > 0) RemoveBatch(db, batch);
    throw;
  }
}

bool ApprovalOpenable(const QString& state, qint64 item) {
  return state == kNotApproved || (state == kApproved && item > 0);
}

QColor ApprovalRowColour(const QString& state, const QColor& text) {
  return state == kApproved ? QColor(Qt::darkCyan) : text;
}

// The patient search takes a name and an inpatient number, not a stay id, so the number is looked
// up first.
std::optional<QVariantMap> ApprovalStay(Database& db, qint64 stay) {
  const QString number =
      db.scalar(QStringLiteral("select ZYH000 from ZY_BRXXB0 where ZYID00 = :lvZYID00"), {{QStringLiteral(":lvZYID00"), stay}})
          .toString()
          .trimmed();
  if (number.isEmpty()) return std::nullopt;
  const his::PickRows rows = insurance::ExactApprovalPatients(db, QString(), number);
  for (int r = 0; r < rows.size(); ++r) {
    // More than one stay can come back for a number; the one asked for is picked out by its id.
    if (rows.value(r, QStringLiteral("ZYID00")).toLongLong() != stay) continue;
    QVariantMap found = rows.row(r);
    found.insert(QStringLiteral("BQMC00"), StayWardName(db, stay));
    return found;
  }
  return std::nullopt;
}

QString StayWardName(Database& db, qint64 stay) {
  return db.scalar(QStringLiteral("select b.BMMC00 from BM_BMBM00 b join ZY_BRXXB0 c on b.BMBH00 = c.DQBQ00 "
                                  "where c.ZYID00 = :lvZYID00"),
                   {{QStringLiteral(":lvZYID00"), stay}})
      .toString()
      .trimmed();
}

}  // namespace his::charges
