// What the settlement query and the insured settlements' list find on the
// demo (the demo program's database only): three stays discharged and
// settled today by the demo cashier 王收费, so both windows show rows with
// their default boxes: 何平 paid for himself and his invoice was taken back
// from him; 马丽 is insured by the city and what she paid herself was
// reimbursed; 邓军 is insured too, his invoice still out and nothing
// reimbursed yet. Each stay's charges are settled by invoice item, the
// patients' identity and work status and the ward's discharge summary
// filled, as the insured person's statement reads them. Once only; commits.
#include <QSqlQuery>
#include <vector>

#include "core/db/money.h"
#include "schema/procedures/settlement/settlement_procs.h"
#include "schema/schema.h"
#include "schema/seed/demo_stays.h"

namespace his::schema {

namespace {

struct SettledStay {
  DemoStay stay;
  const char* serial;     // the invoice's printed serial
  const char* time;       // of the settlement, today
  QList<DemoLine> lines;
  int selfPaidPercent;    // of every line (100: self-pay)
  bool takenBack;
  std::int64_t reimbursedCents;  // 0: not reimbursed
};

const SettledStay kSettledStays[] = {
    {{90070, 570, "0000000170", "何平", "男", "19660315", 301, "NK07", false}, "00009701", "09:30:00",
     {{1, "普通床位费", "日", 3000, 3}, {10, "血常规", "次", 2000, 1}, {26, "氯化钠注射液", "瓶", 420, 2}}, 100, true, 0},
    {{90071, 571, "0000000171", "马丽", "女", "19780920", 301, "NK07", true}, "00009702", "10:15:00",
     {{1, "普通床位费", "日", 3000, 4}, {21, "一级护理", "日", 2000, 4}, {28, "头孢曲松钠", "支", 1280, 5}}, 20, false,
     3000},
    {{90072, 572, "0000000172", "邓军", "男", "19700111", 302, "WK08", true}, "00009703", "11:00:00",
     {{1, "普通床位费", "日", 3000, 2}, {17, "换药", "次", 1500, 2}, {26, "氯化钠注射液", "瓶", 420, 4}}, 30, false, 0},
};

}  // namespace

void seedSettlementQueryDemo(Database& db) {
  const qint64 first = kSettledStays[0].stay.stay;
  if (db.scalar("select count(*) from ZY_BRXXB0 where ZYID00 = :z", {{":z", first}}).toInt() > 0) return;
  const QString today = db.serverNow().date().toString(QStringLiteral("yyyyMMdd"));
  const QString admitted = db.serverNow().date().addDays(-5).toString(QStringLiteral("yyyyMMdd"));
  for (const SettledStay& s : kSettledStays) {
    SeedDemoStay(db, s.stay);
    db.exec("update BM_BRXXB0 set BRZJBH = :sfz, BRZTQK = :zt, YBBRLB = :lb where BRID00 = :b",
            {{":sfz", QStringLiteral("3301061970%1").arg(s.stay.patient % 100000, 8, 10, QLatin1Char('0'))},
             {":zt", s.stay.insured ? QStringLiteral("在职") : QString()},
             {":lb", s.stay.insured ? QStringLiteral("11") : QStringLiteral("0")}, {":b", s.stay.patient}});
    db.exec("update ZY_BRXXB0 set YBBRLB = :lb, RYRQ00 = :ry, BRZT00 = '4', CYRQ00 = :rq, CYSJ00 = '08:30:00', "
            "CYDJRQ = :rq, CYDJSJ = '08:30:00', CYXJ00 = '病情好转，准予出院。', RCYFH0 = '好转' where ZYID00 = :z",
            {{":lb", s.stay.insured ? QStringLiteral("11") : QStringLiteral("0")}, {":ry", admitted},
             {":rq", today}, {":z", s.stay.stay}});
    db.exec("update BM_CWK000 set CWZT00 = '0', ZYID00 = null where CH0000 = :bed", {{":bed", s.stay.bed}});
    DemoDocument doc{s.stay.stay, nullptr, nullptr, s.lines};
    const QByteArray day = admitted.toLatin1();
    doc.day = day.constData();
    Money total;
    const qint64 document = SeedDemoDocument(db, doc, &total);
    // Each line's self-paid part, to the cent.
    Money selfPaid;
    std::vector<std::pair<qint64, Money>> parts;
    QSqlQuery lines = db.select("select MXID00, HJJE00 from ZY_FYMX00 where DJH000 = :d", {{":d", document}});
    while (lines.next()) {
      const Money part = Money::fromVariant(lines.value(1)).times(Money::fromCents(s.selfPaidPercent)).rounded(2);
      parts.emplace_back(lines.value(0).toLongLong(), part);
      selfPaid += part;
    }
    lines.finish();
    for (const auto& [line, part] : parts)
      db.exec("update ZY_FYMX00 set ZFJE00 = :zf, JZJE00 = HJJE00 - :zf where MXID00 = :m",
              {{":zf", part.toVariant()}, {":m", line}});
    const qint64 settlement = db.nextVal("SQ_ZY_JZB000_JZDH00");
    const qint64 paper = db.nextVal("SQ_ZY_PJSYQK_PJH000");
    const Money fund = total - selfPaid;
    db.exec("insert into ZY_JZB000 (JZDH00, ZYID00, BRID00, ZYH000, XM0000, XB0000, JFLBID, FBBH00, YBLB00, QSDJH0, "
            "ZZDJH0, BRZJE0, HJJE00, JZJE00, ZFJE00, TCJJZF, JZRQ00, JZSJ00, JZY000, JZYXM0, JZYKS0, CZBZ00, SFYB00, "
            "PJH000, CXJZDH, FPHSBZ, YBDJH0) "
            "select :n, ZYID00, BRID00, ZYH000, XM0000, XB0000, 2, FBBH00, YBLB00, :d, :d, :hj, :hj, :jz, :zf, :tc, "
            ":rq, :sj, 1001, :czy, 101, '0', :yb, :pj, 0, :hs, :ybdj from ZY_BRXXB0 where ZYID00 = :z",
            {{":n", settlement}, {":d", document}, {":hj", total.toVariant()},
             {":jz", Money().toVariant()}, {":zf", selfPaid.toVariant()},
             {":tc", fund.toVariant()}, {":rq", today}, {":sj", s.time}, {":czy", QStringLiteral("王收费")},
             {":yb", s.stay.insured ? QStringLiteral("Y") : QStringLiteral("N")}, {":pj", paper},
             {":hs", s.takenBack ? QStringLiteral("1") : QStringLiteral("0")},
             {":ybdj", s.stay.insured ? QStringLiteral("YBJS%1").arg(settlement) : QStringLiteral("0")},
             {":z", s.stay.stay}});
    db.exec("update ZY_BRFY00 set JZDH00 = :n, ZFJE00 = :zf, JZJE00 = HJJE00 - :zf where DJH000 = :d",
            {{":n", settlement}, {":zf", selfPaid.toVariant()}, {":d", document}});
    db.exec("update ZY_FYMX00 set JZDH00 = :n where DJH000 = :d", {{":n", settlement}, {":d", document}});
    procedures::WriteSettlementItems(db, settlement);
    db.exec("insert into ZY_PJSYQK (PJH000, PLBH00, PLMC00, PJLSH0, PJXH00, PJZT00, CZY000, CZYXM0, CZYKS0, DYRQ00, "
            "DYSJ00, BRID00, ZYID00, ZYH000, XM0000, XB0000, JZDH00, JFLBID, ZFFS00, XJJE00, SFDY00, SFYBBZ) "
            "select :pj, 3, '住院发票', :ls, :xh, '0', 1001, :czy, 101, :rq, :sj, BRID00, ZYID00, ZYH000, XM0000, XB0000, "
            ":n, 2, 1, :zf, 'Y', :yb from ZY_BRXXB0 where ZYID00 = :z",
            {{":pj", paper}, {":ls", QString::number(settlement)}, {":xh", s.serial},
             {":czy", QStringLiteral("王收费")}, {":rq", today}, {":sj", s.time}, {":n", settlement},
             {":zf", selfPaid.toVariant()}, {":yb", s.stay.insured ? QStringLiteral("Y") : QStringLiteral("N")},
             {":z", s.stay.stay}});
    if (s.reimbursedCents > 0)
      db.exec("insert into ZY_BXQRB0 (JZDH00, XM0000, YBDJH0, ZYID00, ZYH000, HJJE00, ZFJE00, PJH000, BXJE00, BXQRRQ, "
              "BXQRSJ, BXCZY0) select JZDH00, XM0000, YBDJH0, ZYID00, ZYH000, HJJE00, ZFJE00, PJH000, :bx, :rq, "
              "'11:30:00', :czy from ZY_JZB000 where JZDH00 = :n",
              {{":bx", Money::fromCents(s.reimbursedCents).toVariant()}, {":rq", today},
               {":czy", QStringLiteral("王收费")}, {":n", settlement}});
  }
  db.commit();
}

}  // namespace his::schema
