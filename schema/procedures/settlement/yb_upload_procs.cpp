// The regional scheme's upload of a stay's unsent charges at settlement.
//
// SP_ZY_VKYBFS_YBJK00  the batch of the unsent range: the stay's unsettled
//     documents from AD_QSDJH0 to AD_ZZDJH0, charged from AS_QSRQ00 to
//     AS_ZZRQ00, of the owner ad_YEXM00, that no valid upload carries (a
//     reversed upload's documents count as unsent): one prepared line per
//     charge line, and the totals per invoice item and coverage.
// SP_ZY_VKYBFS_YBJG00  keeps the insurer's answer to one upload as a valid
//     row of ZY_YBFS00 under its number (AS_YBFSDH) and stamps that number on
//     the documents the upload carried. An upload without a number, or one
//     whose number the stay already holds as a valid upload, is refused.
#include <QSqlQuery>

#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "schema/procedures/procedures.h"
#include "schema/procedures/settlement/yb_request_procs.h"

namespace his::schema::procedures {

namespace {

void UploadBatch(ProcCall& c) {
  YBBatchRange r;
  r.stay = c.integer("AD_ZYID00");
  r.firstDoc = c.integer("AD_QSDJH0");
  r.lastDoc = c.integer("AD_ZZDJH0");
  r.fromDate = c.text("AS_QSRQ00");
  r.toDate = c.text("AS_ZZRQ00");
  r.owner = c.text("AD_YEXM00");
  r.unsentOnly = true;
  c.set("AD_ID0000", PrepareYBBatch(c.db(), r));
}

// The owner an upload belongs to: empty for the whole stay and the mother.
QVariant UploadOwner(const QString& owner) {
  if (owner.isEmpty() || owner == QStringLiteral("全部") || owner == QStringLiteral("母亲")) return QVariant();
  return owner;
}

void StoreUpload(ProcCall& c) {
  Database& db = c.db();
  const QString number = c.text("AS_YBFSDH");
  const qint64 stay = c.integer("AD_ZYID00");
  if (number.isEmpty() || number == "0") {
    c.fail(QStringLiteral("医保上传单号为空,无法保存上传记录!"));
    return;
  }
  if (db.scalar("select count(*) from ZY_YBFS00 where ZYID00 = :lvZYID00 and YBFSDH = :lvYBFSDH and CXBZ00 = '0'",
                {{":lvZYID00", stay}, {":lvYBFSDH", number}})
          .toInt() > 0) {
    c.fail(QStringLiteral("医保上传单号已存在!"), number);
    return;
  }
  QStringList cols{"YBFSDH", "ZYID00", "BRID00", "QSDJH0", "ZZDJH0", "FSRQ00", "FSSJ00", "CXBZ00", "ZFJE00",
                   "BJJBIE", "YBJZRQ", "YBJZSJ", "TSBZBH", "YEXM00", "DBZBM0", "CFXMS0"};
  QStringList vals{":dh", ":zy", ":br", ":qs", ":zz", "SERVER_DATE()", "SERVER_TIME()", "'0'", ":zf",
                   ":jb", ":rq", ":sj", ":ts", ":ye", ":dbz", ":cf"};
  const QVariant owner = UploadOwner(c.text("AD_YEXM00"));
  Binds b{{":dh", number},
          {":zy", stay},
          {":br", c.integer("AD_BRID00")},
          {":qs", c.integer("AD_QSDJH0")},
          {":zz", c.integer("AD_ZZDJH0")},
          {":zf", c.money("AD_GRZFE0").toVariant()},
          {":jb", c.text("AS_BJJBIE")},
          {":rq", c.text("AS_YBJZRQ")},
          {":sj", c.text("AS_YBJZSJ")},
          {":ts", c.rawText("AS_TSBZBH")},
          {":ye", owner},
          {":dbz", c.text("AD_DBZBM0")},
          {":cf", c.integer("AD_CFXMS0")}};
  AddInsurerAnswer(c, {"GRZFE0", "GRZHZF", "TCJJZF", "SBGRZH", "SBTCJJ", "HJJE00", "DBGRZF", "GSJJZF", "GSZFJE",
                       "FGSFY0", "BJJJZF", "GWYBZ0", "SYBXZF", "FYBFY0", "YLZFJE", "CFDXJE", "SBZFE0", "BJZFE0",
                       "GRZHYE", "YPWQZF", "YPBFZF", "XMWQZF", "XMBFZF", "MXZJE0"},
                   cols, vals, b);
  db.exec(QStringLiteral("insert into ZY_YBFS00 (%1) values (%2)").arg(cols.join(", "), vals.join(", ")), b);

  Binds s{{":lvYBFSDH", number},
          {":lvZYID00", stay},
          {":lvQS", c.integer("AD_QSDJH0")},
          {":lvZZ", c.integer("AD_ZZDJH0")}};
  QString owned;
  const QString ownerText = c.text("AD_YEXM00");
  if (ownerText == QStringLiteral("母亲")) {
    owned = " and nvl(YEXM00, '') = ''";
  } else if (!owner.isNull()) {
    owned = " and YEXM00 = :lvYEXM00";
    s.push_back({":lvYEXM00", ownerText});
  }
  db.exec("update ZY_BRFY00 set YBFSDH = :lvYBFSDH where ZYID00 = :lvZYID00 and JZDH00 + 0 = 0"
          " and DJH000 between :lvQS and :lvZZ"
          " and (YBFSDH = '0' or not exists (select 1 from ZY_YBFS00 f where f.ZYID00 = ZY_BRFY00.ZYID00"
          " and f.YBFSDH = ZY_BRFY00.YBFSDH and f.CXBZ00 = '0'))" +
              owned,
          s);
  c.set("OD_YBZFJE", c.money("AD_GRZFE0").toVariant());
  c.set("OD_YBZHZF", c.money("AD_GRZHZF").toVariant());
  c.set("OD_YBJJZF", c.money("AD_TCJJZF").toVariant());
}

}  // namespace

void registerYBUploadProcedures() {
  procs::registerProcedure({"SP_ZY_VKYBFS_YBJK00", UploadBatch, false, false});
  procs::registerProcedure({"SP_ZY_VKYBFS_YBJG00", StoreUpload, false, false});
}

}  // namespace his::schema::procedures
