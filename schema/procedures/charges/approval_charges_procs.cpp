// SF_ZY_ZLBRSPXM puts the charges of a stay that need the insurer's approval
// (by the rule of the approval check before a settlement) into a new batch of
// the reports' scratch table, with the standing approval of each line's item
// or drug and its amount, and gives the batch in AD_ID0000 (VW_ZLBRSPXM
// shows it). It runs inside the caller's transaction; the caller removes the
// batch once read.
#include "core/db/stored_proc.h"
#include "schema/procedures/charges/charges_procedures.h"
#include "schema/procedures/procedures.h"
#include "schema/procedures/settlement/yb_request_procs.h"

namespace his::schema::procedures {

namespace {

// An approval (s) standing for line a's item, or for its drug when the line
// is one, of the stay d.ZYID00: live and not ended before today.
const char* const kStandingApproval =
    "s.ZYID00 = d.ZYID00 and s.ZFRQ00 = '20991231' and s.JSSYRQ >= SERVER_DATE() and "
    "((s.SFXMID > 0 and s.SFXMID = a.XMBH00) or (a.SFYP00 = 'Y' and s.YPNM00 > 0 and s.YPNM00 = a.XMBH00))";

void prepareApprovalCharges(ProcCall& c) {
  Database& db = c.db();
  const qint64 stay = c.integer("AD_ZYID00");
  c.set("AD_ID0000", 0);
  const qint64 batch = db.nextVal("SQ_BM_YYSFTJ_ID0000");
  Binds b{{":lvID0000", batch}};
  db.exec("insert into BM_YYSFTJ (ID0000, BMBH00, SFXM01, SFXM02, SFXM03, SFXM05, SFXM06, XMHJ00) "
          "select :lvID0000, a.MXID00, case when a.SFYP00 = 'Y' then 0 else a.XMBH00 end, "
          "case when a.SFYP00 = 'Y' then a.XMBH00 else 0 end, "
          "COALESCE((select max(s.LSH000) from YK_YBMLSP s where " + QString::fromLatin1(kStandingApproval) + "), 0), "
          "a.XMDJ00, a.XMSL00, a.HJJE00 " + LinesNeedingApproval(db, stay, b),
          b);
  db.exec("update BM_YYSFTJ set SFXM04 = (select s.SPJE00 from YK_YBMLSP s where s.LSH000 = BM_YYSFTJ.SFXM03) "
          "where ID0000 = :lvID0000 and SFXM03 > 0",
          {{":lvID0000", batch}});
  c.set("AD_ID0000", batch);
  c.set("AS_YHMSG0", QString());
  c.set("AS_SYSMSG", QString());
}

}  // namespace

void registerApprovalChargesProcedures() {
  procs::registerProcedure({"SF_ZY_ZLBRSPXM", prepareApprovalCharges, false, false});
}

}  // namespace his::schema::procedures
