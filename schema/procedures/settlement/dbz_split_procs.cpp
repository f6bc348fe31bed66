// The schema's side of a single-disease stay settled in two parts.
//
// SP_ZY_DBZCF0  splits the stay's unsettled charge lines (of the documents
//     ad_qsdjh0..ad_zzdjh0 when given, the charge dates as_qsrq00..as_zzrq00
//     when given, the owner ad_YEXM00) into two documents of
//     ZY_BRFY00_DBZ000/ZY_FYMX00_DBZ000: the lines of the items the disease
//     AD_DBZBM0's quota pays for (BM_DBZXM0, DBZBZ0 '1') and the rest
//     (DBZBZ0 '0'). The charges themselves are left as they are. Out: the
//     two amounts, and AD_DJH000 "disease document,other document"; "0" when
//     one of the two parts would be empty (nothing is written then).
// SP_ZY_YBJK00_FJ0000  the request batch of one split document (AD_QSDJH0):
//     its lines as BM_ZYCFMX_TEMP00 lines and their totals per invoice item
//     in BM_ZYCF00_TEMP00 under the returned AD_ID0000; as_FLAG00 "5" the
//     disease's part, "6" the rest.
// SP_ZY_DBZFY0_JS0000  records one settled part (AD_QSDJH0 its split
//     document): its settlement row of ZY_JZB000_DBZ000 under a new
//     settlement number (linked to the stay's settlement by ZCJZDH once that
//     is booked), its invoice lines per invoice item (ZY_JZMX00_DBZ000), its
//     invoice paper (kind 3, the operator's next number when the hospital
//     takes papers from the stock), and the insurer's answer for it as a
//     pending reply (BM_YBJS00 under the split document), which
//     SP_ZY_YBREPLY_DBZ000 joins with the other part's. A split document is
//     settled once.
#include <QSqlQuery>

#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "schema/procedures/cashier/receipt_stock.h"
#include "schema/procedures/procedures.h"
#include "schema/procedures/settlement/yb_request_procs.h"

namespace his::schema::procedures {

namespace {

constexpr int kInvoicePaper = 3;

bool Given(const QString& date) { return !date.isEmpty() && date != QLatin1String("0"); }

void SplitCharges(ProcCall& c) {
  Database& db = c.db();
  c.set("AD_DBZJE0", 0);
  c.set("AD_FBZJE0", 0);
  c.set("AD_DJH000", QStringLiteral("0"));
  const qint64 stay = c.integer("ad_ZYID00");
  const QString code = c.text("AD_DBZBM0");
  const QString detail = QStringLiteral("SP_ZY_DBZCF0: ZYID00=%1 DBZBM0=%2").arg(stay).arg(code);
  if (code.isEmpty()) return c.fail(QStringLiteral("没有单病种编码"), detail);
  QSqlQuery s = db.select("select BRID00 from ZY_BRXXB0 where ZYID00 = :z", {{":z", stay}});
  if (!s.next()) return c.fail(QStringLiteral("找不到该病人的住院记录"), detail);
  const qint64 patient = s.value(0).toLongLong();
  s.finish();

  Binds b{{":z", stay}, {":jz", c.integer("AD_JZDH00")}, {":bm", code}};
  QString where = " where d.ZYID00 = :z and d.JZDH00 = :jz";
  const qint64 first = c.integer("ad_qsdjh0"), last = c.integer("ad_zzdjh0");
  if (first > 0 || last > 0) {
    where += " and d.DJH000 between :qs and :zz";
    b.push_back({":qs", first});
    b.push_back({":zz", last});
  }
  if (Given(c.text("as_qsrq00"))) {
    where += " and d.CZRQ00 >= :ks";
    b.push_back({":ks", c.text("as_qsrq00")});
  }
  if (Given(c.text("as_zzrq00"))) {
    where += " and d.CZRQ00 <= :js";
    b.push_back({":js", c.text("as_zzrq00")});
  }
  where += settlement::YBOwnerCondition(c.text("ad_YEXM00"), QStringLiteral("d"), b);
  // Each line is the disease's when its item is listed for the disease (the
  // list holds an item once).
  const QString lines = " from ZY_FYMX00 a join ZY_BRFY00 d on d.DJH000 = a.DJH000"
                        " left join BM_DBZXM0 x on x.DBZBM0 = :bm and x.SFXMID = a.XMBH00" +
                        where;
  if (db.scalar("select count(*) from BM_DBZXM0 where DBZBM0 = :bm", {{":bm", code}}).toInt() == 0) {
    // Nothing of the stay is the disease's: no split.
    const QVariant all = db.scalar("select coalesce(sum(a.HJJE00), 0)" + lines, b);
    c.set("AD_FBZJE0", Money::fromVariant(all).toVariant());
    return;
  }

  // Every line copied in one pass to the document of its part; the parts'
  // totals are then read from the copies.
  const qint64 diseaseDoc = db.nextVal("SQ_ZY_BRFY00_DBZ000_DJH000");
  const qint64 otherDoc = db.nextVal("SQ_ZY_BRFY00_DBZ000_DJH000");
  Binds copy = b;
  copy.push_back({":d1", diseaseDoc});
  copy.push_back({":d2", otherDoc});
  db.exec("insert into ZY_FYMX00_DBZ000 (MXID00, DJH000, ZYID00, YSDJH0, XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, "
          "XMSL00, HJJE00, ZFJE00) select a.MXID00, cast(case when x.SFXMID is not null then :d1 else :d2 end as bigint), "
          "d.ZYID00, d.DJH000, a.XMBH00, a.XMMC00, a.XMGG00, a.XMDW00, a.XMDJ00, a.XMSL00, a.HJJE00, a.ZFJE00" + lines,
          copy);
  struct Part {
    int lines = 0;
    Money amount, self;
  } disease, other;
  const Binds docs{{":d1", diseaseDoc}, {":d2", otherDoc}};
  QSqlQuery t = db.select("select DJH000, count(*), coalesce(sum(HJJE00), 0), coalesce(sum(ZFJE00), 0) "
                          "from ZY_FYMX00_DBZ000 where DJH000 in (:d1, :d2) group by DJH000",
                          docs);
  while (t.next()) {
    Part& p = t.value(0).toLongLong() == diseaseDoc ? disease : other;
    p = {t.value(1).toInt(), Money::fromVariant(t.value(2)), Money::fromVariant(t.value(3))};
  }
  t.finish();
  c.set("AD_DBZJE0", disease.amount.toVariant());
  c.set("AD_FBZJE0", other.amount.toVariant());
  if (disease.lines == 0 || other.lines == 0) {
    // One part would hold everything: no split, nothing kept.
    db.exec("delete from ZY_FYMX00_DBZ000 where DJH000 in (:d1, :d2)", docs);
    return;
  }
  const QString owner = c.text("ad_YEXM00");
  const QVariant baby = owner.isEmpty() || owner == QStringLiteral("全部") || owner == QStringLiteral("母亲")
                            ? QVariant()
                            : QVariant(owner);
  for (const auto& [doc, flag, part] : {std::tuple{diseaseDoc, "1", disease}, std::tuple{otherDoc, "0", other}})
    db.exec("insert into ZY_BRFY00_DBZ000 (DJH000, ZYID00, BRID00, DBZBM0, DBZBZ0, YEXM00, HJJE00, ZFJE00, JZDH00, "
            "CZY000, CZRQ00, CZSJ00) values (:d, :z, :b, :bm, :f, :ye, :hj, :zf, 0, :czy, SERVER_DATE(), SERVER_TIME())",
            {{":d", doc}, {":z", stay}, {":b", patient}, {":bm", code}, {":f", QString::fromLatin1(flag)},
             {":ye", baby}, {":hj", part.amount.toVariant()}, {":zf", part.self.toVariant()},
             {":czy", c.integer("AD_CZY000")}});
  c.set("AD_DJH000", QStringLiteral("%1,%2").arg(diseaseDoc).arg(otherDoc));
}

// A split document: its stay, its patient and whether a part settled it.
struct SplitDocument {
  bool found = false;
  qint64 stay = 0, patient = 0, settlement = 0;
};
SplitDocument ReadSplitDocument(Database& db, qint64 doc) {
  SplitDocument d;
  QSqlQuery q = db.select("select ZYID00, BRID00, JZDH00 from ZY_BRFY00_DBZ000 where DJH000 = :d", {{":d", doc}});
  if (!q.next()) return d;
  d.found = true;
  d.stay = q.value(0).toLongLong();
  d.patient = q.value(1).toLongLong();
  d.settlement = q.value(2).toLongLong();
  return d;
}

void PartBatch(ProcCall& c) {
  Database& db = c.db();
  c.set("AD_ID0000", 0);
  const qint64 doc = c.integer("AD_QSDJH0");
  const QString flag = c.text("as_FLAG00");
  const QString detail = QStringLiteral("SP_ZY_YBJK00_FJ0000: DJH000=%1 FLAG00=%2").arg(doc).arg(flag);
  if (flag != QLatin1String("5") && flag != QLatin1String("6"))
    return c.fail(QStringLiteral("单病种拆分结算的数据类型不正确"), detail);
  const SplitDocument d = ReadSplitDocument(db, doc);
  if (!d.found) return c.fail(QStringLiteral("找不到单病种拆分单据"), detail);
  YBBatchRange range;
  range.stay = d.stay;
  range.splitDocument = doc;
  c.set("AD_ID0000", PrepareYBBatch(db, range));
}

void RecordPart(ProcCall& c) {
  Database& db = c.db();
  c.set("ad_JZDH00", 0);
  c.set("ad_PJH000", 0);
  const qint64 doc = c.integer("AD_QSDJH0");
  const QString detail = QStringLiteral("SP_ZY_DBZFY0_JS0000: DJH000=%1").arg(doc);
  // The split document is read under its lock, so that one part is settled
  // once whichever desk gets there first.
  QSqlQuery q =
      db.select("select ZYID00, BRID00, JZDH00 from ZY_BRFY00_DBZ000 where DJH000 = :d for update", {{":d", doc}});
  if (!q.next()) return c.fail(QStringLiteral("找不到单病种拆分单据"), detail);
  const qint64 stay = q.value(0).toLongLong(), patient = q.value(1).toLongLong();
  const qint64 settledBy = q.value(2).toLongLong();
  q.finish();
  if (settledBy != 0) return c.fail(QStringLiteral("该单病种拆分单据已经结算,请重新结算!"), detail);
  if (patient != c.integer("AD_BRID00") || stay != c.integer("AD_ZYID00"))
    return c.fail(QStringLiteral("单病种拆分单据不是该病人的"), detail);

  const qint64 oper = c.integer("AD_CZY000");
  const qint64 settlement = db.nextVal("SQ_ZY_JZB000_JZDH00");
  qint64 paper = 0;
  if (TakesPapersFromStock(db)) {
    PaperDraw draw;
    draw.kind = kInvoicePaper;
    draw.holder = oper;
    const DrawnPaper drawn = DrawPaper(db, draw);
    if (!drawn.ok()) return c.fail(drawn.refusal, detail);
    paper = drawn.paperId;
    db.exec("update ZY_PJSYQK set JZDH00 = :n, BRID00 = :b where PJH000 = :p",
            {{":n", settlement}, {":b", patient}, {":p", paper}});
  }
  const QString ybdjh = c.text("AD_YBDJH0").isEmpty() ? QStringLiteral("0") : c.text("AD_YBDJH0");
  const Money fund = c.money("AD_TCJJZF");
  db.exec("insert into ZY_JZB000_DBZ000 (JZDH00, ZCJZDH, ZYID00, BRID00, DJH000, DBZBM0, YBDJH0, YBDHCX, HJJE00, "
          "ZFJE00, GRZHZF, TCJJZF, JZRQ00, JZSJ00, JZY000, FPXSXX) values (:n, 0, :z, :b, :d, :bm, :yb, '0', :hj, :zf, "
          ":gr, :tc, SERVER_DATE(), SERVER_TIME(), :czy, :xs)",
          {{":n", settlement}, {":z", stay}, {":b", patient}, {":d", doc}, {":bm", c.text("AD_DBZBM0")},
           {":yb", ybdjh}, {":hj", c.money("ad_HJJE00").toVariant()}, {":zf", c.money("AD_ZFJE00").toVariant()},
           {":gr", c.money("AD_GRZHZF").toVariant()}, {":tc", fund.toVariant()}, {":czy", oper},
           {":xs", fund.isZero() ? QString() : QStringLiteral("统筹基金:%1元").arg(fund.toString(2))}});
  // The invoice's lines: the document's lines by the invoice item of
  // their charge item.
  db.exec("insert into ZY_JZMX00_DBZ000 (JZDH00, XMBH00, XMMC00, XMJE00) "
          "select :n, coalesce(f.BH0000, ''), coalesce(max(f.XMMC00), '其他费'), sum(s.HJJE00) "
          "from ZY_FYMX00_DBZ000 s left join BM_YYSFXM i on i.SFXMID = s.XMBH00 "
          "left join BM_FPXM00 f on f.FPXMID = i.ZYFPID where s.DJH000 = :d group by coalesce(f.BH0000, '')",
          {{":n", settlement}, {":d", doc}});
  db.exec("update ZY_BRFY00_DBZ000 set JZDH00 = :n where DJH000 = :d", {{":n", settlement}, {":d", doc}});
  if (paper != 0)
    db.exec("insert into ZY_PJSYMX (PJH000, XMBH00, XMMC00, XMJE00) "
            "select :p, XMBH00, XMMC00, XMJE00 from ZY_JZMX00_DBZ000 where JZDH00 = :n",
            {{":p", paper}, {":n", settlement}});

  // The insurer's answer for this part, pending until the two parts are
  // joined into the settlement's reply.
  const QString owner = c.text("ad_YEXM00");
  const bool motherOrAll =
      owner.isEmpty() || owner == QStringLiteral("全部") || owner == QStringLiteral("母亲");
  QStringList cols{"ID0000", "BRID00", "ZYID00", "MZZYBZ", "CZLBMC", "CZRQ00", "CZSJ00", "CZY000", "CZBZ00",
                   "JSZT00", "YBDJH0", "QSDJH0", "JSDJH0", "YEXM00", "DBZBM0", "YBXX00", "CFXMS0"};
  QStringList vals{":id", ":b", ":z", "'1'", ":lb", "SERVER_DATE()", "SERVER_TIME()", ":czy", ":bz",
                   "'1'", ":yb", ":d", ":d", ":ye", ":bm", ":xx", ":cf"};
  Binds b{{":id", db.nextVal("SQ_BM_YBJS00_ID0000")},
          {":b", patient},
          {":z", stay},
          {":lb", c.text("AD_CZLBMC")},
          {":czy", oper},
          {":bz", c.text("AD_CZBZ00")},
          {":yb", ybdjh},
          {":d", doc},
          {":ye", motherOrAll ? QVariant() : QVariant(owner)},
          {":bm", c.text("AD_DBZBM0")},
          {":xx", c.rawText("AD_YBXX00")},
          {":cf", c.integer("ad_CFXMS0")}};
  AddInsurerAnswer(c, {"GRZHZF", "TCJJZF", "ZFJE00", "YBXJZF", "SBGRZH", "SBTCJJ", "YPWQZF", "XMWQZF", "YPBFZF",
                       "XMBFZF", "YBQFJE", "YBZHYE", "GWYBZ0", "SYBXZF", "JJZFE0", "SBZFE0", "BJZFE0", "BCBXF0",
                       "HJJE00"},
                   cols, vals, b);
  db.exec(QStringLiteral("insert into BM_YBJS00 (%1) values (%2)").arg(cols.join(", "), vals.join(", ")), b);
  c.set("ad_JZDH00", settlement);
  c.set("ad_PJH000", paper);
}

}  // namespace

void registerDBZSplitProcedures() {
  procs::registerProcedure({"SP_ZY_DBZCF0", SplitCharges, false, false});
  procs::registerProcedure({"SP_ZY_YBJK00_FJ0000", PartBatch, false, false});
  procs::registerProcedure({"SP_ZY_DBZFY0_JS0000", RecordPart, false, false});
}

}  // namespace his::schema::procedures
