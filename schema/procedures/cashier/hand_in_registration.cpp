#include "schema/procedures/cashier/hand_in_registration.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <algorithm>
#include <map>
#include <vector>

#include "core/db/stored_proc.h"
#include "schema/procedures/cashier/receipt_stock.h"

namespace his::schema::procedures {

namespace {

const QString kProc = QStringLiteral("SP_ZY_JKB000_REG000");
const QString kNothingToHandIn = QStringLiteral("系统查找不到收费员未缴款的记录！");
constexpr int kSlipKind = 6;
constexpr int kNoPaperKind = 0;  // the kind row of what was taken in on no paper

QString systemParam(Database& db, const QString& name, const QString& fallback) {
  const QVariant v = db.scalar(QStringLiteral("select VALUE0 from XT_XTCS00 where NAME00 = :n limit 1"),
                               {{QStringLiteral(":n"), name}});
  const QString text = v.toString().trimmed();
  return v.isNull() || text.isEmpty() ? fallback : text;
}

// Ways of payment (BM_BRZFFS) the accounting lines keep apart; everything
// else that is not cash goes to line 28.
enum Method {
  kCash = 1,
  kTransfer = 2,
  kCheque = 3,
  kBankCard = 8,
  kArrears = 9,  // what a settlement leaves the patient owing
  kInsurance = 18,
  kWeChat = 30,
  kAlipay = 31
};

// A payment row taken in, by what it is for the accounting lines.
struct MethodFigures {
  QString name;
  Money all;        // every row of the way
  Money paidOut;    // refunds and settlements paying out (JFBZ00 '1'), negative
  Money settledIn;  // money a settlement took at the desk (its shortfall)
};

// What the settlements the hand-in takes in stand for beside their money
// rows: each counted once, by its cash document (+), or taken back by the
// counter-rows of its cancel (-).
struct SettlementFigures {
  Money invoices;  // the charge totals
  Money taken;     // the deposits they took back
  Money applied;   // of those, what paid the patient's part
  Money insurer;   // the insurers' parts
  Money billed;    // the other payers' parts (units, public funds)
};

SettlementFigures readSettlements(Database& db, qint64 handIn) {
  SettlementFigures f;
  std::vector<std::pair<qint64, int>> settlements;
  // A settlement's own rows are those of no account under its number; its
  // cash document is looked up by the settlement's key, row by row.
  QSqlQuery q = db.select(QStringLiteral("select distinct A.JZDH00, case when A.CZLX00 = 'Q' then -1 else 1 end "
                                         "from ZY_BRJFB0 A where A.JKBID0 = :jk and A.JFLBID = 0 and A.JZDH00 > 2 "
                                         "and (A.CZLX00 = 'Q' or A.DJH000 = "
                                         "(select J.XJDJH0 from ZY_JZB000 J where J.JZDH00 = A.JZDH00))"),
                          {{QStringLiteral(":jk"), handIn}});
  while (q.next()) settlements.emplace_back(q.value(0).toLongLong(), q.value(1).toInt());
  q.finish();
  for (const auto& [settlement, sign] : settlements) {
    QSqlQuery j = db.select(QStringLiteral("select BRZJE0, ZFJE00, YSZJE0, ZZZJE0, GRZHZF, TCJJZF, SBGRZH, SBTCJJ, "
                                           "YBJKLX from ZY_JZB000 where JZDH00 = :n"),
                            {{QStringLiteral(":n"), settlement}});
    if (!j.next()) continue;
    const auto m = [&](int i) { return Money::fromVariant(j.value(i)); };
    const Money total = m(0), patient = m(1), taken = m(2) + m(3);
    const QString kind = j.value(8).toString().trimmed();
    const bool insured =
        (!kind.isEmpty() && kind != QLatin1String("-1")) || !(m(4) + m(5) + m(6) + m(7)).isZero();
    const auto signed_ = [sign](const Money& x) { return sign < 0 ? -x : x; };
    f.invoices += signed_(total);
    f.taken += signed_(taken);
    f.applied += signed_(std::clamp(patient, Money(), std::max(Money(), taken)));
    (insured ? f.insurer : f.billed) += signed_(total - patient);
  }
  return f;
}


}  // namespace

const std::vector<HandInAccountingLine>& HandInAccountingLines() {
  static const std::vector<HandInAccountingLine> lines = {
    {"01", "预交金收入"}, {"40", "收预交金"},     {"41", "退预交金"},     {"02", "住院票据金额"}, {"03", "冲预收款"},
    {"04", "冲原收据"},   {"05", "补交现金"},     {"06", "补交支票"},     {"08", "医保结算"},     {"09", "手工票据"},
    {"38", "特殊结算"},   {"12", "记帐金额"},     {"45", "出院病人应收款"}, {"13", "预交金退出"},   {"14", "冲住院费用"},
    {"15", "现金退出"},   {"16", "应退还转账"},   {"17", "现金暂存"},     {"77", "应退还Pos"},    {"10", "补开新收据"},
    {"19", "收回旧收据"}, {"20", "退款收据"},     {"21", "退非医保款"},   {"22", "退医保款"},     {"23", "退记帐款"},
    {"39", "退减免款"},   {"44", "退出院病人应收款"}, {"24", "应缴金额"},  {"25", "支票收入"},     {"26", "银行卡收入"},
    {"27", "不足转账起点"}, {"28", "其它非现金"},  {"29", "医保结算"},     {"30", "付病人转诊费用"}, {"31", "减免病人医药费"},
    {"33", "出院病人应收款"}, {"32", "记帐应收款"}, {"34", "四舍五入"},    {"43", "择日住院病例"}, {"42", "医院支付金额"},
    {"35", "实交现金"},   {"36", "合计"},         {"54", "微信支付"},     {"55", "支付宝支付"},
    {"91", "发票内部分配金额"}, {"92", "内部分配金额"},
  };
  return lines;
}

namespace {

// The insurer's parts (account, fund, the extra account and fund) of the
// settlements on the hand-in's papers C, looked up paper by paper: the
// hand-in number is new to the planner's statistics, and a join led
// PostgreSQL to read every settlement of the year for the day's few papers.
QString settlementParts() {
  QStringList parts;
  for (const char* column : {"GRZHZF", "TCJJZF", "SBGRZH", "SBTCJJ"})
    parts << QStringLiteral("sum((select sum(J.%1) from ZY_JZB000 J where J.PJH000 = C.PJH000))")
                 .arg(QLatin1String(column));
  return parts.join(QStringLiteral(", "));
}

struct Kind {
  QString name;
  QVariant first, last;
  QStringList voided;
  Money voidedAmount, cash, transfer, weChat, alipay, account, fund, extraAccount, extraFund;
};

// The figures of the hand-in's papers by kind, read grouped by kind: a few
// statements whatever the number of kinds. The hand-in's insurer's parts,
// its paper ranges and its kinds' rows all come from them.
std::map<int, Kind> readKinds(Database& db, qint64 handIn) {
  std::map<int, Kind> kinds;
  const Binds mine{{QStringLiteral(":jk"), handIn}};
  QSqlQuery q = db.select(QStringLiteral("select C.PLBH00, min(case when COALESCE(C.PJZT00, '0') <> '1' and C.PJXH00 "
                                         "not like '-%' then C.PJXH00 end), max(case when COALESCE(C.PJZT00, '0') <> "
                                         "'1' and C.PJXH00 not like '-%' then C.PJXH00 end), max(L.PLMC00) "
                                         "from ZY_PJSYQK C left join BM_PJLXB0 L on L.PLBH00 = C.PLBH00 "
                                         "where C.JKDID0 = :jk group by C.PLBH00"),
                          mine);
  while (q.next()) {
    const int kind = q.value(0).toInt();
    const QString name = q.value(3).toString().trimmed();
    Kind& k = kinds[kind];
    k.name = name.isEmpty() ? QStringLiteral("票据类型") + QString::number(kind) : name;
    k.first = q.value(1);
    k.last = q.value(2);
  }
  q.finish();
  if (kinds.empty()) return kinds;
  q = db.select(QStringLiteral("select PLBH00, PJXH00 from ZY_PJSYQK where JKDID0 = :jk "
                               "and (PJZT00 = '1' or PJXH00 like '-%') order by PLBH00, PJXH00"),
                mine);
  while (q.next()) kinds[q.value(0).toInt()].voided << q.value(1).toString().trimmed();
  q.finish();
  // Payments on the kind's papers by way of payment, and the amounts of the
  // voided receipts (a void's counter-row gives the money back, not its amount).
  // The papers are reached by their key from each payment: the rows were
  // marked in this transaction, so the planner's statistics know nothing of
  // the hand-in number, and a condition it could look up on both sides led
  // PostgreSQL to rescan the hand-in's papers for every payment.
  q = db.select(QStringLiteral("select C.PLBH00, "
                               "sum(case when (C.PJZT00 = '1' or C.PJXH00 like '-%') and A.JFJE00 > 0 then A.JFJE00 else 0 end), "
                               "sum(case when A.ZFFS00 = 1 then A.JFJE00 else 0 end), "
                               "sum(case when A.ZFFS00 in (2, 3) then A.JFJE00 else 0 end), "
                               "sum(case when A.ZFFS00 = 30 then A.JFJE00 else 0 end), "
                               "sum(case when A.ZFFS00 = 31 then A.JFJE00 else 0 end) "
                               "from ZY_BRJFB0 A join ZY_PJSYQK C on C.PJH000 = A.PJH000 "
                               "where A.JKBID0 = :jk and COALESCE(C.JKDID0, 0) = :jk2 group by C.PLBH00"),
                {{QStringLiteral(":jk"), handIn}, {QStringLiteral(":jk2"), handIn}});
  while (q.next()) {
    Kind& k = kinds[q.value(0).toInt()];
    k.voidedAmount = Money::fromVariant(q.value(1));
    k.cash = Money::fromVariant(q.value(2));
    k.transfer = Money::fromVariant(q.value(3));
    k.weChat = Money::fromVariant(q.value(4));
    k.alipay = Money::fromVariant(q.value(5));
  }
  q.finish();
  // Money the hand-in takes in on no paper of its own (a refund without a
  // receipt, a settlement printing no invoice, a void of a receipt handed
  // in before) is a kind of its own, so that the kinds add up to the
  // hand-in's totals.
  q = db.select(QStringLiteral("select count(*), "
                               "sum(case when A.ZFFS00 = 1 then A.JFJE00 else 0 end), "
                               "sum(case when A.ZFFS00 in (2, 3) then A.JFJE00 else 0 end), "
                               "sum(case when A.ZFFS00 = 30 then A.JFJE00 else 0 end), "
                               "sum(case when A.ZFFS00 = 31 then A.JFJE00 else 0 end) "
                               "from ZY_BRJFB0 A where A.JKBID0 = :jk and not exists "
                               "(select 1 from ZY_PJSYQK C where C.PJH000 = A.PJH000 and C.JKDID0 = :jk2)"),
                {{QStringLiteral(":jk"), handIn}, {QStringLiteral(":jk2"), handIn}});
  if (q.next() && q.value(0).toInt() > 0) {
    Kind& k = kinds[kNoPaperKind];
    k.name = QStringLiteral("无票据");
    k.cash = Money::fromVariant(q.value(1));
    k.transfer = Money::fromVariant(q.value(2));
    k.weChat = Money::fromVariant(q.value(3));
    k.alipay = Money::fromVariant(q.value(4));
  }
  q.finish();
  q = db.select(QStringLiteral("select C.PLBH00, ") + settlementParts() +
                    QStringLiteral(" from ZY_PJSYQK C where C.JKDID0 = :jk group by C.PLBH00"),
                mine);
  while (q.next()) {
    Kind& k = kinds[q.value(0).toInt()];
    k.account = Money::fromVariant(q.value(1));
    k.fund = Money::fromVariant(q.value(2));
    k.extraAccount = Money::fromVariant(q.value(3));
    k.extraFund = Money::fromVariant(q.value(4));
  }
  q.finish();
  return kinds;
}

// "first-last" of the serials of the valid papers of the kinds.
QString paperRange(const std::map<int, Kind>& kinds, std::initializer_list<int> of) {
  QString first, last;
  for (int kind : of) {
    const auto k = kinds.find(kind);
    if (k == kinds.end() || k->second.first.isNull()) continue;
    const QString a = k->second.first.toString().trimmed(), b = k->second.last.toString().trimmed();
    if (first.isEmpty() || a < first) first = a;
    if (last.isEmpty() || b > last) last = b;
  }
  return first.isEmpty() ? QString() : first + "-" + last;
}

// The kinds' rows in one insert.
void writeKinds(Database& db, qint64 handIn, const std::map<int, Kind>& kinds) {
  if (kinds.empty()) return;
  QStringList rows;
  Binds binds{{QStringLiteral(":jk"), handIn}};
  int n = 0;
  for (const auto& [kind, k] : kinds) {
    const QString i = QString::number(++n);
    QStringList marks;
    const QVariant values[] = {kind,
                               k.name,
                               k.first,
                               k.last,
                               k.voided.join(','),
                               k.voidedAmount.toVariant(),
                               k.cash.toVariant(),
                               k.transfer.toVariant(),
                               k.weChat.toVariant(),
                               k.alipay.toVariant(),
                               k.account.toVariant(),
                               k.fund.toVariant(),
                               k.extraAccount.toVariant(),
                               k.extraFund.toVariant()};
    int v = 0;
    for (const QVariant& value : values) {
      const QString mark = QStringLiteral(":k%1_%2").arg(i).arg(++v);
      marks << mark;
      binds.emplace_back(mark, value);
    }
    rows << QStringLiteral("(:jk, ") + marks.join(QStringLiteral(", ")) + ")";
  }
  db.exec(QStringLiteral("insert into BM_JKPJMX (JKDH00, PLBH00, PJMC00, PJQSH0, PJZZH0, PJZFH0, PJZFJE, XJJE00, ZZJE00, "
                         "WXZF00, ZFBZF0, GRZHZF, TJJJZF, SBGRZH, SBTCJJ) values ") +
              rows.join(QStringLiteral(", ")),
          binds);
}

void registerHandIn(ProcCall& c) {
  Database& db = c.db();
  static const QRegularExpression date(QStringLiteral("^\\d{8}$"));
  static const QRegularExpression time(QStringLiteral("^\\d{2}:\\d{2}:\\d{2}$"));
  const QString cutDate = c.text("AS_JSRQ00"), cutTime = c.text("AS_JSSJ00");
  if (!date.match(cutDate).hasMatch() || !time.match(cutTime).hasMatch()) {
    c.fail(QStringLiteral("缴款截止时间不正确!"), kProc + QStringLiteral(": %1 %2").arg(cutDate, cutTime));
    return;
  }
  const qint64 operatorId = c.integer("AD_CZY000");
  const QString key = c.text("AS_SFY000");
  QSqlQuery who = db.select(QStringLiteral("select YGBH00, ZWXM00 from BM_YGBM00 where ZWXM00 || '_' || XKH000 = :key"),
                            {{QStringLiteral(":key"), key}});
  if (key.isEmpty() || !who.next()) {
    c.fail(QStringLiteral("收费员[%1]不存在!").arg(key), kProc + QStringLiteral(": no employee key"));
    return;
  }
  const qint64 cashier = who.value(0).toLongLong();
  const QString cashierName = who.value(1).toString().trimmed();
  who.finish();
  if (cashier != operatorId && systemParam(db, QStringLiteral("ZY_SFYJS0_BZ0000"), QStringLiteral("0")) == "1") {
    const QString badge = db.scalar(QStringLiteral("select XKH000 from BM_YGBM00 where YGBH00 = :id"),
                                    {{QStringLiteral(":id"), operatorId}})
                              .toString()
                              .trimmed()
                              .toUpper();
    const QString support = systemParam(db, QStringLiteral("ZY_JKWHRYGH"), QStringLiteral("WXPN")).toUpper();
    if (badge.isEmpty() || badge != support) {
      c.fail(QStringLiteral("系统参数ZY_SFYJS0_BZ0000设置收费员只能缴自己的款,不能为收费员[%1]缴款!").arg(key),
             kProc + QStringLiteral(": operator %1, cashier %2").arg(operatorId).arg(cashier));
      return;
    }
  }
  // Two workstations on one cashier: the second waits here until the first
  // committed, then finds the rows the first took marked.
  db.select(QStringLiteral("select YGBH00 from BM_YGBM00 where YGBH00 = :id for update"),
            {{QStringLiteral(":id"), cashier}})
      .finish();

  const qint64 handIn = db.nextVal(QStringLiteral("SQ_BM_JKB000_JKDH00"));
  const QString cutOff = cutDate + cutTime;
  // The payments are taken in document order, the order a settlement locks
  // the deposits it takes back in: marked in the table's order instead, a
  // hand-in and a settlement holding one deposit each would wait for each
  // other's.
  const QString open = QStringLiteral(" where JKBID0 = 0 and JFCZY0 = :c and JFRQ00 <= :d and JFRQ00 || JFSJ00 <= :dt");
  const Binds openBinds{{QStringLiteral(":c"), cashier}, {QStringLiteral(":d"), cutDate}, {QStringLiteral(":dt"), cutOff}};
  db.select(QStringLiteral("select DJH000 from ZY_BRJFB0") + open + QStringLiteral(" order by DJH000 for update"),
            openBinds)
      .finish();
  Binds take = openBinds;
  take.push_back({QStringLiteral(":jk"), handIn});
  db.exec(QStringLiteral("update ZY_BRJFB0 set JKBID0 = :jk") + open, take);
  db.exec(QStringLiteral("update ZY_PJSYQK set JKDID0 = :jk where JKDID0 = 0 and CZY000 = :c and PLBH00 <> :slip "
                         "and DYRQ00 <= :d and DYRQ00 || DYSJ00 <= :dt"),
          {{QStringLiteral(":jk"), handIn},
           {QStringLiteral(":c"), cashier},
           {QStringLiteral(":slip"), kSlipKind},
           {QStringLiteral(":d"), cutDate},
           {QStringLiteral(":dt"), cutOff}});
  const Binds mine{{QStringLiteral(":jk"), handIn}};
  // Per way of payment, over the taken payments only, and in the same pass
  // the deposits' figures and the income of no settlement; it tells as well
  // whether any payment was taken, so only a hand-in without payments looks
  // for a paper. A settlement's own rows are those of no account under its
  // number (JZDH00 above the voided 1 and refunded 2).
  std::map<int, MethodFigures> byMethod;
  Money collected, voidedIssued, voidedBack, refunds, other;
  QSqlQuery m = db.select(
      QStringLiteral("select A.ZFFS00, max(A.ZFFSMC), sum(A.JFJE00), "
                     "sum(case when A.JFLBID = 2 and A.JFBZ00 = '0' then A.JFJE00 else 0 end), "
                     "sum(case when A.JFLBID = 2 and A.JFBZ00 = '2' and A.JFJE00 > 0 then A.JFJE00 else 0 end), "
                     "sum(case when A.JFLBID = 2 and A.JFBZ00 = '2' and A.JFJE00 < 0 then A.JFJE00 else 0 end), "
                     "sum(case when A.JFLBID = 2 and A.JFBZ00 = '1' then A.JFJE00 else 0 end), "
                     "sum(case when COALESCE(A.JFLBID, 0) <> 2 and not (A.JFLBID = 0 and A.JZDH00 > 2) "
                     "then A.JFJE00 else 0 end), "
                     "sum(case when A.JFBZ00 = '1' then A.JFJE00 else 0 end), "
                     "sum(case when A.JFLBID = 0 and A.JZDH00 > 2 and A.JFBZ00 = '0' then A.JFJE00 else 0 end) "
                     "from ZY_BRJFB0 A where A.JKBID0 = :jk group by A.ZFFS00 order by A.ZFFS00"),
      mine);
  while (m.next()) {
    byMethod[m.value(0).toInt()] = {m.value(1).toString().trimmed(), Money::fromVariant(m.value(2)),
                                    Money::fromVariant(m.value(8)), Money::fromVariant(m.value(9))};
    collected += Money::fromVariant(m.value(3));
    voidedIssued += Money::fromVariant(m.value(4));
    voidedBack += Money::fromVariant(m.value(5));
    refunds += Money::fromVariant(m.value(6));
    other += Money::fromVariant(m.value(7));
  }
  m.finish();
  if (byMethod.empty() &&
      db.scalar(QStringLiteral("select 1 from ZY_PJSYQK where JKDID0 = :jk limit 1"), mine).isNull()) {
    c.fail(kNothingToHandIn, kProc + QStringLiteral(": cashier %1 up to %2").arg(cashier).arg(cutOff));
    return;
  }

  PaperDraw draw;
  draw.kind = kSlipKind;
  draw.holder = operatorId;
  draw.serial = c.text("AS_YJJXH0");
  draw.fromStock = systemParam(db, QStringLiteral("ZY_PJHSC0"), QString()) == "1";
  const DrawnPaper slip = DrawPaper(db, draw);
  if (!slip.ok()) {
    c.fail(slip.refusal, kProc + QStringLiteral(": slip paper"));
    return;
  }
  // The slip is the hand-in's own paper; the next hand-in must not take it in.
  db.exec(QStringLiteral("update ZY_PJSYQK set JKDID0 = :jk where PJH000 = :p"),
          {{QStringLiteral(":jk"), handIn}, {QStringLiteral(":p"), slip.paperId}});

  const auto sumOf = [&](std::initializer_list<int> codes, Money MethodFigures::*part) {
    Money sum;
    for (int code : codes)
      if (auto it = byMethod.find(code); it != byMethod.end()) sum += it->second.*part;
    return sum;
  };
  const auto method = [&](std::initializer_list<int> codes) { return sumOf(codes, &MethodFigures::all); };
  Money otherNonCash;
  for (const auto& [code, entry] : byMethod)
    if (code != kCash && code != kTransfer && code != kCheque && code != kBankCard && code != kInsurance &&
        code != kWeChat && code != kAlipay && code != kArrears)
      otherNonCash += entry.all;
  const SettlementFigures settled = readSettlements(db, handIn);

  const std::map<int, Kind> kinds = readKinds(db, handIn);
  Money account, fund, extraAccount, extraFund;
  for (const auto& [kind, k] : kinds) {
    account += k.account;
    fund += k.fund;
    extraAccount += k.extraAccount;
    extraFund += k.extraFund;
  }

  db.exec(QStringLiteral("insert into BM_JKB000 (JKDH00, JKRQ00, JKSJ00, JSRQ00, JSSJ00, SFY000, SFYXM0, CZY000, "
                         "CZYXM0, MZBZ00, PJH000, PJXH00, XJJE00, ZZJE00, YHKJE0, WXZF00, ZFBZF0, GRZHZF, TJJJZF, "
                         "SBGRZH, SBTCJJ) values (:jk, :d, :t, SERVER_DATE(), SERVER_TIME(), :c, :cn, :op, :opn, 1, :p, "
                         ":xh, :cash, :tr, :card, :wx, :ali, :ga, :gf, :sa, :sf)"),
          {{QStringLiteral(":jk"), handIn},
           {QStringLiteral(":d"), cutDate},
           {QStringLiteral(":t"), cutTime},
           {QStringLiteral(":c"), cashier},
           {QStringLiteral(":cn"), cashierName},
           {QStringLiteral(":op"), operatorId},
           {QStringLiteral(":opn"), c.text("AS_CZYXM0")},
           {QStringLiteral(":p"), slip.paperId},
           {QStringLiteral(":xh"), slip.serial},
           {QStringLiteral(":cash"), method({kCash}).toVariant()},
           {QStringLiteral(":tr"), method({kTransfer, kCheque}).toVariant()},
           {QStringLiteral(":card"), method({kBankCard}).toVariant()},
           {QStringLiteral(":wx"), method({kWeChat}).toVariant()},
           {QStringLiteral(":ali"), method({kAlipay}).toVariant()},
           {QStringLiteral(":ga"), account.toVariant()},
           {QStringLiteral(":gf"), fund.toVariant()},
           {QStringLiteral(":sa"), extraAccount.toVariant()},
           {QStringLiteral(":sf"), extraFund.toVariant()}});

  writeKinds(db, handIn, kinds);

  int order = 0;
  if (!byMethod.empty()) {
    QStringList rows;
    Binds binds{{QStringLiteral(":jk"), handIn}};
    for (const auto& [code, entry] : byMethod) {
      const QString n = QString::number(++order);
      rows << QStringLiteral("(:jk, %1, :c%1, :n%1, :a%1, '1')").arg(n);
      binds.emplace_back(":c" + n, QString::number(code));
      binds.emplace_back(":n" + n, entry.name);
      binds.emplace_back(":a" + n, entry.all.toVariant());
    }
    db.exec(QStringLiteral("insert into BM_JKMXB0 (JKDH00, XMXH00, XMBH00, XMMC00, XMJE00, BZ0000) values ") +
                rows.join(QStringLiteral(", ")),
            binds);
  }

  // The lines balance by the sheets' own rules, A: 24 = 01 + 02 - 13 + 16
  // and B: 35 = 24 - 25 - 26 - 29 - 32 - 33, so that 35 is the cash the
  // rows took. Transfers paid out stand in 16 and are added back in 25, the
  // cheque and transfer income; every other way is counted net.
  std::map<QString, Money> amounts;
  amounts["40"] = collected + voidedIssued;  // the deposit receipts issued
  amounts["41"] = voidedBack;                // those voided, given back
  amounts["01"] = amounts["40"] + amounts["41"];
  amounts["02"] = settled.invoices + other;
  amounts["03"] = settled.applied;
  amounts["05"] = sumOf({kCash}, &MethodFigures::settledIn);
  amounts["06"] = sumOf({kTransfer, kCheque}, &MethodFigures::settledIn);
  amounts["08"] = settled.insurer;
  amounts["12"] = settled.billed;
  amounts["45"] = method({kArrears});
  amounts["13"] = settled.taken - refunds;
  amounts["14"] = settled.applied;
  amounts["15"] = -sumOf({kCash}, &MethodFigures::paidOut);
  amounts["16"] = -sumOf({kTransfer, kCheque}, &MethodFigures::paidOut);
  amounts["77"] = -sumOf({kBankCard}, &MethodFigures::paidOut);
  amounts["24"] = amounts["01"] + amounts["02"] - amounts["13"] + amounts["16"];
  amounts["25"] = method({kTransfer, kCheque}) + amounts["16"];
  // The format "3" sheet has no line of its own for WeChat, Alipay or the
  // other non-cash ways, and its rule B subtracts only 8-12 from 7: they are
  // bank income there; 54 and 55 show their WeChat and Alipay parts.
  amounts["26"] = method({kBankCard, kWeChat, kAlipay}) + otherNonCash;
  amounts["29"] = method({kInsurance}) + settled.insurer;
  amounts["32"] = settled.billed;
  amounts["33"] = method({kArrears});
  amounts["54"] = method({kWeChat});
  amounts["55"] = method({kAlipay});
  amounts["35"] = amounts["24"] - amounts["25"] - amounts["26"] - amounts["29"] - amounts["32"] - amounts["33"];
  amounts["36"] = amounts["24"];
  std::map<QString, QString> notes;
  notes["01"] = paperRange(kinds, {4, 8});
  notes["02"] = paperRange(kinds, {3, 10});
  // Every line in one statement: the lines are many, their values few. The
  // codes and names are the program's own and stand in the text; only an
  // amount that is not zero and a note that is there are bound, so the
  // statement carries a handful of values rather than two hundred.
  QStringList rows;
  Binds lineBinds{{QStringLiteral(":jk"), handIn}};
  order = 0;
  for (const HandInAccountingLine& line : HandInAccountingLines()) {
    const QString code = QString::fromLatin1(line.code);
    const QString n = QString::number(++order);
    QString amount = QStringLiteral("0"), note = QStringLiteral("null");
    if (const auto a = amounts.find(code); a != amounts.end() && !a->second.isZero()) {
      amount = ":a" + n;
      lineBinds.emplace_back(amount, a->second.toVariant());
    }
    if (const auto b = notes.find(code); b != notes.end() && !b->second.isNull()) {
      note = ":b" + n;
      lineBinds.emplace_back(note, b->second);
    }
    rows << QStringLiteral("(:jk, %1, '%2', '%3', %4, %5, '1')").arg(n, code, QString::fromUtf8(line.name), amount, note);
  }
  db.exec(QStringLiteral("insert into BM_JKKJMX (JKDH00, XMXH00, XMBH00, XMMC00, XMJE00, BEIZHU, BZ0000) values ") +
              rows.join(QStringLiteral(", ")),
          lineBinds);
  c.set("AS_JKDH00", QString::number(handIn));
}

}  // namespace

void registerHandInRegistration() {
  ProcInfo info;
  info.name = kProc;
  info.body = registerHandIn;
  info.takesCommitFlag = true;
  procs::registerProcedure(info);
}

}  // namespace his::schema::procedures
