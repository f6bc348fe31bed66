/*
 * Uploads a stay's unsettled charge documents to the insurer before settlement and registers the
 * summed uploads as the reply the settlement takes up. SendRQDBeforeJS drives it: the sign of the
 * unsent total leads to a reversal, to registering uploads already held, or to a new upload that
 * is stored, summed and registered. The steps share the request range in req_, the reply values in
 * v_ and the session state in s_, and SumUploads overwrites part of the first two, so their order
 * matters. Failures roll back and return kRQDFailed; a successful registration is left uncommitted
 * for the settlement.
 */
#include "settlement/yb_daily_upload.h"

#include <QSqlQuery>

#include "core/base/text_helpers.h"
#include "core/db/stored_proc.h"

namespace his::settlement {

namespace {

const QString kPendingCategory = QStringLiteral("住院结算_住院收费_住院收费");
const QString kBoxCaption = QStringLiteral("提示框");

// Pads to two digits to match the numbered columns and parameters: 4 gives "04" and 12 gives "12".
QString Two(int i) { return QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')); }

struct ProcMessages {
  QString user, system;
  bool failed() const { return !user.isEmpty(); }
};

}  // namespace

// ownerValue picks the rule: "-1" sets no limit, "0" compares YEXM00 with empty text, and anything
// else matches the trimmed ownerText. Only the last case adds a bind, so b must be the list later
// passed with the same SQL, and the filter must be built before that query runs.
QString RQDUploadStep::OwnerFilter(const RQDUploadForm& form, const QString& alias, Binds& b) const {
  const QString col = alias.isEmpty() ? QStringLiteral("YEXM00") : alias + ".YEXM00";
  if (form.ownerValue == "-1") return {};
  if (form.ownerValue == "0") return QStringLiteral(" and nvl(%1, '') = ''").arg(col);
  b.push_back({":lvYEXM00", form.ownerText.trimmed()});
  return QStringLiteral(" and %1 = :lvYEXM00").arg(col);
}

// True when some item sums below zero within one YBFSDH. Quantities 5 and -5 under the same YBFSDH
// give 0 and pass, but 5 under one and -2 under another leave a group of -2, which counts as
// negative although the item's overall sum is 3.
bool RQDUploadStep::NegativeBatch(const RQDUploadForm& form) {
  Binds b{{":lvZYID00", form.ZYID00}};
  // Without a returned line of the stay nothing can sum below zero, and the
  // stay's lines need not be grouped.
  const QString returned = " from ZY_FYMX00 n join ZY_BRFY00 m on m.DJH000 = n.DJH000"
                           " where m.ZYID00 = :lvZYID00 and m.JZDH00 = 0 and n.XMSL00 < 0";
  if (!db_.select("select 1" + returned + " limit 1", b).next()) return false;
  // Only an item with a returned line can sum below zero: the stay's other
  // lines, mostly all of them, are left out before they are grouped.
  const QString sql = "select count(*) from VW_ZY_ZYFYMX a where a.ZYID00 = :lvZYID00 and a.JZDH00 = 0" +
                      OwnerFilter(form, "a", b) +
                      " and a.XMBH00 in (select n.XMBH00" + returned + ")"
                      " group by a.YBFSDH, a.XMBH00 having sum(a.XMSL00) < 0";
  QSqlQuery q = db_.select(sql, b);
  // With the grouping, each row holds the number of lines in one negative group, not the number of
  // groups. The first row is enough, and no row at all means no negative group.
  return q.next() && q.value(0).toInt() > 0;
}

// Totals the documents that are unsettled and not covered by a live upload, with their number and
// date range. An empty set still gives one row, holding a zero total and "0" dates. With lock set,
// the rows stay locked until the caller commits or rolls back.
RQDUploadStep::Unsent RQDUploadStep::ReadUnsent(const RQDUploadForm& form, bool lock) {
  Binds b{{":lvZYID00", form.ZYID00}};
  // A document whose upload was reversed has to be sent again.
  QString where =
      " from ZY_BRFY00 a where a.ZYID00 = :lvZYID00 and a.JZDH00 = 0"
      " and (a.YBFSDH = '0' or not exists (select 1 from ZY_YBFS00 f where f.ZYID00 = a.ZYID00"
      " and f.YBFSDH = a.YBFSDH and f.CXBZ00 = '0'))";
  // The cutoff is inclusive: documents dated on JSZZRQ itself are still uploaded.
  if (form.JSMode == QStringLiteral("中途结算") || form.LimitByCutoff == "Y") {
    where += " and a.CZRQ00 <= :lvCZRQ00";
    b.push_back({":lvCZRQ00", form.JSZZRQ.trimmed()});
  }
  where += OwnerFilter(form, "a", b);
  // Databases do not generally allow a row lock on an aggregate query, so the documents are locked
  // by a plain select first and summed afterwards under the same conditions.
  if (lock) {
    QSqlQuery locked = db_.select("select a.DJH000" + where + " for update", b);
    // Reads through to the last row, because a driver may fetch, and so lock, rows only as they
    // are asked for.
    while (locked.next()) {
    }
  }
  QSqlQuery q = db_.select(
      "select nvl(sum(a.HJJE00), 0), nvl(min(a.DJH000), 0), nvl(max(a.DJH000), 0), nvl(min(a.CZRQ00), '0'),"
      " nvl(max(a.CZRQ00), '0')" +
          where,
      b);
  Unsent u;
  if (q.next()) {
    u.total = Money::fromVariant(q.value(0));
    u.first = q.value(1).toLongLong();
    u.last = q.value(2).toLongLong();
    u.from = q.value(3).toString().trimmed();
    u.to = q.value(4).toString().trimmed();
  }
  return u;
}

// The rollback also releases document locks, so callers about to show a lasting message gain by
// calling this first.
QString RQDUploadStep::Fail() {
  db_.rollback();
  if (h_.enableConfirm) h_.enableConfirm();
  return kRQDFailed;
}

// Answering no, or a successful reversal, both give kRQDNothing: this call then uploads and
// registers nothing. Only a failed reversal counts as a failure.
QString RQDUploadStep::Reverse(const RQDUploadForm& form) {
  if (!h_.askYesNo(QStringLiteral("日清单发送冲销提示:[是]自动全部冲销 [否]手动去查询窗口冲销！"),
                   QStringLiteral("日清单冲销提示")))
    return kRQDNothing;
  Q_UNUSED(form);
  if (h_.reverseUploads()) return kRQDNothing;
  h_.box(kBoxCaption, QStringLiteral("医保接口冲销失败!"));
  return Fail();
}

// Adds up the live uploads whose YBFSDH still appears on an unsettled document. It also changes
// shared state: the request range and the reply amounts become totals over those uploads. Code
// that needs the single reply's own amounts, such as StoreUpload, must therefore run earlier.
RQDUploadStep::UploadSums RQDUploadStep::SumUploads(const RQDUploadForm& form) {
  QString sql =
      "select nvl(min(QSDJH0), 0), nvl(max(ZZDJH0), 0), sum(ZFJE00), sum(GRZHZF), sum(TCJJZF), sum(SYBXZF),"
      " sum(GWYBZ0), sum(SBGRZH), sum(SBTCJJ), sum(nvl(CFXMS0, 0)), sum(nvl(HJJE00, 0)), sum(nvl(YPWQZF, 0)),"
      " sum(nvl(YPBFZF, 0)), sum(nvl(XMWQZF, 0)), sum(nvl(XMBFZF, 0)), sum(nvl(MXZJE0, 0))";
  // These follow the sixteen fixed columns 0 to 15, so YBYL01 is column 16 and YBYL49 column 64,
  // which is what 15 + i reads below. A new fixed column would shift them all.
  for (int i = 1; i <= 49; ++i) sql += QStringLiteral(", sum(nvl(YBYL%1, 0))").arg(Two(i));
  Binds b{{":lvZYID00", form.ZYID00}};
  sql += " from ZY_YBFS00 where CXBZ00 = '0' and ZYID00 = :lvZYID00" + OwnerFilter(form, {}, b) +
         " and YBFSDH in (select distinct YBFSDH from ZY_BRFY00 where ZYID00 = :lvZYID00 and JZDH00 = 0)";
  QSqlQuery q = db_.select(sql, b);
  UploadSums s;
  if (!q.next()) return s;
  auto m = [&](int i) { return Money::fromVariant(q.value(i)); };
  s.first = q.value(0).toLongLong();
  s.last = q.value(1).toLongLong();
  s.zfje00 = m(2);
  s.grzhzf = m(3);
  s.tcjjzf = m(4);
  s.sybxzf = m(5);
  s.gwybz0 = m(6);
  s.sbgrzh = m(7);
  s.sbtcjj = m(8);
  s.cfxms0 = m(9);
  s.hjje00 = m(10);
  s.ypwqzf = m(11);
  s.ypbfzf = m(12);
  s.xmwqzf = m(13);
  s.xmbfzf = m(14);
  s.mxzje0 = m(15);
  for (int i = 1; i <= 49; ++i) s.ybyl[i] = m(15 + i);
  // The range now spans the summed uploads: an earlier one of documents 100 to 120 and a new one
  // of 121 to 130 give 100 to 130.
  req_.UploadQSDJH0 = s.first;
  req_.UploadZZDJH0 = s.last;
  for (int i = 1; i <= 49; ++i) v_.YBReplyAmounts[i] = s.ybyl[i];
  v_.YBReplyMxzje = s.mxzje0;
  return s;
}

// Fills the third remark, which is why the loops over YBRemarks skip index 3: its reply value is
// not passed on.
QString RQDUploadStep::AnnualRemark(const RQDUploadForm& form) const {
  return form.JSMode == QStringLiteral("医保病人年度结算") ? form.JSZZRQ : QString();
}

// The session's code wins over the one in the reply. Once the disease dialog is refused and
// DBZCode cleared, the reply's code is used instead.
QString RQDUploadStep::DBZCodeSent() const { return s_.DBZCode.isEmpty() ? v_.YBReplyDbzbm : s_.DBZCode; }

// Stores the single reply just received, for the document range in u and under the insurer's
// number. It does not commit. A refusal by the procedure is thrown as DbError with the user
// message before a line break and the system message after it, the form the callers split for
// their dialogs.
void RQDUploadStep::StoreUpload(const RQDUploadForm& form, const Unsent& u) {
  StoredProc p(db_, "SP_ZY_VKYBFS_YBJG00");
  p.set("AD_BRID00", form.BRID00).set("AD_ZYID00", form.ZYID00);
  p.set("AD_QSDJH0", u.first).set("AD_ZZDJH0", u.last);
  p.set("AS_YBFSDH", v_.YBReplyDjlsh.trimmed());
  p.set("AD_GRZFE0", v_.YBReplyGrzfe.toVariant()).set("AD_GRZHZF", v_.YBReplyZhzfe.toVariant());
  p.set("AD_TCJJZF", v_.YBReplyJjzfe.toVariant());
  p.set("AD_SBGRZH", v_.YBReplyDbzhzf.toVariant()).set("AD_SBTCJJ", v_.YBReplyDbjjzf.toVariant());
  p.set("AD_HJJE00", v_.YBReplyBcbxf.toVariant()).set("AD_DBGRZF", v_.YBReplyDbgrzf.toVariant());
  p.set("AD_GSJJZF", v_.YBReplyGsjjzf.toVariant()).set("AD_GSZFJE", v_.YBReplyGszfje.toVariant());
  p.set("AD_FGSFY0", v_.YBReplyFgsfy.toVariant()).set("AD_BJJJZF", v_.YBReplyBjjjzf.toVariant());
  p.set("AD_GWYBZ0", v_.YBReplyGwybz.toVariant()).set("AD_SYBXZF", v_.YBReplySybxzf.toVariant());
  p.set("AD_FYBFY0", v_.YBReplyFybfy.toVariant()).set("AD_YLZFJE", v_.YBReplyYlzfje.toVariant());
  p.set("AD_CFDXJE", v_.YBReplyCfdxje.toVariant()).set("AD_SBZFE0", v_.YBReplySbzfe.toVariant());
  p.set("AD_BJZFE0", v_.YBReplyBjzfe.toVariant());
  p.set("AD_GRZHYE", Money::fromDouble(StrToFloatOrZero(v_.YBReplyAccountBalance)).toVariant());
  p.set("AD_YPWQZF", v_.YBReplyYpwqzf.toVariant()).set("AD_YPBFZF", v_.YBReplyYpbfzf.toVariant());
  p.set("AD_XMWQZF", v_.YBReplyXmwqzf.toVariant()).set("AD_XMBFZF", v_.YBReplyXmbfzf.toVariant());
  p.set("AS_BJJBIE", v_.YBReplyBjjbie.trimmed()).set("AS_YBJZRQ", v_.YBReplySfrq).set("AS_YBJZSJ", v_.YBReplySfsj);
  p.set("AS_TSBZBH", v_.YBDiagCode);
  for (int i = 1; i <= 49; ++i) p.set("AD_YBYL" + Two(i), v_.YBReplyAmounts[i].toVariant());
  // The count arrives as text and is rounded to a whole number, so "3.0" is stored as 3.
  p.set("AD_CFXMS0", qRound64(StrToFloatOrZero(v_.YBReplyCfxms)));
  p.set("OD_YBZFJE", 0).set("OD_YBZHZF", 0).set("OD_YBJJZF", 0).set("AS_YHMSG0", QString()).set("AS_SYSMSG", QString());
  p.set("AD_YEXM00", form.ownerText.trimmed());
  p.set("AD_YBSM01", v_.YBRemarks[1]).set("AD_YBSM02", v_.YBRemarks[2]).set("AD_YBSM03", AnnualRemark(form));
  for (int i = 4; i <= 8; ++i) p.set("AD_YBSM" + Two(i), v_.YBRemarks[i]);
  p.set("AD_DBZBM0", DBZCodeSent()).set("AD_MXZJE0", v_.YBReplyMxzje.toVariant());
  p.exec();
  if (!p.succeeded()) throw DbError(p.userMessage() + "\n" + p.systemMessage());
}

// Registers the summed uploads, not just the latest reply, as the result for this settlement. The
// serial is the new upload's number, or "0" when nothing had to be sent. It leaves the commit to
// the caller and reports refusal by throwing DbError, so the returned text is always empty.
QString RQDUploadStep::Register(const RQDUploadForm& form, const UploadSums& s, const QString& serial) {
  StoredProc p(db_, "SP_ZY_YBREPLY_REG000");
  p.set("AD_ID0000", 0).set("AD_MZZYBZ", "1").set("AD_BRID00", form.BRID00).set("AD_CZLBMC", kPendingCategory);
  p.set("AD_QSDJH0", form.QSDJH0).set("AD_JSDJH0", form.ZZDJH0).set("AD_YBDJH0", serial);
  p.set("AD_CZY000", operator_).set("AD_CZBZ00", "1");
  p.set("AD_GRZHZF", s.grzhzf.toVariant()).set("AD_TCJJZF", s.tcjjzf.toVariant());
  p.set("AD_ZFJE00", s.zfje00.toVariant()).set("AD_YBXJZF", s.zfje00.toVariant());
  p.set("AD_SBGRZH", s.sbgrzh.toVariant()).set("AD_SBTCJJ", s.sbtcjj.toVariant());
  p.set("AD_YBXX00", v_.YBReplyError);
  p.set("AD_YPWQZF", s.ypwqzf.toVariant()).set("AD_XMWQZF", s.xmwqzf.toVariant());
  p.set("AD_YPBFZF", s.ypbfzf.toVariant()).set("AD_XMBFZF", s.xmbfzf.toVariant());
  p.set("AD_YBQFJE", 0).set("AD_YBZHYE", Money::fromDouble(StrToFloatOrZero(v_.YBReplyAccountBalance)).toVariant());
  p.set("AD_GWYBZ0", s.gwybz0.toVariant()).set("AD_SYBXZF", s.sybxzf.toVariant());
  p.set("AD_JJZFE0", 0).set("AD_SBZFE0", 0).set("AD_BJZFE0", 0);
  for (int i = 1; i <= 49; ++i) p.set("AD_YBYL" + Two(i), s.ybyl[i].toVariant());
  p.set("AD_CFXMS0", qRound64(s.cfxms0.toDouble())).set("AD_BCBXF0", s.hjje00.toVariant());
  p.set("AS_YHMSG0", QString()).set("AS_SYSMSG", QString());
  // "-1" means no owner limit in OwnerFilter, so a blank is registered instead of the owner text.
  p.set("AD_YEXM00", form.ownerValue == "-1" ? QString() : form.ownerText.trimmed());
  p.set("AD_YBSM01", v_.YBRemarks[1]).set("AD_YBSM02", v_.YBRemarks[2]).set("AD_YBSM03", AnnualRemark(form));
  for (int i = 4; i <= 8; ++i) p.set("AD_YBSM" + Two(i), v_.YBRemarks[i]);
  p.set("AD_DBZBM0", DBZCodeSent()).set("AD_HJJE00", form.total.toVariant()).set("AD_MXZJE0", s.mxzje0.toVariant());
  p.exec();
  if (!p.succeeded()) throw DbError(p.userMessage() + "\n" + p.systemMessage());
  return {};
}

// Brings the stored upload in line with the dialog's outcome. After a refusal this writes zero to
// YBYL04 and YBYL05 while GRZFE0 and ZFJE00 take the reply's own amount. The CXBZ00 test keeps a
// reversed row from being touched.
void RQDUploadStep::KeepDiseaseAmounts(const RQDUploadForm& form, const QString& djlsh) {
  db_.exec(
      "update ZY_YBFS00 set YBYL04 = :lvYBYL04, YBYL05 = :lvYBYL05, GRZFE0 = :lvGRZFE0, ZFJE00 = :lvGRZFE0,"
      " DBZBM0 = :lvDBZBM0 where ZYID00 = :lvZYID00 and YBFSDH = :lvYBFSDH and CXBZ00 = '0'",
      {{":lvYBYL04", v_.YBReplyAmounts[4].toVariant()},
       {":lvYBYL05", v_.YBReplyAmounts[5].toVariant()},
       {":lvGRZFE0", v_.YBReplyGrzfe.toVariant()},
       {":lvDBZBM0", DBZCodeSent().trimmed()},
       {":lvZYID00", form.ZYID00},
       {":lvYBFSDH", djlsh}});
}

// Meant for use after the local rollback. Only a result of 1 counts as reversed; a hook that is
// not set is handled like a failed reversal, and the message then names the number.
void RQDUploadStep::TakeBackUpload(const QString& djlsh) {
  // The insurer holds an upload this hospital could not keep: take it back,
  // or tell the cashier which one is left for the upload list's reversal.
  if (h_.reverseUpload && h_.reverseUpload(djlsh) == 1) {
    s_.YBUploadDjlsh = QStringLiteral("0");
    h_.box(kBoxCaption, QStringLiteral("本次上传的费用已在医保冲销。"));
    return;
  }
  h_.box(kBoxCaption, QStringLiteral("本次上传的费用未能在医保冲销(单号:%1),请到医保上传记录中冲销!").arg(djlsh));
}

// The unsent total decides the path. A total of 120.50 is uploaded, stored and registered; a total
// of 0 registers the uploads already held, or gives kRQDNothing if there are none; a total below
// zero goes to Reverse. kRQDRegistered is returned with the transaction still open.
QString RQDUploadStep::SendRQDBeforeJS(bool regional, const QString& settleType, const RQDUploadForm& form,
                                       QString* SYZYH0) {
  // Reset before the first return, so the engine does not pick up a range left by an earlier call.
  req_.UploadQSDJH0 = 0;
  req_.UploadZZDJH0 = 0;
  req_.UploadQSRQ00 = QStringLiteral("0");
  req_.UploadZZRQ00 = QStringLiteral("0");
  if (!regional) return kRQDNothing;
  // Checked before the total, because a negative item can hide in a positive sum: one item at -20
  // and others at 100 still total 80.
  if (NegativeBatch(form)) return Reverse(form);
  // This first read takes no locks, so a stay with nothing to upload does not hold up other
  // workstations.
  Unsent u = ReadUnsent(form, false);
  if (u.total < Money()) return Reverse(form);
  if (u.total > Money()) {
    // What is uploaded is locked first: another workstation settling the
    // stay waits, then finds the documents carried by this upload.
    u = ReadUnsent(form, true);
    // The total may have changed before the lock was obtained. Below zero, the locks are released
    // before Reverse puts its question to the user; at zero, control falls into the next branch
    // and registers what is already uploaded.
    if (u.total < Money()) {
      db_.rollback();
      return Reverse(form);
    }
  }
  if (u.total.isZero()) {
    const UploadSums sums = SumUploads(form);
    // With no valid upload there is no reply to take up: the engine writes
    // its own request.
    if (sums.last == 0) return kRQDNothing;
    try {
      // No new upload exists here, so "0" goes in as the serial.
      Register(form, sums, QStringLiteral("0"));
    } catch (const DbError& e) {
      db_.rollback();
      h_.dialog(QStringLiteral("医保发送记录保存失败"), e.text().section('\n', 0, 0), e.text().section('\n', 1));
      if (h_.restorePrinter) h_.restorePrinter();
      return kRQDFailed;
    }
    return kRQDRegistered;
  }

  req_.UploadQSDJH0 = u.first;
  req_.UploadZZDJH0 = u.last;
  req_.UploadQSRQ00 = u.from;
  req_.UploadZZRQ00 = u.to;
  if (!h_.writeRequest()) {
    h_.box(kBoxCaption, QStringLiteral("医保接口文件生成失败!"));
    return Fail();
  }
  // Collects the failure instead of showing it at once, so the message can wait until the
  // transaction has been rolled back.
  insurance::YBWaitFailure held;
  if (h_.wait(&held) != insurance::YBWaitResult::Ok) {
    // Rolled back first, so the documents are not kept locked while the message stands open.
    Fail();
    if (!held.caption.isEmpty() && h_.showWaitFailure) h_.showWaitFailure(held);
    if (h_.restorePrinter) h_.restorePrinter();
    return kRQDFailed;
  }
  const QString djlsh = v_.YBReplyDjlsh.trimmed();
  // The number is the key under which the upload is stored, updated and reversed, so a reply
  // without it cannot be kept.
  if (djlsh.isEmpty()) {
    Fail();
    h_.box(kBoxCaption, QStringLiteral("医保接口返回的上传结果缺少djlsh0,本次上传未保存!"));
    return kRQDFailed;
  }
  if (h_.ledgerReply) h_.ledgerReply(djlsh);
  s_.YBUploadDjlsh = djlsh;
  s_.YBUploadZylsh = v_.YBReplyZylsh.trimmed();
  if (settleType == kSettleMaternity) {
    if (SYZYH0) *SYZYH0 = v_.YBReplyZylsh.trimmed();
    s_.YBMaternityZylsh = v_.YBReplyZylsh.trimmed();
    s_.YBMaternityDjlsh = djlsh;
  }
  // A positive quota or the inpatient's flag is enough. The quota replaces the reply's fourth
  // amount only when a disease code is set as well, and it does so before StoreUpload so that the
  // stored row carries it.
  const bool dbzStay = s_.DBZQuotaAmount > Money() || s_.CurInpatient.DBZFlag == "Y";
  if (!s_.DBZCode.isEmpty() && dbzStay) v_.YBReplyAmounts[4] = s_.DBZQuotaAmount;
  const bool askDisease = s_.DBZInterfaceFlag != kNoDBZInterface && dbzStay && h_.diseaseDialog;
  try {
    StoreUpload(form, u);
  } catch (const DbError& e) {
    // The order matters: the local work is undone and its locks released before the dialog opens,
    // and only then is the insurer asked to reverse.
    Fail();
    h_.dialog(QStringLiteral("医保接口返回记录保存失败"), e.text().section('\n', 0, 0), e.text().section('\n', 1));
    TakeBackUpload(djlsh);
    return kRQDFailed;
  }
  // The cashier's answer to the disease dialog may take minutes, and the
  // documents just uploaded are locked (on SQLite the whole file is): the
  // upload, which the insurer now holds, is kept for good before the dialog
  // comes up. Its stamps still keep another workstation from sending the
  // documents again; what the dialog changes goes with this settlement.
  const bool kept = askDisease;
  if (askDisease) {
    db_.commit();
    const RQDDiseaseAmounts a = h_.diseaseDialog();
    if (a.ok) {
      // The quota is set again because the earlier assignment depends on a disease code being
      // present, while an accepted dialog applies it regardless.
      v_.YBReplyAmounts[4] = s_.DBZQuotaAmount;
      v_.YBReplyAmounts[5] = a.hospitalPaid;
      v_.YBReplyGrzfe = a.personal;
    } else {
      v_.YBReplyAmounts[4] = Money();
      v_.YBReplyAmounts[5] = Money();
      // Clearing the code makes DBZCodeSent fall back to the reply's code for both the update and
      // the registration.
      s_.DBZCode.clear();
    }
  }
  try {
    // Must come before SumUploads, which reads the stored rows: the dialog's amounts reach the
    // registration only through this update, and SumUploads then replaces the amounts in v_ with
    // totals.
    if (askDisease) KeepDiseaseAmounts(form, djlsh);
    Register(form, SumUploads(form), djlsh);
  } catch (const DbError& e) {
    // What this undoes depends on the dialog: after the earlier commit only the disease amounts
    // and the registration are lost, otherwise the stored upload goes too.
    db_.rollback();
    h_.dialog(QStringLiteral("医保接口返回记录保存失败"), e.text().section('\n', 0, 0), e.text().section('\n', 1));
    // A kept upload stays at the insurer as it stays here: the next
    // settlement finds it and registers it without sending anything.
    if (!kept) TakeBackUpload(djlsh);
    if (h_.restorePrinter) h_.restorePrinter();
    return kRQDFailed;
  }
  return kRQDRegistered;
}

}  // namespace his::settlement
