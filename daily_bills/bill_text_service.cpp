/*
 * Reads a stay's deposits, charges, balances and settlement history and words them for the printed
 * bills. Most amounts come from stored functions through one helper that turns the result into
 * Money; the account balance, the settlement chain and the ward-wide facts are direct selects. The
 * small readers can be called in any order and keep no state between calls. The balance lines at
 * the end are composed from them, and there the deposit kind and the charge flag have to be chosen
 * as a pair.
 */
#include "daily_bills/bill_text_service.h"

#include <QSqlQuery>
#include <QStringList>
#include <algorithm>

#include "core/db/stored_proc.h"

namespace his::daily_bills {

namespace {

Money functionMoney(Database& db, const char* function, const QVariantList& args) {
  return Money::fromVariant(callFunction(db, function, args));
}

// Asked of the database, so the workstation's clock has no influence on the figures.
QString serverDate(Database& db) { return db.scalar("select SERVER_DATE() from DUAL").toString(); }

}  // namespace

QString YuanText(Money amount) { return amount.toString(2) + QStringLiteral("元"); }

// Follows CXJZDH from the given settlement until it is 0, null or names no row. If 30 replaced 20
// and 20 replaced 10, SEEN grows from ",30," to ",30,20,10," and the result is "30,20,10". The
// commas on both sides keep 1 from being found inside 12.
QString GetCXJSChain(Database& db, const QString& settlementNo) {
  bool ok = false;
  const qint64 start = settlementNo.trimmed().toLongLong(&ok);
  // Blank text fails the conversion as well, so it raises the error instead of returning an empty
  // chain.
  if (!ok) throw DbError("结算单号[" + settlementNo + "]不是数字", "GetCXJSChain");
  // Each settlement names the one it replaced in CXJZDH; the walk keeps the
  // numbers it has passed and stops at the first one met again.
  QSqlQuery q = db.select(
      "with recursive CHAIN (JZDH00, CXJZDH, DEPTH, SEEN, LOOPED) as ("
      " select cast(JZDH00 as bigint), CXJZDH, 1, ',' || cast(JZDH00 as bigint) || ',', 0"
      "   from ZY_JZB000 where JZDH00 = :lvJZDH00"
      " union all"
      " select cast(B.JZDH00 as bigint), B.CXJZDH, C.DEPTH + 1, C.SEEN || cast(B.JZDH00 as bigint) || ',',"
      "        case when instr(C.SEEN, ',' || cast(B.JZDH00 as bigint) || ',') > 0 then 1 else 0 end"
      "   from ZY_JZB000 B join CHAIN C on B.JZDH00 = C.CXJZDH"
      "  where C.LOOPED = 0 and C.CXJZDH <> 0)"
      " select JZDH00, LOOPED from CHAIN order by DEPTH",
      {{":lvJZDH00", start}});
  QStringList chain;
  while (q.next()) {
    const QString n = q.value(0).toString();
    // A repeated settlement is still returned once, flagged, and only the walk beyond it stops.
    // For 30, 20, 30 the third row carries the flag and the whole chain is rejected, not returned
    // in part.
    if (q.value(1).toInt() != 0)
      throw DbError("结算单" + QString::number(start) + "的重结算链在结算单" + n + "处循环,数据有误", "GetCXJSChain");
    chain << n;
  }
  return chain.isEmpty() ? settlementNo : chain.join(',');
}

QString GetQDYJJEText(Database& db, qint64 stayId) {
  return YuanText(functionMoney(db, "SF_ZY_GET_QDYJJE", {stayId, serverDate(db), QString(), "0", "1"}));
}

Money GetQDYJJE(Database& db, const QString& firstDate, const QString& secondDate, const QString& kind,
                qint64 stayId) {
  return functionMoney(db, "SF_ZY_GET_QDYJJE", {stayId, firstDate, secondDate, kind, "1"});
}

// The prepayment column is already 0 for any fee category but 3, so the flag changes nothing for
// other stays. For category 3, a balance of 300.00 and a prepayment of 50.00 give "350.00元" with
// the flag and "300.00元" without.
QString GetZHYEText(Database& db, qint64 stayId, bool addInsurancePrepayment) {
  QSqlQuery q = db.select(
      " select NVL(A.ZYE000,0) ZYE000, decode(B.FBBH00,3,A.YBYZF0,0) YBYZF0, decode(B.FBBH00,3,A.YBYJS0,0) YBYJS0 "
      " from ZY_BRZHXX A, ZY_BRXXB0 B where A.BRID00 = B.BRID00 and A.JFLBID = 2 and B.ZYID00 = :lvZYID00 ",
      {{":lvZYID00", stayId}});
  Money balance;
  if (q.next()) {
    balance = Money::fromVariant(q.value(0));
    if (addInsurancePrepayment) balance += Money::fromVariant(q.value(1));
  }
  q.finish();
  return YuanText(balance);
}

bool BalanceVariantApplies(const QString& hospitalId, const QString& deptHospitalId,
                           const QString& configuredHospitalId, const QString& configuredDeptHospitalId) {
  const auto same = [](const QString& configured, const QString& session) {
    // A blank configured id never matches; without this test it would equal a blank session id and
    // switch the variant on.
    return !configured.trimmed().isEmpty() && configured.trimmed() == session.trimmed();
  };
  return same(configuredHospitalId, hospitalId) || same(configuredDeptHospitalId, deptHospitalId);
}

QString GetDayYJJText(Database& db, const QString& billDate, qint64 stayId) {
  // Calls the function directly because its last argument is "0" here, while GetQDYJJE fixes it at
  // "1". A day with no movement counts as a payment: "当日交款:0.00元".
  const Money v = functionMoney(db, "SF_ZY_GET_QDYJJE", {stayId, billDate, QString(), "1", "0"});
  // A refund day keeps its minus sign: 当日退款:-50.00元.
  return v >= Money() ? "当日交款:" + YuanText(v) : "当日退款:" + YuanText(v);
}

QString GetDayZHYEText(Database& db, const QString& billDate, qint64 stayId) {
  return "当日余额:" + YuanText(functionMoney(db, "SF_ZY_GET_QDZHYE", {stayId, billDate, "1", "0"}));
}

Money GetQDZFY(Database& db, const QString& firstDate, const QString& secondDate, int countFlag, qint64 stayId) {
  return functionMoney(db, "SF_ZY_GET_QDZFY", {stayId, firstDate, secondDate, "2", QString::number(countFlag)});
}

QString GetDBZRestriction(Database& db, qint64 stayId, qint64 settlementNo, int restrictionKind) {
  return callFunction(db, "SF_ZY_DBZBRJYXZ", {stayId, settlementNo, restrictionKind}).toString().trimmed();
}

QString SingleDiseaseBillRefusal(const QString& code, const QString& name) {
  if (code.trimmed().isEmpty()) return QString();
  return "该病人已登记单病种[" + name.trimmed() + "],按单病种定额结算,不能打印费用日清单!";
}

QHash<qint64, StayBillFacts> ReadStayBillFacts(Database& db, const QList<qint64>& stays) {
  QHash<qint64, StayBillFacts> facts;
  // Bounded lists, well inside either engine's limit of bound values.
  constexpr qsizetype kPerStatement = 500;
  // 1200 stays take three statements, of 500, 500 and 200. An empty list runs none, so "in ()" is
  // never sent. Bind names restart at 0 in each batch.
  for (qsizetype from = 0; from < stays.size(); from += kPerStatement) {
    Binds binds;
    QStringList names;
    for (qsizetype i = from; i < std::min(stays.size(), from + kPerStatement); ++i) {
      names << QStringLiteral(":lvZYID_%1").arg(i - from);
      binds.push_back({names.last(), stays[i]});
    }
    QSqlQuery q = db.select(QStringLiteral("select ZYID00, FBBH00, DBZBM0, DBZMC0 from ZY_BRXXB0 where ZYID00 in (") +
                                names.join(QStringLiteral(", ")) + QLatin1Char(')'),
                            binds);
    // Stays without a row are left out of the hash, so read it with value(), which then yields the
    // defaults. A stay listed twice gives one entry.
    while (q.next())
      facts.insert(q.value(0).toLongLong(),
                   {q.value(1).toInt(), SingleDiseaseBillRefusal(q.value(2).toString(), q.value(3).toString())});
    q.finish();
  }
  return facts;
}

// Kind "3" and flag 3 both restrict to what is not yet settled; changing only one would subtract
// amounts of different scope. 1000.00 in deposits less 850.50 in charges prints 149.50. The
// insured note is appended for every stay.
QString DayEndBalanceText(Database& db, const QString& billDate, qint64 stayId) {
  const Money left =
      GetQDYJJE(db, billDate, QString(), QStringLiteral("3"), stayId) - GetQDZFY(db, billDate, QString(), 3, stayId);
  return QStringLiteral("截止到") + billDate + QStringLiteral(" 23:59:59你的账户余额为") + left.rounded(2).toString(2) +
         kInsuredEstimateNote;
}

BalanceLines BillBalanceLines(Database& db, bool on, const QString& kind, const QString& billDate, qint64 stayId,
                              const QString& dayEnd, const QString& today) {
  BalanceLines b;
  // Leaves before any database read, so bills with the lines off cost no queries.
  if (!on) return b;
  if (kind == QLatin1String("1")) {
    b.first = QStringLiteral(" (") + GetDayYJJText(db, billDate, stayId) + QStringLiteral("、") +
              GetDayZHYEText(db, billDate, stayId) + QStringLiteral(")");
    return b;
  }
  // Deposit kind "2" goes with charge flag 1. `dayEnd` is only printed; neither figure is computed
  // from it.
  if (kind == QLatin1String("2")) {
    const Money paid = GetQDYJJE(db, billDate, QString(), QStringLiteral("2"), stayId);
    const Money charged = GetQDZFY(db, billDate, QString(), 1, stayId);
    const Money left = paid - charged;
    b.second = QStringLiteral("截止至") + billDate + QStringLiteral(" ") + dayEnd + QStringLiteral(",") +
               QStringLiteral(" 您的预交金总额累计:") + YuanText(paid) + QStringLiteral(" 您的住院费用累计:") +
               YuanText(charged) + QStringLiteral(",") + QStringLiteral(" 尚结存") + YuanText(left);
    // Only a negative balance warns. 500.00 paid against 620.00 charged prints "尚结存-120.00元" and
    // sets the notice; exactly 0.00 does not.
    if (left < Money()) b.warning = kArrearsNotice;
    return b;
  }
  // Any other kind lands here, blank included. `today` is only printed: the deposit total takes
  // its own date from the server.
  b.first = QStringLiteral(" (") + today + QStringLiteral(":预交总额:") + GetQDYJJEText(db, stayId) +
            QStringLiteral("、余额:") + GetZHYEText(db, stayId, false) + QStringLiteral(")");
  return b;
}

}  // namespace his::daily_bills
