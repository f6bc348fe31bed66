/*
 * Undoes a cashier's inpatient hand-in, or gives an existing one a new slip. The cancel is
 * registered as a procedure: it locks and checks the BM_JKB000 row before it writes, then releases
 * payments and papers, deletes the hand-in and logs the act. The reprint is a plain function on a
 * ProcCall; it draws a paper and moves the hand-in over to it. The cancel reports a refusal by
 * throwing procedureError, the reprint through c.fail.
 */
#include "schema/procedures/cashier/hand_in_cancel.h"

#include <QSqlQuery>

#include "core/db/stored_proc.h"
#include "schema/procedures/cashier/receipt_stock.h"

namespace his::schema::procedures {

namespace {

const QString kProc = QStringLiteral("SP_ZY_JKB000_CANCEL");

void cancelHandIn(ProcCall& c) {
  Database& db = c.db();
  const qint64 handIn = c.integer("AD_JKDH00");
  const qint64 operatorId = c.integer("AD_CZY000");
  const Binds mine{{QStringLiteral(":jk"), handIn}};
  QSqlQuery q = db.select(QStringLiteral("select SFY000, COALESCE(JKQRBZ, '0'), COALESCE(QRBZ00, '0'), PJH000 "
                                         "from BM_JKB000 where JKDH00 = :jk for update"),
                          mine);
  if (!q.next()) throw procedureError(kProc, QStringLiteral("缴款单[%1]不存在!").arg(handIn));
  // The columns are copied out before finish() closes the query. A null flag was read as '0', so
  // it does not block the cancel.
  const QVariant cashier = q.value(0);
  const bool confirmed = q.value(1).toString().trimmed() == "1";
  const bool audited = q.value(2).toString().trimmed() == "1";
  const QVariant slip = q.value(3);
  q.finish();
  if (confirmed) throw procedureError(kProc, QStringLiteral("缴款单[%1]已确认,不能取消!").arg(handIn));
  if (audited) throw procedureError(kProc, QStringLiteral("缴款单[%1]已审核,不能取消!").arg(handIn));
  // Run for its lock alone; the result is dropped. Registration takes the same lock before it
  // looks for payments with JKBID0 = 0, so it cannot pick up the freed rows halfway.
  db.select(QStringLiteral("select YGBH00 from BM_YGBM00 where YGBH00 = :c for update"), {{QStringLiteral(":c"), cashier}})
      .finish();

  db.exec(QStringLiteral("update ZY_BRJFB0 set JKBID0 = 0 where JKBID0 = :jk"), mine);
  db.exec(QStringLiteral("update ZY_PJSYQK set JKDID0 = 0 where JKDID0 = :jk"), mine);
  // The slip is found by PJH000, as its JKDID0 may just have been cleared. Registration leaves out
  // papers of kind 6, so a zeroed slip is not taken into a later hand-in.
  if (!slip.isNull())
    db.exec(QStringLiteral("update ZY_PJSYQK set PJZT00 = '1' where PJH000 = :p"), {{QStringLiteral(":p"), slip}});
  // Detail rows go first, the hand-in's own row last. The table names are literals of this list;
  // only the number is bound.
  for (const char* table : {"BM_JKPJMX", "BM_JKMXB0", "BM_JKKJMX", "BM_JKB000"})
    db.exec(QStringLiteral("delete from %1 where JKDH00 = :jk").arg(QString::fromLatin1(table)), mine);
  db.exec(QStringLiteral("insert into XT_XTCZRZ (CZID00, CZTable, CZLX00, CZRYBM, CZNR00, DATAID, CZRQ00, CZSJ00) "
                         "values (:id, 'BM_JKB000', 3, :op, :nr, :jk, SERVER_DATE(), SERVER_TIME())"),
          {{QStringLiteral(":id"), db.nextVal(QStringLiteral("SQ_XT_XTCZRZ_ID0000"))},
           {QStringLiteral(":op"), operatorId},
           {QStringLiteral(":nr"), QStringLiteral("取消住院收费员缴款: 缴款单%1").arg(handIn)},
           {QStringLiteral(":jk"), handIn}});
}

}  // namespace

void ReprintHandInSlip(ProcCall& c) {
  Database& db = c.db();
  const qint64 old = c.integer("AD_PJH000");
  const qint64 operatorId = c.integer("AD_CZY000");
  const QString detail = QStringLiteral("SP_ZY_FPBD00_REG000: PJH000=%1 CZBZ00=3").arg(old);
  // Matches the present slip only. Once slip 500 has been replaced by 501, the row holds 501, so a
  // second request for 500 is refused here.
  QSqlQuery h = db.select(QStringLiteral("select JKDH00 from BM_JKB000 where PJH000 = :p for update"),
                          {{QStringLiteral(":p"), old}});
  if (!h.next()) return c.fail(QStringLiteral("该票据不是缴款单或已补打,补打失败!"), detail);
  const qint64 handIn = h.value(0).toLongLong();
  h.finish();
  const QString state =
      db.scalar(QStringLiteral("select PJZT00 from ZY_PJSYQK where PJH000 = :p for update"), {{QStringLiteral(":p"), old}})
          .toString()
          .trimmed();
  if (state == "1") return c.fail(QStringLiteral("该票据已作废,不能再补打!"), detail);
  // The draw comes after the checks, so a request refused above uses up no paper.
  PaperDraw draw;
  draw.kind = 6;
  draw.holder = operatorId;
  draw.serial = c.text("AS_YJJXH0");
  draw.fromStock = TakesPapersFromStock(db);
  const DrawnPaper paper = DrawPaper(db, draw);
  if (!paper.ok()) return c.fail(paper.refusal, detail);
  db.exec(QStringLiteral("update ZY_PJSYQK set JKDID0 = :jk, SFBD00 = 'Y' where PJH000 = :p"),
          {{QStringLiteral(":jk"), handIn}, {QStringLiteral(":p"), paper.paperId}});
  TakeBackPaper(db, old, paper.paperId, operatorId);
  // From here on a cancel reads the new paper as the slip and voids that one.
  db.exec(QStringLiteral("update BM_JKB000 set PJH000 = :p, PJXH00 = :xh where JKDH00 = :jk"),
          {{QStringLiteral(":p"), paper.paperId}, {QStringLiteral(":xh"), paper.serial}, {QStringLiteral(":jk"), handIn}});
  c.set("AD_NEWPJH", paper.paperId);
}

void registerHandInCancel() {
  ProcInfo info;
  info.name = kProc;
  info.body = cancelHandIn;
  info.takesCommitFlag = true;
  procs::registerProcedure(info);
}

}  // namespace his::schema::procedures
