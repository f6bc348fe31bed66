/*
 * Audits the database after a replayed day and collects every disagreement it finds as a
 * BookBreak. CheckDayBooks picks the day's stays by their inpatient number prefix, runs the
 * settlement, account and insurer checks over them, then checks each workstation cashier's papers
 * and hand-in. The checks only read and append to one shared list, so one break does not stop the
 * checks after it. AccountGaps measures how far accounts are apart before the day;
 * WriteAccountGaps and ReadAccountGaps carry that baseline through a file, and it returns as
 * scope.before so that old differences are not reported as new ones.
 */
#include "tools/replay_books.h"

#include <QFile>
#include <QSqlQuery>
#include <optional>
#include <set>

#include "tools/replay_desks.h"
#include "tools/replay_plan.h"

namespace his::replay {

namespace {

// Expects a statement giving one value. A SQL sum over no rows is null, which is why the sums
// passed in are wrapped in coalesce to give 0.
Money MoneyOf(Database& db, const QString& sql, const Binds& binds) { return Money::fromVariant(db.scalar(sql, binds)); }

QString M(const Money& m) { return m.toString(2); }

// One stay as the checks need it: the keys for stay and patient queries, and the trimmed inpatient
// number, which serves only to make a break's text readable.
struct DayStay {
  qint64 stay, patient;
  QString inpatientNo;
};

// The demo's own stays the day's cashiers charged (the replay's cashiers
// charge nothing else).
std::vector<DayStay> ChargedDemoStays(Database& db, quint32 seed, int workstations) {
  // Stays with this prefix are the day's own, which DayStays returns; the query's "not like" keeps
  // the two lists from sharing a stay.
  const QString prefix = DayInpatientNo(seed, 0).left(4);
  std::vector<DayStay> stays;
  // The cashier range is half open: with 3 workstations it runs from the id of cashier 0 up to,
  // but not including, the id of cashier 3. It relies on WorkstationCashier giving ascending ids.
  // The distinct keeps a stay with several charge documents to one row.
  QSqlQuery q = db.select("select distinct b.ZYID00, b.BRID00, b.ZYH000 from ZY_BRFY00 f "
                          "join ZY_BRXXB0 b on b.ZYID00 = f.ZYID00 where f.CZY000 >= :lo and f.CZY000 < :hi "
                          "and b.ZYH000 not like :p order by b.ZYID00",
                          {{":lo", WorkstationCashier(0).id}, {":hi", WorkstationCashier(workstations).id},
                           {":p", prefix + "%"}});
  while (q.next()) stays.push_back({q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toString().trimmed()});
  return stays;
}

std::vector<DayStay> DayStays(Database& db, quint32 seed) {
  // The day's inpatient numbers share their first four characters.
  const QString prefix = DayInpatientNo(seed, 0).left(4);
  std::vector<DayStay> stays;
  QSqlQuery q = db.select("select ZYID00, BRID00, ZYH000 from ZY_BRXXB0 where ZYH000 like :p order by ZYID00",
                          {{":p", prefix + "%"}});
  while (q.next()) stays.push_back({q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toString().trimmed()});
  return stays;
}

// Groups a stay's settlements that are not cancelled by owner (YEXM00). Several settlements of one
// stay are fine as long as their owners differ: owners A and B with one each pass, while two for A
// make one break naming both JZDH00. A null QXBZ00 counts as not cancelled.
void CheckSettledOnce(Database& db, const std::vector<DayStay>& stays, std::vector<BookBreak>& out) {
  for (const DayStay& s : stays) {
    QSqlQuery q = db.select("select coalesce(YEXM00, ''), JZDH00 from ZY_JZB000 where ZYID00 = :z "
                            "and coalesce(QXBZ00, '0') <> '1' order by JZDH00",
                            {{":z", s.stay}});
    std::map<QString, QStringList> byOwner;
    while (q.next()) byOwner[q.value(0).toString().trimmed()] << q.value(1).toString();
    for (const auto& [owner, settlements] : byOwner)
      if (settlements.size() > 1)
        out.push_back({QStringLiteral("a stay settled more than once for one owner"),
                       {QStringLiteral("ZY_JZB000 ZYID00=%1 (%2) owner '%3': JZDH00 %4")
                            .arg(s.stay)
                            .arg(s.inpatientNo, owner, settlements.join(", "))}});
  }
}

// Checks the stays' settlements in two passes: cancelled ones must have no charge documents or
// lines pointing at them, and the others must agree with their payments, refunds, documents,
// invoice items and lines. Each comparison reports on its own, so one bad settlement can give
// several breaks.
void CheckSettlements(Database& db, const std::vector<DayStay>& stays, std::vector<BookBreak>& out) {
  for (const DayStay& s : stays) {
    // A cancelled settlement holds nothing of the stay any more.
    QSqlQuery x = db.select("select j.JZDH00, (select count(*) from ZY_BRFY00 d where d.JZDH00 = j.JZDH00), "
                            "(select count(*) from ZY_FYMX00 m where m.JZDH00 = j.JZDH00) from ZY_JZB000 j "
                            "where j.ZYID00 = :z and j.QXBZ00 = '1' order by j.JZDH00",
                            {{":z", s.stay}});
    while (x.next())
      if (x.value(1).toLongLong() + x.value(2).toLongLong() > 0)
        out.push_back({QStringLiteral("a cancelled settlement still holds charges"),
                       {QStringLiteral("ZY_JZB000 JZDH00=%1 (%2): %3 documents, %4 lines")
                            .arg(x.value(0).toString(), s.inpatientNo, x.value(1).toString(), x.value(2).toString())}});
    x.finish();
    QSqlQuery q = db.select("select JZDH00, YSZJE0, ZZZJE0, ZFJE00, XJYE00, ZZYE00, BRZJE0 from ZY_JZB000 "
                            "where ZYID00 = :z and coalesce(QXBZ00, '0') <> '1' order by JZDH00",
                            {{":z", s.stay}});
    while (q.next()) {
      const qint64 n = q.value(0).toLongLong();
      const Binds b{{":n", n}};
      const QString row = QStringLiteral("ZY_JZB000 JZDH00=%1 (%2)").arg(n).arg(s.inpatientNo);
      // Worked example: deposits 500 plus top-up 0 give taken 500; with a patient's part of 420
      // the money due back must be 80, split in whatever way between XJYE00 and ZZYE00.
      const Money taken = Money::fromVariant(q.value(1)) + Money::fromVariant(q.value(2));
      const Money patientPart = Money::fromVariant(q.value(3));
      const Money dueBack = Money::fromVariant(q.value(4)) + Money::fromVariant(q.value(5));
      const Money total = Money::fromVariant(q.value(6));
      if (taken - patientPart != dueBack)
        out.push_back({QStringLiteral("deposits taken back + top-up - patient's part != money due back"),
                       {row + QStringLiteral(": taken %1, patient's part %2, due back %3")
                                  .arg(M(taken), M(patientPart), M(dueBack))}});
      // Rows with JFLBID 0 are the settlement's own money documents, summed separately below;
      // counting them here would net the refund against the deposits and give 420 rather than 500
      // in the example above.
      const Money payments =
          MoneyOf(db, "select coalesce(sum(JFJE00), 0) from ZY_BRJFB0 where JZDH00 = :n and JFLBID <> 0", b);
      if (payments != taken)
        out.push_back({QStringLiteral("a settlement's deposits taken back differ from its payments"),
                       {row + QStringLiteral(": taken %1, payments of the settlement %2").arg(M(taken), M(payments))}});
      // Money paid out is booked with a negative sign, so the sum is negated before comparing:
      // documents adding up to -80 match a due back of 80. No documents at all match only a due
      // back of zero.
      const Money paidOut =
          Money() - MoneyOf(db, "select coalesce(sum(JFJE00), 0) from ZY_BRJFB0 where JZDH00 = :n and JFLBID = 0", b);
      if (paidOut != dueBack)
        out.push_back({QStringLiteral("a settlement's money documents do not pay out its money due back"),
                       {row + QStringLiteral(": due back %1, money documents %2").arg(M(dueBack), M(paidOut))}});
      // Three independent breakdowns of the same settlement, each of which must add up to its
      // total BRZJE0. Each statement takes the single bind :n, so a further breakdown needs only
      // another row here.
      const struct {
        const char* what;
        const char* sql;
      } parts[] = {{"documents", "select coalesce(sum(HJJE00), 0) from ZY_BRFY00 where JZDH00 = :n"},
                   {"invoice items", "select coalesce(sum(XMJE00), 0) from ZY_JZMX00 where JZDH00 = :n"},
                   {"lines", "select coalesce(sum(HJJE00), 0) from ZY_FYMX00 where JZDH00 = :n"}};
      for (const auto& p : parts) {
        const Money sum = MoneyOf(db, QString::fromLatin1(p.sql), b);
        if (sum != total)
          out.push_back({QStringLiteral("a settlement differs from its %1").arg(QLatin1String(p.what)),
                         {row + QStringLiteral(": total %1, its %2 %3").arg(M(total), QLatin1String(p.what), M(sum))}});
      }
    }
  }
}

// The account's figures: balance, pre-deducted balance (the balance while
// it was never charged), open payments, unsettled self-paid charges.
struct AccountFigures {
  Money balance, usable, open, unsettled;
};
// Reads the figures for the patient's account with JFLBID 2 and gives nullopt when there is none,
// which CheckAccounts takes as nothing to check. The filters on payments and charges must match
// those in AccountGaps, or the baseline and the figures after the day would measure different
// things.
std::optional<AccountFigures> FiguresOf(Database& db, qint64 patient) {
  const Binds b{{":b", patient}};
  QSqlQuery q = db.select("select ZYE000, coalesce(YKZYE0, ZYE000) from ZY_BRZHXX where BRID00 = :b and JFLBID = 2", b);
  if (!q.next()) return std::nullopt;
  // The last two figures start at zero and are filled by the separate sums below.
  AccountFigures f{Money::fromVariant(q.value(0)), Money::fromVariant(q.value(1)), {}, {}};
  q.finish();
  f.open = MoneyOf(db,
                   "select coalesce(sum(JFJE00), 0) from ZY_BRJFB0 where BRID00 = :b and JFLBID = 2 "
                   "and JZDH00 = 0 and JFBZ00 <> '2'",
                   b);
  f.unsettled = MoneyOf(db, "select coalesce(sum(ZFJE00), 0) from ZY_BRFY00 where BRID00 = :b and JZDH00 = 0", b);
  return f;
}

// What a break adds about an account the demo's seeds left apart from a rule.
QString Apart(const Money& before) {
  return before.isZero() ? QString() : QStringLiteral(" (%1 apart before the day)").arg(M(before));
}

// Compares each account's present differences with those recorded before the day, not with zero.
// If the balance was 100 against open payments of 90, the recorded gap is 10; after a new deposit
// of 50 the figures 150 and 140 still differ by 10 and pass. What the check demands is that the
// day itself leaves the gap unchanged.
void CheckAccounts(Database& db, const std::vector<DayStay>& stays, const std::map<qint64, AccountGap>& before,
                   std::vector<BookBreak>& out) {
  std::set<qint64> seen;
  for (const DayStay& s : stays) {
    // A patient may have several stays but the account belongs to the patient, so it is checked at
    // the first stay only, whose inpatient number then labels the break.
    if (!seen.insert(s.patient).second) continue;
    const std::optional<AccountFigures> f = FiguresOf(db, s.patient);
    if (!f) continue;
    const auto gap = before.find(s.patient);
    // AccountGaps keeps no entry for an account whose two differences are both zero, so a patient
    // missing from the map stands for no gap.
    const AccountGap was = gap == before.end() ? AccountGap() : gap->second;
    const QString row = QStringLiteral("ZY_BRZHXX BRID00=%1 JFLBID=2 (%2)").arg(s.patient).arg(s.inpatientNo);
    if (f->balance - f->open != was.open) {
      BookBreak br{QStringLiteral("an account differs from its open payments"),
                   {row + QStringLiteral(": balance %1, open payments %2").arg(M(f->balance), M(f->open)) + Apart(was.open)}};
      // Lists the unsettled payments behind the difference. Rows with JFBZ00 '2' are shown too,
      // although the open sum leaves them out, so the listed amounts need not add up to the open
      // payments figure.
      QSqlQuery p = db.select("select DJH000, JFJE00, JFBZ00 from ZY_BRJFB0 where BRID00 = :b and JFLBID = 2 "
                              "and JZDH00 = 0 order by DJH000",
                              {{":b", s.patient}});
      while (p.next())
        br.rows << QStringLiteral("  ZY_BRJFB0 DJH000=%1 JFJE00=%2 JFBZ00=%3")
                       .arg(p.value(0).toString(), M(Money::fromVariant(p.value(1))), p.value(2).toString());
      out.push_back(br);
    }
    // With a balance of 1000 and unsettled self-paid charges of 300, a pre-deducted balance of 700
    // gives a difference of zero.
    if (f->usable - (f->balance - f->unsettled) != was.preDeducted)
      out.push_back({QStringLiteral("an account's pre-deducted balance differs from its balance less its open charges"),
                     {row + QStringLiteral(": pre-deducted %1, balance %2, unsettled self-paid charges %3")
                                .arg(M(f->usable), M(f->balance), M(f->unsettled)) +
                      Apart(was.preDeducted)}});
  }
}

// The day's books of one cashier: no serial used twice, none skipped up to
// the book's next serial, every deposit receipt carrying its payment.
void CheckPapers(Database& db, const Cashier& c, std::vector<BookBreak>& out) {
  // Keyed by the serial's text, leading zeros included, with every PJH000 that used it. The map
  // serves all three checks below: repeated use, gaps in a book, and receipts without a payment.
  std::map<QString, QList<qint64>> used;
  QSqlQuery q = db.select("select PJXH00, PJH000 from ZY_PJSYQK where CZY000 = :c order by PJH000", {{":c", c.id}});
  while (q.next()) used[q.value(0).toString().trimmed()] << q.value(1).toLongLong();
  q.finish();
  for (const auto& [serial, papers] : used) {
    if (papers.size() < 2) continue;
    QStringList ids;
    for (qint64 p : papers) ids << QString::number(p);
    out.push_back({QStringLiteral("a paper used twice"),
                   {QStringLiteral("ZY_PJSYQK serial %1 of %2: PJH000 %3").arg(serial, c.name, ids.join(", "))}});
  }
  QSqlQuery books = db.select("select PJLXBM, PJQSH0, PJDQH0 from BM_PJLYQK where PJSYR0 = :c order by PJLXBM",
                              {{":c", c.id}});
  // The serials stay text because their width matters: it sets the zero padding and tells which
  // serials can belong to the book.
  struct Book {
    int kind;
    QString first, next;
  };
  std::vector<Book> all;
  while (books.next())
    all.push_back({books.value(0).toInt(), books.value(1).toString().trimmed(), books.value(2).toString().trimmed()});
  books.finish();
  for (const Book& b : all) {
    QStringList skipped;
    const qint64 first = b.first.toLongLong(), next = b.next.toLongLong();
    // The next serial is not yet used, so the range stops before it. For a book from 00000101 with
    // next 00000104, the serials 101, 102 and 103 are looked up, each padded back to eight digits
    // to match the map's keys. A book whose next equals its first has nothing to check.
    for (qint64 n = first; n < next; ++n) {
      const QString serial = QString::number(n).rightJustified(b.first.size(), QLatin1Char('0'));
      if (!used.count(serial)) skipped << serial;
    }
    // The break names at most the first 20 skipped serials, which keeps its text short when a long
    // run is absent.
    if (!skipped.isEmpty())
      out.push_back({QStringLiteral("a paper skipped"),
                     {QStringLiteral("BM_PJLYQK kind %1 of %2: serials %3 before %4 never used")
                          .arg(b.kind)
                          .arg(c.name, skipped.mid(0, 20).join(", "), b.next)}});
    if (b.kind != 8) continue;
    // Deposit receipts: each paper printed carries the payment it was issued for.
    for (const auto& [serial, papers] : used) {
      // Text order agrees with number order only between serials of equal length, so the length is
      // compared first. Otherwise "0100" would sort before "99".
      if (serial.size() != b.first.size() || serial < b.first || serial >= b.next) continue;
      for (qint64 paper : papers)
        if (db.scalar("select count(*) from ZY_BRJFB0 where PJH000 = :p", {{":p", paper}}).toInt() == 0)
          out.push_back({QStringLiteral("a deposit receipt without its payment"),
                         {QStringLiteral("ZY_PJSYQK PJH000=%1 serial %2 of %3: no ZY_BRJFB0 row carries it")
                              .arg(paper)
                              .arg(serial, c.name)}});
    }
  }
}

// Makes two separate checks on one cashier: the hand-ins' cash must add up to the cash the caller
// counted at the desk, and no payment of the cashier may still have JKBID0 = 0. The second finds a
// payment left out even when the cash totals agree.
void CheckHandIn(Database& db, const Cashier& c, const Money& cash, const QList<qint64>& handIns,
                 std::vector<BookBreak>& out) {
  Money handedIn;
  QStringList rows;
  for (qint64 handIn : handIns) {
    QSqlQuery q = db.select("select XJJE00 from BM_JKB000 where JKDH00 = :jk and CZY000 = :c",
                            {{":jk", handIn}, {":c", c.id}});
    // A hand-in without a BM_JKB000 row for this cashier counts as zero but is still listed, so it
    // shows up in the break if the totals then differ.
    const Money amount = q.next() ? Money::fromVariant(q.value(0)) : Money();
    handedIn += amount;
    rows << QStringLiteral("BM_JKB000 JKDH00=%1 XJJE00=%2").arg(handIn).arg(M(amount));
  }
  if (handedIn != cash) {
    rows.prepend(QStringLiteral("%1: the cash that crossed the desk %2, handed in %3").arg(c.name, M(cash), M(handedIn)));
    out.push_back({QStringLiteral("a hand-in differs from the cash that crossed the desk"), rows});
  }
  QSqlQuery open = db.select("select DJH000, JFJE00 from ZY_BRJFB0 where JFCZY0 = :c and JKBID0 = 0 order by DJH000",
                             {{":c", c.id}});
  QStringList left;
  while (open.next())
    left << QStringLiteral("ZY_BRJFB0 DJH000=%1 JFJE00=%2").arg(open.value(0).toString(),
                                                                 M(Money::fromVariant(open.value(1))));
  if (!left.isEmpty()) {
    left.prepend(c.name + QStringLiteral(": payments left out of the day's hand-in"));
    out.push_back({QStringLiteral("a payment not handed in"), left});
  }
}

// What the insurance clients did, by serial: the parts a settlement paid,
// whether it was taken back, and which client's log says so.
struct ClientSettlement {
  std::map<QString, Money> parts;  // jjzfe0, zhzfe0, grzfe0
  bool reversed = false;
  QString log;
};

// Merges all the clients' logs into one map by serial. The lines used read "settled SERIAL
// key=amount ..." and "reversed SERIAL"; lines with other first words or fewer than two words are
// passed over. A log that cannot be opened is itself a break, and reading goes on with the next
// one.
std::map<QString, ClientSettlement> ReadInsurerLogs(const QStringList& logs, std::vector<BookBreak>& out) {
  std::map<QString, ClientSettlement> settled;
  for (const QString& path : logs) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
      out.push_back({QStringLiteral("an insurance client's log is missing"), {path}});
      continue;
    }
    for (const QString& line : QString::fromUtf8(f.readAll()).split('\n')) {
      const QStringList words = line.trimmed().split(' ', Qt::SkipEmptyParts);
      if (words.size() < 2) continue;
      if (words[0] == QLatin1String("settled")) {
        ClientSettlement& c = settled[words[1]];
        c.log = path;
        // A word such as grzfe0=250.00 is split at its first equals sign; an amount that does not
        // parse is stored as zero and so surfaces later as a differing part.
        for (const QString& kv : words.mid(2))
          c.parts[kv.section('=', 0, 0)] = Money::parse(kv.section('=', 1)).value_or(Money());
      } else if (words[0] == QLatin1String("reversed")) {
        settled[words[1]].reversed = true;
      }
    }
  }
  return settled;
}

// The insurers' settlements against the ledger: each one a client gave is
// booked (with the parts the client answered, which with the patient's part
// make up the settlement), kept pending for a retry, or taken back; none is
// booked that no client gave or that a client took back.
void CheckInsurer(Database& db, const std::vector<DayStay>& stays, const QStringList& logs,
                  std::vector<BookBreak>& out) {
  // Works in both directions: first from the booked settlements to the logs, gathering in
  // accounted each serial the ledger knows of, then from the logs back to find serials that
  // nothing accounts for.
  std::map<QString, ClientSettlement> clients = ReadInsurerLogs(logs, out);
  std::set<QString> accounted;
  for (const DayStay& s : stays) {
    QSqlQuery q = db.select("select JZDH00, trim(YBDJH0), TCJJZF, GRZHZF, ZFJE00, BRZJE0 from ZY_JZB000 "
                            "where ZYID00 = :z and coalesce(QXBZ00, '0') <> '1' and coalesce(YBDJH0, '0') <> '0' "
                            "order by JZDH00",
                            {{":z", s.stay}});
    while (q.next()) {
      const QString serial = q.value(1).toString();
      const Money fund = Money::fromVariant(q.value(2)), account = Money::fromVariant(q.value(3)),
                  patient = Money::fromVariant(q.value(4)), total = Money::fromVariant(q.value(5));
      const QString row = QStringLiteral("ZY_JZB000 JZDH00=%1 (%2) YBDJH0=%3: fund %4, insured account %5, patient %6, "
                                         "total %7")
                              .arg(q.value(0).toString(), s.inpatientNo, serial, M(fund), M(account), M(patient),
                                   M(total));
      // Noted before the checks that follow, so a settlement with a wrong part is reported for
      // that and not also as one that was never booked.
      accounted.insert(serial);
      const auto it = clients.find(serial);
      if (it == clients.end() || it->second.log.isEmpty()) {
        out.push_back({QStringLiteral("a settlement booked with an insurer's serial no client gave"), {row}});
        continue;
      }
      const ClientSettlement& c = it->second;
      if (c.reversed)
        out.push_back({QStringLiteral("a settlement booked that its insurance client took back"), {row, c.log}});
      // A part the client's log does not mention counts as zero and so agrees with a zero in the
      // ledger.
      const auto part = [&c](const char* key) {
        const auto p = c.parts.find(QString::fromLatin1(key));
        return p == c.parts.end() ? Money() : p->second;
      };
      if (part("jjzfe0") != fund || part("zhzfe0") != account || part("grzfe0") != patient)
        out.push_back({QStringLiteral("a settlement's insurer and patient parts differ from its insurance client's"),
                       {row, QStringLiteral("%1: jjzfe0=%2 zhzfe0=%3 grzfe0=%4")
                                 .arg(c.log, M(part("jjzfe0")), M(part("zhzfe0")), M(part("grzfe0")))}});
      // For example, fund 600, insured account 150 and patient 250 must make a total of 1000. This
      // compares the ledger row with itself, independently of what the client logged.
      if (fund + account + patient != total)
        out.push_back({QStringLiteral("a settlement's insurer and patient parts do not make up its total"), {row}});
    }
    q.finish();
    // Serials of settlements still pending for the patient count as accounted for, although no
    // ZY_JZB000 row carries them. The lookup goes by patient because this query has no stay to go
    // by.
    QSqlQuery p = db.select("select ID0000, trim(YBDJH0) from BM_YBJS00 where BRID00 = :b and JSZT00 = '1' "
                            "and trim(CZLBMC) = '住院结算_住院收费_住院收费'",
                            {{":b", s.patient}});
    while (p.next()) accounted.insert(p.value(1).toString());
  }
  // Reversed serials need no booking, and those without a log were never read as settled; whatever
  // else is left unaccounted for is a break.
  for (const auto& [serial, c] : clients) {
    if (c.reversed || accounted.count(serial) || c.log.isEmpty()) continue;
    out.push_back({QStringLiteral("an insurer's settlement neither booked, pending nor taken back"),
                   {QStringLiteral("%1: settled %2").arg(c.log, serial)}});
  }
}

}  // namespace

// Takes the same two differences for all JFLBID 2 accounts that CheckAccounts later takes for
// single patients. It has to run before the day's work, since a gap measured afterwards would hide
// the very breaks the comparison is meant to find.
std::map<qint64, AccountGap> AccountGaps(Database& db) {
  // One statement for every account: a scale-1 demo holds tens of thousands.
  std::map<qint64, AccountGap> out;
  QSqlQuery q = db.select(
      "select Z.BRID00, Z.ZYE000, coalesce(Z.YKZYE0, Z.ZYE000),"
      " (select coalesce(sum(P.JFJE00), 0) from ZY_BRJFB0 P where P.BRID00 = Z.BRID00 and P.JFLBID = 2"
      " and P.JZDH00 = 0 and P.JFBZ00 <> '2'),"
      " (select coalesce(sum(F.ZFJE00), 0) from ZY_BRFY00 F where F.BRID00 = Z.BRID00 and F.JZDH00 = 0)"
      " from ZY_BRZHXX Z where Z.JFLBID = 2");
  while (q.next()) {
    const Money balance = Money::fromVariant(q.value(1)), usable = Money::fromVariant(q.value(2));
    // With balance 100, open payments 90, pre-deducted balance 70 and unsettled charges 30, the
    // gaps are 10 and 70 - (100 - 30) = 0. The account is kept because one of them is not zero.
    const AccountGap gap{balance - Money::fromVariant(q.value(3)), usable - (balance - Money::fromVariant(q.value(4)))};
    if (!gap.open.isZero() || !gap.preDeducted.isZero()) out[q.value(0).toLongLong()] = gap;
  }
  q.finish();
  db.commit();
  return out;
}

// Writes one line per account: patient, open gap and pre-deducted gap, separated by tabs,
// replacing an earlier file. ReadAccountGaps depends on this order. Failure to open the file
// throws, so the caller does not go on without a baseline.
void WriteAccountGaps(const QString& path, const std::map<qint64, AccountGap>& gaps) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw DbError("cannot write " + path);
  for (const auto& [patient, gap] : gaps)
    f.write(QStringLiteral("%1\t%2\t%3\n").arg(patient).arg(gap.open.toString(2), gap.preDeducted.toString(2)).toUtf8());
}

// A file that cannot be opened gives an empty map, which CheckAccounts treats as no account having
// been apart.
std::map<qint64, AccountGap> ReadAccountGaps(const QString& path) {
  std::map<qint64, AccountGap> out;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return out;
  for (const QByteArray& line : f.readAll().split('\n')) {
    const QList<QByteArray> parts = line.split('\t');
    // Also drops the empty piece that splitting leaves after the last newline.
    if (parts.size() < 3) continue;
    out[parts[0].toLongLong()] = {Money::parse(QString::fromLatin1(parts[1])).value_or(Money()),
                                  Money::parse(QString::fromLatin1(parts[2])).value_or(Money())};
  }
  return out;
}

// The name holds both pass and workstation, so logs of different passes or workstations do not
// share a file: pass "a" at workstation 2 gives insurer-a-2.log.
QString InsurerLog(const QString& reportDir, const QString& pass, int w) {
  return QStringLiteral("%1/insurer-%2-%3.log").arg(reportDir, pass).arg(w);
}

// Runs the checks in a fixed order and returns the breaks in that order; an empty result means
// that none of them found a difference. The closing commit ends the transaction after reads only.
std::vector<BookBreak> CheckDayBooks(Database& db, const DayScope& scope) {
  std::vector<BookBreak> out;
  const std::vector<DayStay> stays = DayStays(db, scope.seed);
  CheckSettledOnce(db, stays, out);
  CheckSettlements(db, stays, out);
  CheckAccounts(db, stays, scope.before, out);
  // Demo stays get only the account check, as the day's cashiers charged them and so moved their
  // patients' accounts.
  CheckAccounts(db, ChargedDemoStays(db, scope.seed, scope.workstations), scope.before, out);
  // Without any logs every insurer serial in the ledger would look like one no client gave, so the
  // check is left out.
  if (!scope.insurerLogs.isEmpty()) CheckInsurer(db, stays, scope.insurerLogs, out);
  for (int w = 0; w < scope.workstations; ++w) {
    const Cashier c = WorkstationCashier(w);
    CheckPapers(db, c, out);
    // A workstation absent from scope.cash or scope.handIns counts as zero cash or no hand-ins;
    // its cashier is still checked for payments not handed in.
    const auto it = scope.cash.find(w);
    const auto handIns = scope.handIns.find(w);
    CheckHandIn(db, c, it == scope.cash.end() ? Money() : it->second,
                handIns == scope.handIns.end() ? QList<qint64>() : handIns->second, out);
  }
  db.commit();
  return out;
}

// Gives each break a "BREAK:" line followed by its rows indented by two spaces, and an empty
// string when there are no breaks.
QString BreaksText(const std::vector<BookBreak>& breaks) {
  QString text;
  for (const BookBreak& b : breaks) {
    text += QStringLiteral("BREAK: %1\n").arg(b.check);
    for (const QString& r : b.rows) text += "  " + r + "\n";
  }
  return text;
}

}  // namespace his::replay
