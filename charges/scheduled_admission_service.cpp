/*
 * Finds the stay that outpatient charges can move to, reads the lists before and after a move, and
 * carries out the move itself. The list queries share the patient and range binds and one table of
 * column types. They fall into three groups: what may move, what the moves of a range carried, and
 * what a single move carried, picked by its serial. The move is one stored procedure call inside a
 * transaction, and the serial it returns is the key for the third group.
 */
#include "charges/scheduled_admission_service.h"

#include <QSqlQuery>
#include <QStringList>

#include "charges/list_grid.h"
#include "core/db/stored_proc.h"
#include "core/db/transaction_guard.h"

namespace his::charges {

namespace {

const QHash<QString, GridValueType>& Types() {
  // Built once and shared by every query of this file. A name listed here that a result does not
  // have, such as JFJE00 among charge lines, belongs to another query.
  static const QHash<QString, GridValueType> types = {
      {QStringLiteral("XMDJ00"), GridValueType::Money}, {QStringLiteral("HJJE00"), GridValueType::Money},
      {QStringLiteral("JFJE00"), GridValueType::Money}, {QStringLiteral("XMSL00"), GridValueType::Real},
      {QStringLiteral("ZRZYLS"), GridValueType::Integer}, {QStringLiteral("GHID00"), GridValueType::Integer}};
  return types;
}

GridRowSet Rows(Database& db, const QString& sql, const Binds& binds) {
  return SelectGridRows(db, sql, binds, Types());
}

Binds RangeBinds(const ScheduledRange& r) {
  // The names have to match the placeholders in the SQL below. Each value is bound once by name,
  // although a statement may use it several times.
  return {{QStringLiteral(":lvBRID00"), r.patient}, {QStringLiteral(":lvKSRQ00"), r.from}, {QStringLiteral(":lvJSRQ00"), r.to}};
}

Binds SerialBinds(const ScheduledRange& r, qint64 serial) {
  Binds b = RangeBinds(r);
  b.emplace_back(QStringLiteral(":lvZRZYLS"), serial);
  return b;
}

// The condition is pasted into the SQL as text, so it must be fixed text from the code, with
// anything typed passed through the binds. It refers to the view by the alias a.
std::optional<ScheduledStay> FirstStay(Database& db, const QString& condition, const Binds& binds) {
  // Stays in states 4, 5 and 9 are not found. NVL shows YBZXMC as the fee name and falls back to
  // FBMC00 when that is null.
  QSqlQuery q = db.select(QStringLiteral("select ZYID00, BRID00, ZYH000, XM0000, XB0000, NVL(YBZXMC, FBMC00), BRZJBH, "
                                         "DQBQMC, DQKSMC, RYCWH0 from VW_ZY_BRZY00 a "
                                         "where a.BRZT00 not in ('4', '5', '9') and ") +
                              condition + QStringLiteral(" order by a.ZYID00"),
                          binds);
  // With several matching stays the one with the lowest ZYID00 is taken, because the rows are
  // ordered by it.
  if (!q.next()) return std::nullopt;
  ScheduledStay s;
  s.stay = q.value(0).toLongLong();
  s.patient = q.value(1).toLongLong();
  s.inpatientNo = q.value(2).toString().trimmed();
  s.name = q.value(3).toString().trimmed();
  s.sex = q.value(4).toString().trimmed();
  s.feeName = q.value(5).toString().trimmed();
  s.idNo = q.value(6).toString().trimmed();
  s.ward = q.value(7).toString().trimmed();
  s.dept = q.value(8).toString().trimmed();
  s.bed = q.value(9).toString().trimmed();
  return s;
}

// Lines of the patient's documents that a move of the range carried under
// the move's document columns (the charge document and its reversal).
GridRowSet LinesOfMoves(Database& db, const ScheduledRange& r, const QString& lines, const QString& charged,
                        const QString& reversed) {
  // A line has to match a move twice: by serial and by one of the two document numbers. The table
  // and column names come from the callers as fixed text, since names cannot be bound. With
  // exists, a line appears once even if several move rows match it.
  return Rows(db,
              QStringLiteral("select A.* from ") + lines +
                  QStringLiteral(" A where A.BRID00 = :lvBRID00 and exists (select 1 from SF_ZRZYMX M "
                                 "where M.BRID00 = :lvBRID00 and M.CZRQ00 >= :lvKSRQ00 and M.CZRQ00 <= :lvJSRQ00 "
                                 "and M.ZRZYLS = A.ZRZYLS and (A.DJH000 = M.") +
                  charged + QStringLiteral(" or A.DJH000 = M.") + reversed +
                  QStringLiteral(")) order by A.DJH000, A.ZRZYLS, A.MXID00"),
              RangeBinds(r));
}

// Deposits of the patient that a move of the range carried (the move's
// deposit column names them).
GridRowSet DepositsOfMoves(Database& db, const ScheduledRange& r, const QString& deposits, const QString& column) {
  // Works on SF_ZRZYXX, not on the SF_ZRZYMX that the charge lines use. The days are those of the
  // move, so a deposit paid earlier is listed if its move falls in the range. Moves in state 3 are
  // left out.
  return Rows(db,
              QStringLiteral("select A.* from ") + deposits +
                  QStringLiteral(" A where A.BRID00 = :lvBRID00 and exists (select 1 from SF_ZRZYXX X "
                                 "where X.BRID00 = :lvBRID00 and X.CZRQ00 >= :lvKSRQ00 and X.CZRQ00 <= :lvJSRQ00 "
                                 "and X.ZT0000 <> '3' and X.ZRZYLS = A.ZRZYLS and X.") +
                  column + QStringLiteral(" = A.DJH000) order by A.DJH000"),
              RangeBinds(r));
}

GridRowSet SerialDeposits(Database& db, const ScheduledRange& r, qint64 serial, const QString& deposits) {
  // Picks deposits by the serial they carry themselves, without looking up the move. The range is
  // tested against the deposit's own day JFRQ00, unlike in DepositsOfMoves.
  return Rows(db,
              QStringLiteral("select * from ") + deposits +
                  QStringLiteral(" where BRID00 = :lvBRID00 and COALESCE(ZRZYLS, 0) = :lvZRZYLS "
                                 "and JFRQ00 >= :lvKSRQ00 and JFRQ00 <= :lvJSRQ00 order by DJH000"),
              SerialBinds(r, serial));
}

}  // namespace

QString MovableExamCondition() {
  // Meant to be pasted into a query that calls the examination table a and binds :lvBRID00.
  // COALESCE and NVL matter for null columns: a null CXDJH0 counts as 0 and passes, and a null
  // FJDJBZ counts as '1' and passes. Without NVL, "null not in (...)" would not be true and the
  // row would be lost.
  return QStringLiteral(
      "a.BRID00 = :lvBRID00 and a.MZZYBZ = '0' and a.XMZT00 in ('2', '3') and COALESCE(a.CXDJH0, 0) = 0 "
      "and COALESCE(a.CXSL00, 0) = 0 and a.SFDJH0 > 0 and COALESCE(a.ZRZYLS, 0) = 0 "
      "and NVL(a.FJDJBZ, '1') not in ('3', '4')");
}

std::optional<ScheduledStay> FindScheduledStayByCard(Database& db, const QString& card) {
  // Only cards in state 1 count. A card held by several patients gives all of them to the
  // condition, and FirstStay then picks one stay.
  return FirstStay(db,
                   QStringLiteral("a.BRID00 in (select BRID00 from IC_YHXX00 where ICKH00 = :lvICKH00 and ZT0000 = '1')"),
                   {{QStringLiteral(":lvICKH00"), card.trimmed()}});
}

std::optional<ScheduledStay> FindScheduledStayByNumber(Database& db, const QString& inpatientNo) {
  return FirstStay(db, QStringLiteral("a.ZYH000 = :lvZYH000"), {{QStringLiteral(":lvZYH000"), inpatientNo.trimmed()}});
}

GridRowSet ScheduledRegistrations(Database& db, const ScheduledRange& r) {
  return Rows(db,
              QStringLiteral("select * from VW_ZY_MZZRGH a where a.BRID00 = :lvBRID00 and GHRQ00 >= :lvKSRQ00 "
                             "and GHRQ00 <= :lvJSRQ00 order by GHRQ00, GHID00"),
              RangeBinds(r));
}

GridRowSet MovableOutpatientLines(Database& db, const ScheduledRange& r) {
  Binds b = RangeBinds(r);
  // An exclusive limit: the item with this very number is already left out.
  b.emplace_back(QStringLiteral(":lvMAXXM0"), kFirstUnmovableItem);
  // The range applies three times: to the charge line, to the examination order and to the
  // registration. A line charged on the first day of the range for an order of the day before is
  // therefore not listed. Lines that already carry a move's serial are left out.
  return Rows(db,
              QStringLiteral("select * from SF_FYMX00 where CZRQ00 >= :lvKSRQ00 and CZRQ00 <= :lvJSRQ00 "
                             "and COALESCE(ZRZYLS, 0) = 0 and XMBH00 < :lvMAXXM0 "
                             "and DJH000 in (select a.SFDJH0 from YJ_YW0000 a where ") +
                  MovableExamCondition() +
                  QStringLiteral(" and a.KDRQ00 >= :lvKSRQ00 and a.KDRQ00 <= :lvJSRQ00 "
                                 "and a.ZYGHID in (select aa.GHID00 from VW_ZY_MZZRGH aa where aa.BRID00 = :lvBRID00 "
                                 "and aa.GHRQ00 >= :lvKSRQ00 and aa.GHRQ00 <= :lvJSRQ00)) order by DJH000, MXID00"),
              b);
}

GridRowSet ChargeMoves(Database& db, const ScheduledRange& r) {
  return Rows(db,
              QStringLiteral("select * from SF_ZRZYMX a where a.BRID00 = :lvBRID00 and CZRQ00 >= :lvKSRQ00 "
                             "and CZRQ00 <= :lvJSRQ00 order by CZRQ00, GHID00, ZRZYLS, MZYJDH"),
              RangeBinds(r));
}

GridRowSet MovedOutpatientLines(Database& db, const ScheduledRange& r) {
  // The two columns name the outpatient charge document and its reversal, so both sides of a move
  // are listed. The inpatient list below does the same with its own pair.
  return LinesOfMoves(db, r, QStringLiteral("SF_FYMX00"), QStringLiteral("MZSFDH"), QStringLiteral("MZSFCX"));
}

GridRowSet MovedInpatientLines(Database& db, const ScheduledRange& r) {
  return LinesOfMoves(db, r, QStringLiteral("ZY_FYMX00"), QStringLiteral("ZYSFDH"), QStringLiteral("ZYSFCX"));
}

GridRowSet MovedOutDeposits(Database& db, const ScheduledRange& r) {
  return DepositsOfMoves(db, r, QStringLiteral("SF_BRJFB0"), QStringLiteral("MZYJJH"));
}

GridRowSet MovedInDeposits(Database& db, const ScheduledRange& r) {
  return DepositsOfMoves(db, r, QStringLiteral("ZY_BRJFB0"), QStringLiteral("ZYYJJH"));
}

GridRowSet SerialOutpatientLines(Database& db, const ScheduledRange& r, qint64 serial) {
  // Takes the charge document and its reversal from the same move. The range still applies to the
  // line's CZRQ00, so the serial alone does not bring a line in.
  return Rows(db,
              QStringLiteral("select * from SF_FYMX00 where CZRQ00 >= :lvKSRQ00 and CZRQ00 <= :lvJSRQ00 "
                             "and COALESCE(ZRZYLS, 0) = :lvZRZYLS and (DJH000 in (select MZSFDH from SF_ZRZYMX "
                             "where BRID00 = :lvBRID00 and ZRZYLS = :lvZRZYLS) or DJH000 in (select MZSFCX from "
                             "SF_ZRZYMX where BRID00 = :lvBRID00 and ZRZYLS = :lvZRZYLS)) order by DJH000, MXID00"),
              SerialBinds(r, serial));
}

GridRowSet SerialInpatientLines(Database& db, const ScheduledRange& r, qint64 serial) {
  // The patient and the day are tested on the document ZY_BRFY00, the serial on the line. Only
  // ZYSFDH is looked up here, so reversal documents, which MovedInpatientLines includes, are not
  // selected through ZYSFCX.
  return Rows(db,
              QStringLiteral("select a.* from ZY_FYMX00 a join ZY_BRFY00 B on B.DJH000 = a.DJH000 "
                             "where B.BRID00 = :lvBRID00 and COALESCE(a.ZRZYLS, 0) = :lvZRZYLS "
                             "and B.CZRQ00 >= :lvKSRQ00 and B.CZRQ00 <= :lvJSRQ00 and B.DJH000 in (select ZYSFDH "
                             "from SF_ZRZYMX where BRID00 = :lvBRID00 and ZRZYLS = :lvZRZYLS) order by a.DJH000, a.MXID00"),
              SerialBinds(r, serial));
}

GridRowSet SerialOutDeposits(Database& db, const ScheduledRange& r, qint64 serial) {
  return SerialDeposits(db, r, serial, QStringLiteral("SF_BRJFB0"));
}

GridRowSet SerialInDeposits(Database& db, const ScheduledRange& r, qint64 serial) {
  return SerialDeposits(db, r, serial, QStringLiteral("ZY_BRJFB0"));
}

QString RegistrationIdText(const QList<qint64>& registrations) {
  QStringList ids;
  // The procedure takes all registrations in one text parameter: ids 12, 15 and 20 become
  // "12,15,20". An empty list gives an empty text, which the form rules out before it calls.
  for (const qint64 id : registrations) ids << QString::number(id);
  return ids.join(',');
}

MoveResult MoveScheduledCharges(Database& db, const MoveRequest& request) {
  MoveResult r;
  try {
    // Lives inside the try block, so when a DbError is thrown the guard is gone, and the move
    // rolled back, before the handler runs.
    TransactionGuard tx(db);
    StoredProc p(db, QStringLiteral("SP_ZY_MZZRFYCL"));
    p.set("ad_ZYH000", request.inpatientNo.trimmed())
        .set("ad_BRID00", request.patient)
        .set("ad_GHID00", RegistrationIdText(request.registrations))
        .set("ad_CZY000", request.operatorId)
        .set("ad_CZYKS0", request.operatorDept);
    p.exec();
    if (!p.succeeded()) {
      r.message = p.userMessage();
      r.detail = p.systemMessage();
      return r;  // the guard rolls the move back
    }
    // The serial is read before the commit, and ok is set after it. If the commit throws, ok stays
    // false, so callers have to test ok before they use the serial.
    r.serial = p.get("as_ZRZYLS").toLongLong();
    tx.commit();
    r.ok = true;
  } catch (const DbError& e) {
    // Here detail stays empty; it is filled only when the procedure itself refuses.
    r.message = e.text();
  }
  return r;
}

}  // namespace his::charges
