/*
 * Counts patients by ward or department for one day or a period and stores the figures as a batch.
 * It loads the wards in scope, then the stays, and rebuilds each stay's chain of wards from the
 * transfer rows. Every stay then adds its counts to two maps at once, one by the chosen key and
 * one by ward and department, and the derived figures are worked out only when all stays are in. A
 * single day and a period share the path but differ in the day of the first count, in the date
 * that marks a discharge and in the last three figures.
 */
#include "schema/procedures/reports/statistics/patient_flow.h"

#include <QDate>
#include <QHash>
#include <QSqlQuery>
#include <map>
#include <optional>

#include "core/db/stored_proc.h"
#include "reports/income/income_lines.h"
#include "reports/statistics/stay_days.h"

namespace his::schema::procedures {

namespace {

const QString kFmt = QStringLiteral("yyyyMMdd");

// A stored "YYYYMMDD" day; none for an open one ("", "2099…"). Read digit
// by digit: a year's stays and transfers are a few hundred thousand days.
std::optional<QDate> dayOf(const QVariant& v) {
  const QString t = v.toString();
  // The length is tested first because the loop below reads eight characters. Whatever follows the
  // eighth is ignored.
  if (t.size() < 8 || t.startsWith(QLatin1String("2099"))) return std::nullopt;
  int digits[8];
  for (int i = 0; i < 8; ++i) {
    const int d = t.at(i).digitValue();
    if (d < 0) return std::nullopt;
    digits[i] = d;
  }
  const QDate day(digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3], digits[4] * 10 + digits[5],
                  digits[6] * 10 + digits[7]);
  // Eight digits need not be a day: 20240230 passes the loop and is dropped here.
  return day.isValid() ? std::optional<QDate>(day) : std::nullopt;
}

struct Segment {
  int ward;
  QDate first, left;  // left: the day it moved on (invalid for the last)
};

struct Stay {
  QDate admitted;
  std::optional<QDate> discharged, registered;
  std::vector<Segment> wards;  // in order; the last is the present ward
  int ownDepartment = 0;
  // The day of leaving already belongs to the next ward. With ward A left on 5 March and B the
  // present one, 4 March gives A and 5 March gives B. The list must not be empty, which loading
  // ensures by putting in the present ward first.
  int wardAtEndOf(const QDate& d) const {
    for (const Segment& s : wards)
      if (!s.left.isValid() || d < s.left) return s.ward;
    return wards.back().ward;
  }
};

// The figures of one key, TEMP01 to TEMP08.
using Figures = std::array<qint64, 8>;

void patientFlow(ProcCall& c, bool wardSide) {
  const QString name = wardSide ? QStringLiteral("SP_ZY_BQ_BRLDTJ") : QStringLiteral("SP_ZY_ZY_BRLDTJ");
  const QString fromText = c.text(QStringLiteral("PSTARTRQ")).trimmed(), toText = c.text(QStringLiteral("PENDRQ00")).trimmed();
  const QDate from = QDate::fromString(fromText, kFmt);
  const bool period = !toText.isEmpty();
  const QDate to = period ? QDate::fromString(toText, kFmt) : from;
  // A refusal is told through PFLAG00 with batch 0, and nothing has been read or written by then.
  const auto refuse = [&](const QString& why) {
    c.set(QStringLiteral("PFLAG00"), why);
    c.set(QStringLiteral("AD_ID0000"), 0);
  };
  // Validity is tested before the days are compared. One day given as both ends is still a period,
  // and the last day may lie at most 3660 days after the first.
  if (!from.isValid() || !to.isValid() || to < from || from.daysTo(to) > 3660)
    return refuse(QStringLiteral("统计日期不正确: %1 %2").arg(fromText, toText));
  const bool byDepartment = c.integer(QStringLiteral("PBQKSBZ0")) == 1;
  const QString branch = c.text(QStringLiteral("PYYID00")).trimmed();
  const QString kind = wardSide ? QStringLiteral("2") : c.text(QStringLiteral("AS_TJFS00")).trimmed();
  Database& db = c.db();

  // The wards of the branch, their departments and beds.
  std::map<int, int> departmentOf, beds;
  std::vector<int> wards;
  {
    Binds b;
    QString sql = QStringLiteral("select W.BMBH00, (select min(Q.KSH000) from BM_BQKS00 Q where Q.BQH000 = W.BMBH00),"
                                 " (select count(*) from BM_CWK000 C where C.BQH000 = W.BMBH00) from BM_BMBM00 W"
                                 " where W.BMXZ00 = '9' and coalesce(W.CZBZ00, '0') <> '2'");
    if (!branch.isEmpty() && branch != QLatin1String("0")) {
      sql += QStringLiteral(" and trim(W.YYID00) = :branch");
      b.push_back({QStringLiteral(":branch"), branch});
    }
    QSqlQuery q = db.select(sql, b);
    while (q.next()) {
      const int w = q.value(0).toInt();
      wards.push_back(w);
      // A ward without a department reads as 0 here, which the department lookup below takes as
      // none.
      departmentOf[w] = q.value(1).toInt();
      beds[w] = q.value(2).toInt();
    }
    q.finish();
  }

  // The stays in hospital at some time from the day before the first day on.
  QHash<qint64, Stay> stays;
  {
    // Days are compared as text, which follows the calendar because they are written year first at
    // fixed width. The registration day is tested as well because a single day counts discharges
    // by it, and it can be later than the discharge itself.
    QString sql = QStringLiteral(
        "select S.ZYID00, S.RYRQ00, S.CYRQ00, S.CYDJRQ, S.DQBQ00, S.DQKS00 from ZY_BRXXB0 S"
        " where coalesce(S.BRZT00, '') <> '9' and S.RYRQ00 <= :to"
        " and (S.CYRQ00 is null or trim(S.CYRQ00) = '' or S.CYRQ00 >= :before or S.CYDJRQ >= :from)");
    if (kind == QLatin1String("1")) sql += QStringLiteral(" and S.LSZYBZ = '1'");
    if (kind == QLatin1String("2")) sql += QStringLiteral(" and coalesce(S.LSZYBZ, '0') <> '1'");
    QSqlQuery q = db.select(sql, {{QStringLiteral(":to"), to.toString(kFmt)},
                                  {QStringLiteral(":before"), from.addDays(-1).toString(kFmt)},
                                  {QStringLiteral(":from"), from.toString(kFmt)}});
    while (q.next()) {
      const auto admitted = dayOf(q.value(1));
      // Without a readable admission day no figure can be placed, so the stay is left out.
      if (!admitted) continue;
      Stay s;
      s.admitted = *admitted;
      s.discharged = dayOf(q.value(2));
      s.registered = dayOf(q.value(3));
      // The present ward starts as the whole stay, with an invalid leaving day that marks it as
      // open. A stay without transfers in the window keeps just this segment.
      s.wards.push_back({q.value(4).toInt(), *admitted, QDate()});
      s.ownDepartment = q.value(5).toInt();
      stays.insert(q.value(0).toLongLong(), s);
    }
    q.finish();
    // Their transfers put the wards they left before the present one; a ward
    // left before the day before the first day counts nowhere.
    QSqlQuery t = db.select(QStringLiteral("select T.ZYID00, T.BQ0000, T.QSRQ00, T.JSRQ00 from ZY_BRLDB0 T"
                                           " where T.JSRQ00 >= :before and T.QSRQ00 <= :to order by T.ZYID00, T.JSRQ00, T.QSRQ00"),
                            {{QStringLiteral(":before"), from.addDays(-1).toString(kFmt)}, {QStringLiteral(":to"), to.toString(kFmt)}});
    std::map<qint64, std::vector<Segment>> moved;
    while (t.next()) {
      const auto first = dayOf(t.value(2)), left = dayOf(t.value(3));
      // The query's order by leaving day is kept within each stay, and the ward lookup and the bed
      // days both depend on it. A transfer with an open or unreadable day is skipped.
      if (first && left) moved[t.value(0).toLongLong()].push_back({t.value(1).toInt(), *first, *left});
    }
    t.finish();
    for (auto& [id, segments] : moved) {
      auto it = stays.find(id);
      // The transfer query does not filter stays, so cancelled ones and those of the other kind
      // are dropped here.
      if (it == stays.end()) continue;
      Segment present = it->wards.back();
      // The present ward begins on the day the last earlier one was left, and it must stay at the
      // end of the list.
      present.first = segments.back().left;
      segments.push_back(present);
      it->wards = segments;
    }
  }

  const auto department = [&](int ward, const Stay& s) {
    const auto d = departmentOf.find(ward);
    return d != departmentOf.end() && d->second != 0 ? d->second : s.ownDepartment;
  };
  std::map<int, Figures> byKey;
  std::map<std::pair<int, int>, Figures> byPair;
  // Naming a key creates it with eight zeros, so wards without patients still get their rows.
  for (int w : wards) {
    byKey[byDepartment ? departmentOf[w] : w];
    byPair[{w, departmentOf[w]}];
  }
  const auto add = [&](int ward, const Stay& s, int figure, qint64 n) {
    // Each end of a transfer is tested by itself, so a move to another branch counts as out here
    // and as in nowhere.
    if (!beds.count(ward)) return;  // a ward of another branch or out of use
    byKey[byDepartment ? department(ward, s) : ward][size_t(figure)] += n;
    byPair[{ward, department(ward, s)}][size_t(figure)] += n;
  };
  // For a period the first figure is the count at the end of the day before it, the opening
  // balance. For a single day it is the count at the end of that day.
  const QDate atStart = period ? from.addDays(-1) : from;
  for (const Stay& s : stays) {
    const auto inAt = [&](const QDate& d) { return statistics::InHospitalAtEndOf(s.admitted, s.discharged, d); };
    if (inAt(atStart)) add(s.wardAtEndOf(atStart), s, 0, 1);
    // The first segment is the admission ward here, since the transfers not loaded ended before
    // the period and so before this admission.
    if (s.admitted >= from && s.admitted <= to) add(s.wards.front().ward, s, 1, 1);
    const std::optional<QDate>& out = period ? s.discharged : s.registered;
    if (out && *out >= from && *out <= to) add(s.wards.back().ward, s, 2, 1);
    // One move gives one in for the next ward and one out for the ward left. By department, a move
    // between two wards of the same department adds to both figures of its row.
    for (size_t i = 0; i + 1 < s.wards.size(); ++i) {
      const QDate moved = s.wards[i].left;
      if (moved < from || moved > to) continue;
      add(s.wards[i + 1].ward, s, 3, 1);
      add(s.wards[i].ward, s, 4, 1);
    }
    if (period) {
      // The bed days: the ends of the period's days it lay in each ward, a
      // ward holding it from the day the one before it was left.
      const QDate first = std::max(from, s.admitted);
      // The day of discharge is not a bed day, so a stay admitted and discharged on the same day
      // ends before it begins and adds nothing.
      const QDate last = s.discharged ? std::min(to, s.discharged->addDays(-1)) : to;
      for (size_t i = 0; i < s.wards.size(); ++i) {
        const QDate lo = i == 0 ? first : std::max(first, s.wards[i - 1].left);
        const QDate hi = s.wards[i].left.isValid() ? std::min(last, s.wards[i].left.addDays(-1)) : last;
        // Both ends count, hence the 1. Admitted on 3 March, moved on 5 March and discharged on 8
        // March, a stay gives the first ward 2 days (3 and 4) and the second 3 days (5 to 7).
        if (lo.isValid() && hi.isValid() && lo <= hi) add(s.wards[i].ward, s, 6, lo.daysTo(hi) + 1);
      }
    }
  }
  // A period closes by balance, leaving the bed days in place. A single day gets beds, free beds
  // and patients beyond the beds: 40 beds with 43 patients give 40, 0 and 3.
  const auto finish = [&](Figures& f, int bedCount) {
    if (period) {
      f[5] = f[0] + f[1] + f[3] - f[2] - f[4];
    } else {
      f[5] = bedCount;
      f[6] = std::max<qint64>(0, bedCount - f[0]);
      f[7] = std::max<qint64>(0, f[0] - bedCount);
    }
  };
  const qint64 batch = db.nextVal(QStringLiteral("SQ_BM_GHKSTJ_ID0000"));
  std::vector<QVariantList> out;
  const auto write = [&](int key, const QVariant& dept, const Figures& f) {
    QVariantList row{batch, key, dept};
    for (qint64 v : f) row << v;
    out.push_back(row);
  };
  // A department's beds are the sum over its wards, while a ward's key matches only itself.
  for (auto& [key, f] : byKey) {
    int bedCount = 0;
    for (int w : wards)
      if ((byDepartment ? departmentOf[w] : w) == key) bedCount += beds[w];
    finish(f, bedCount);
    // The null department marks a row of the chosen key, as against the ward and department rows
    // written next.
    write(key, QVariant(QMetaType(QMetaType::Int)), f);
  }
  for (auto& [pair, f] : byPair) {
    finish(f, beds[pair.first]);
    write(pair.first, pair.second, f);
  }
  income::InsertBatchRows(db, QStringLiteral("ZY_BRLDTJ00"),
                          {QStringLiteral("ID0000"), QStringLiteral("BMBH00"), QStringLiteral("KSBH00"), QStringLiteral("TEMP01"),
                           QStringLiteral("TEMP02"), QStringLiteral("TEMP03"), QStringLiteral("TEMP04"), QStringLiteral("TEMP05"),
                           QStringLiteral("TEMP06"), QStringLiteral("TEMP07"), QStringLiteral("TEMP08")},
                          out);
  c.set(QStringLiteral("PFLAG00"), QStringLiteral("0"));
  c.set(QStringLiteral("AD_ID0000"), batch);
}

}  // namespace

void registerPatientFlow() {
  procs::registerProcedure({QStringLiteral("SP_ZY_BQ_BRLDTJ"), [](ProcCall& c) { patientFlow(c, true); }});
  procs::registerProcedure({QStringLiteral("SP_ZY_ZY_BRLDTJ"), [](ProcCall& c) { patientFlow(c, false); }});
}

}  // namespace his::schema::procedures
