/*
 * Draws invoice paper from an operator's range, either to replace a valid paper or for an invoice
 * that belongs to no settlement. Both replacements take the same path: lock the settlement or
 * part, lock and check the paper, draw, copy the old record's values, move its lines, then hand
 * both papers to TakeBackPaper. Each refusal comes before the first update, so a refused call
 * leaves no half-moved invoice. None of the code commits, so the row locks last until the caller
 * ends the transaction.
 */
#include "schema/procedures/printing/invoice_reprint.h"

#include <QSqlQuery>

#include "core/db/stored_proc.h"
#include "schema/procedures/cashier/receipt_stock.h"

namespace his::schema::procedures {

namespace {
constexpr int kInvoicePaper = 3;
}

void ReprintSettlementInvoice(ProcCall& c) {
  Database& db = c.db();
  const qint64 old = c.integer("AD_PJH000");
  const qint64 oper = c.integer("AD_CZY000");
  const QString detail = QStringLiteral("SP_ZY_FPBD00_REG000: PJH000=%1 CZBZ00=1").arg(old);
  // This read takes no lock and serves only to learn which settlement to lock. The paper is read
  // again once that lock is held, because both its state and its settlement may have changed in
  // between.
  QSqlQuery o = db.select(QStringLiteral("select JZDH00 from ZY_PJSYQK where PJH000 = :p"), {{":p", old}});
  if (!o.next()) return c.fail(QStringLiteral("系统中没有票据号为%1的票据,补打失败!").arg(old), detail);
  const qint64 settlement = o.value(0).toLongLong();
  o.finish();
  // A null JZDH00 converts to 0, so null and zero both count as a paper of no settlement.
  if (settlement == 0) return c.fail(QStringLiteral("该票据不是结算发票,补打失败!"), detail);
  // The settlement before its papers: the order a settlement's cancel takes them in.
  QSqlQuery s = db.select(QStringLiteral("select PJH000, FZPJH0 from ZY_JZB000 where JZDH00 = :n for update"),
                          {{":n", settlement}});
  if (!s.next()) return c.fail(QStringLiteral("结算单[%1]不存在,发票不能补打!").arg(settlement), detail);
  // Kept for the end, where it decides whether the settlement itself must be pointed at the new
  // paper.
  const qint64 mainPaper = s.value(0).toLongLong();
  s.finish();
  QSqlQuery q = db.select(QStringLiteral("select PLBH00, PJZT00, SFDY00, JZDH00 from ZY_PJSYQK where PJH000 = :p for update"),
                          {{":p", old}});
  if (!q.next()) return c.fail(QStringLiteral("系统中没有票据号为%1的票据,补打失败!").arg(old), detail);
  const int kind = q.value(0).toInt();
  const QString state = q.value(1).toString().trimmed();
  // Only "N" means unprinted; a null or blank mark counts as printed and leads to a replacement.
  const bool printed = q.value(2).toString().trimmed() != "N";
  const qint64 stillOf = q.value(3).toLongLong();
  q.finish();
  if (kind != kInvoicePaper) return c.fail(QStringLiteral("票据类型与补打类型不符,补打失败!"), detail);
  // The second test catches a paper that moved to another settlement between the two reads; going
  // on would update a settlement that was never locked for it.
  if (state != "0" || stillOf != settlement)
    return c.fail(QStringLiteral("该发票已作废或已补打,请重新查询后再操作!"), detail);
  c.set("AS_YHMSG0", QString());
  c.set("AS_SYSMSG", QString());
  if (!printed) {
    // Drawn and never printed: the paper in the printer is still blank, so
    // the invoice goes onto it under its own serial.
    c.set("AD_NEWPJH", old);
    return;
  }

  PaperDraw draw;
  draw.kind = kInvoicePaper;
  draw.holder = oper;
  draw.serial = c.text("AS_YJJXH0");
  draw.fromStock = TakesPapersFromStock(db);
  const DrawnPaper paper = DrawPaper(db, draw);
  if (!paper.ok()) return c.fail(paper.refusal, detail);
  const qint64 fresh = paper.paperId;
  // Only the listed columns are copied, so the new record keeps its own id and whatever else the
  // draw gave it, such as its kind and serial. FZPJH0 is among them: if paper 101 is filed under
  // main paper 100 and is reprinted as 205, then 205 is filed under 100 too.
  db.exec(QStringLiteral(
              "update ZY_PJSYQK set (BRID00, ZYID00, ZYH000, XM0000, XB0000, JZDH00, JFLBID, ZFFS00, XJJE00, ZZJE00, "
              "YHKJE0, BDBZ00, SFYBBZ, FZPJH0) = (select BRID00, ZYID00, ZYH000, XM0000, XB0000, JZDH00, JFLBID, ZFFS00, "
              "XJJE00, ZZJE00, YHKJE0, BDBZ00, SFYBBZ, FZPJH0 from ZY_PJSYQK where PJH000 = :old) where PJH000 = :p"),
          {{":old", old}, {":p", fresh}});
  db.exec(QStringLiteral("update ZY_PJSYQK set SFBD00 = 'Y' where PJH000 = :p"), {{":p", fresh}});
  // The lines are moved, not copied, so they are never counted under both papers.
  db.exec(QStringLiteral("update ZY_PJSYMX set PJH000 = :p where PJH000 = :old"), {{":p", fresh}, {":old", old}});
  TakeBackPaper(db, old, fresh, oper);
  // A merged paper's print record moves with it; so do the other
  // settlements it carries.
  db.exec(QStringLiteral("update BM_DYPJQK set PJH000 = :p, PJXH00 = :xh where PJH000 = :old"),
          {{":p", fresh}, {":xh", paper.serial}, {":old", old}});
  db.exec(QStringLiteral("update BM_DYPJMX set PJH000 = :p where PJH000 = :old"), {{":p", fresh}, {":old", old}});
  // The settlement being reprinted is left out here because its own row may also need FZPJH0
  // changed, which is done below when the old paper is its main one.
  db.exec(QStringLiteral("update ZY_JZB000 set PJH000 = :p where PJH000 = :old and JZDH00 <> :n"),
          {{":p", fresh}, {":old", old}, {":n", settlement}});
  if (old == mainPaper) {
    // The settlement's own invoice: the settlement and every paper filed
    // under the old one (the split second paper, the old one itself, so that
    // a list of voided papers still finds it) now hang on the new one.
    db.exec(QStringLiteral("update ZY_PJSYQK set FZPJH0 = :p where FZPJH0 = :old or PJH000 in (:old2, :p2)"),
            {{":p", fresh}, {":old", old}, {":old2", old}, {":p2", fresh}});
    // A null or zero FZPJH0 stays as it is, and any other value becomes the new paper. With main
    // paper 100 reprinted as 205, PJH000 becomes 205, and FZPJH0 changes from 100 to 205 but
    // remains 0 if it was 0.
    db.exec(QStringLiteral("update ZY_JZB000 set PJH000 = :p, FZPJH0 = case when coalesce(FZPJH0, 0) = 0 then FZPJH0 "
                           "else :p2 end where JZDH00 = :n"),
            {{":p", fresh}, {":p2", fresh}, {":n", settlement}});
  }
  c.set("AD_NEWPJH", fresh);
}

namespace {

void drawFreeFormPaper(ProcCall& c) {
  Database& db = c.db();
  const qint64 oper = c.integer("AD_CZY000");
  const QString detail = QStringLiteral("SP_ZY_ZDYFP0_PJ: CZY000=%1").arg(oper);
  PaperDraw draw;
  draw.kind = kInvoicePaper;
  draw.holder = oper;
  // Must be set before the serial, which is chosen by it.
  draw.fromStock = TakesPapersFromStock(db);
  // From the stock the range's current number is taken, whatever the form
  // showed when it opened; otherwise the serial as typed.
  draw.serial = draw.fromStock ? QString() : c.text("AS_PJXH00");
  // Checked only when papers come from the stock, since a typed serial needs no range in use. It
  // gives this procedure its own message for a missing range, ahead of any refusal from the draw.
  if (draw.fromStock &&
      db.scalar(QStringLiteral("select count(*) from BM_PJLYQK where PJLXBM = 3 and PJSYR0 = :op and SYBZ00 = 'Y'"),
                {{":op", oper}})
              .toInt() == 0)
    return c.fail(QStringLiteral("没有发现有效票据号！无法打印"), detail);
  const DrawnPaper paper = DrawPaper(db, draw);
  if (!paper.ok()) return c.fail(paper.refusal, detail);
  c.set("AD_PJH000", paper.paperId);
  c.set("AS_PJXH00", paper.serial);
  c.set("AS_YHMSG0", QString());
  c.set("AS_SYSMSG", QString());
}

}  // namespace

void registerFreeFormInvoicePaper() {
  ProcInfo info;
  info.name = QStringLiteral("SP_ZY_ZDYFP0_PJ");
  info.body = drawFreeFormPaper;
  procs::registerProcedure(info);
}

namespace {

void reprintSplitPaper(ProcCall& c) {
  Database& db = c.db();
  const qint64 old = c.integer("AD_PJH000"), part = c.integer("AD_JZDH00"), oper = c.integer("AD_CZY000");
  const QString detail = QStringLiteral("SP_ZY_FPBD00_DBZ000: PJH000=%1 JZDH00=%2").arg(old).arg(part);
  // The part is matched on its stay as well as its number, so a number paired with the wrong stay
  // is refused as not found.
  QSqlQuery d = db.select(QStringLiteral("select JZY000 from ZY_JZB000_DBZ000 where JZDH00 = :n and ZYID00 = :z for update"),
                          {{":n", part}, {":z", c.integer("AD_ZYID00")}});
  if (!d.next()) return c.fail(QString("单病种结算单[%1]不存在,发票不能补打!").arg(part), detail);
  const qint64 cashier = d.value(0).toLongLong();
  d.finish();
  if (cashier != oper) return c.fail(QStringLiteral("发票补打应该由该发票的所有人补打,您的身份不合法!"), detail);
  QSqlQuery q = db.select(QStringLiteral("select PLBH00, PJZT00, JZDH00 from ZY_PJSYQK where PJH000 = :p for update"),
                          {{":p", old}});
  // The call to next() has to come first, as the values can be read only from a fetched row. A
  // missing paper, another kind and another part's paper share one message.
  if (!q.next() || q.value(0).toInt() != kInvoicePaper || q.value(2).toLongLong() != part)
    return c.fail(QString("票据[%1]不是该单病种结算的发票,补打失败!").arg(old), detail);
  const QString state = q.value(1).toString().trimmed();
  q.finish();
  if (state != "0") return c.fail(QStringLiteral("该发票已作废或已补打,请重新查询后再操作!"), detail);
  // No serial is passed, so unlike the settlement reprint this draw has no form serial to go by.
  PaperDraw draw;
  draw.kind = kInvoicePaper;
  draw.holder = oper;
  draw.fromStock = TakesPapersFromStock(db);
  const DrawnPaper paper = DrawPaper(db, draw);
  if (!paper.ok()) return c.fail(paper.refusal, detail);
  // FZPJH0 is not copied here, unlike in the settlement reprint, so the new paper does not inherit
  // what the old one was filed under.
  db.exec(QStringLiteral(
              "update ZY_PJSYQK set (BRID00, ZYID00, ZYH000, XM0000, XB0000, JZDH00, JFLBID, ZFFS00, XJJE00, ZZJE00, "
              "YHKJE0, BDBZ00, SFYBBZ) = (select BRID00, ZYID00, ZYH000, XM0000, XB0000, JZDH00, JFLBID, ZFFS00, "
              "XJJE00, ZZJE00, YHKJE0, BDBZ00, SFYBBZ from ZY_PJSYQK where PJH000 = :old) where PJH000 = :p"),
          {{":old", old}, {":p", paper.paperId}});
  db.exec(QStringLiteral("update ZY_PJSYQK set SFBD00 = 'Y' where PJH000 = :p"), {{":p", paper.paperId}});
  db.exec(QStringLiteral("update ZY_PJSYMX set PJH000 = :p where PJH000 = :old"), {{":p", paper.paperId}, {":old", old}});
  TakeBackPaper(db, old, paper.paperId, oper);
  c.set("AD_NEWPJH", paper.paperId);
  c.set("AS_YHMSG0", QString());
  c.set("AS_SYSMSG", QString());
}

}  // namespace

void registerSplitInvoiceReprint() {
  ProcInfo info;
  info.name = QStringLiteral("SP_ZY_FPBD00_DBZ000");
  info.body = reprintSplitPaper;
  procs::registerProcedure(info);
}

}  // namespace his::schema::procedures
