/*
 * Takes a newborn's registration, charge upload and their reversals to the insurer and records
 * what comes back. Each exchange clears the reply set shared through YB(), writes the request into
 * the mother's folder, waits, and then reads the serial or document from that same set, so an
 * answer has to be copied out before the next exchange starts. An upload prepares the batch first,
 * registers the newborn if it has no serial, then sends the charges. A cancellation walks the
 * uploaded settlements and stops at the first wait that ends without OK.
 */
#include "insurance/newborn_insurance.h"

#include "core/db/stored_proc.h"
#include "core/messages/messages.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "insurance/yb_rules_service.h"

namespace his::insurance {

namespace {

// A lone "0" counts as no value, so a reversal answered with "0" or blanks is not taken as
// confirmed.
bool Given(const QString& v) { return !v.trimmed().isEmpty() && v.trimmed() != QLatin1String("0"); }

const QString kTitle = QStringLiteral("提示");

// Writes the request into the mother's folder and waits for the insurer;
// true when the wait closed with OK. The reply set starts empty, the
// reversal serials too (the clearing keeps the last one).
bool Exchange(Database& db, const NewbornExchange& x, bool inWork, YBWaitFailure* heldBack) {
  YBExchangeValues& yb = YB();
  ClearYBReplyFields();
  yb.YBReplyCxlsh.clear();
  yb.YBReplyDjlsh.clear();
  NewbornRequest req;
  try {
    yb.YBSendKind = GetYBSendType(db, x.mother.schemeName, x.mother.patient);
    req = NewbornRequestLines(db, x, yb.YBSendKind);
  } catch (const DbError& e) {
    // Inside the caller's transaction the error goes up unshown, so that this dialog does not hold
    // the transaction open and the caller can roll back.
    if (inWork) throw;
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("新生儿医保接口文件生成失败!"), e.text());
    return false;
  }
  if (!req.refusal.isEmpty()) {
    ShowMessageDialog(QStringLiteral("新生儿医保接口文件生成失败!"), req.refusal, req.refusal);
    return false;
  }
  YBRequestFile request(req.lines.value(0), req.lines.value(1));
  for (int i = 2; i < req.lines.size(); ++i) request.addLine(req.lines[i]);
  if (!SaveYBRequest(request, NewbornFolder(YBExchangeDir(), NHExchangeDir(), x.mother))) return false;
  YBWaitOptions o;
  o.kind = QStringLiteral("0");
  o.newbornOperation = x.code;
  return WaitForYBReply(QStringLiteral("TimerComn"), o, inWork ? heldBack : nullptr) == YBWaitResult::Ok;
}

// The insurer confirmed a registration or an upload that cannot be kept
// here: it is taken back there, so that it holds nothing this side forgot.
void TakeBackUnkept(const NewbornExchange& x, const QString& answer, const QString& why) {
  // The request lines take a serial from the newborn and a document from the exchange, so the
  // answer is put into the field the matching reversal reads.
  NewbornExchange back = x;
  QString what;
  if (x.code == kNewbornRegister) {
    back.code = kNewbornRegisterReversal;
    back.newborn.serial = answer;
    what = QStringLiteral("医保入院登记");
  } else {
    back.code = kNewbornChargeReversal;
    back.document = answer;
    what = QStringLiteral("医保费用上传");
  }
  // The reversal keeps nothing: what it would empty was never kept.
  const YBExchangeValues& yb = YB();
  // A wait closed with OK does not prove a reversal, so the returned serial or document is tested
  // as well.
  const bool reversed = Exchange(HisDb(), back, false, nullptr) &&
                        Given(back.code == kNewbornRegisterReversal ? yb.YBReplyCxlsh : yb.YBReplyDjlsh);
  const QString head = QStringLiteral("婴儿“%1”的%2已在医保中心完成(%3),但本系统保存失败:%4\n")
                           .arg(x.newborn.name, what, answer, why);
  ShowCaptionedBox(kTitle,
                   head + (reversed ? QStringLiteral("已在医保中心冲销,请稍后重新上传。")
                                    : QStringLiteral("在医保中心冲销也未成功,请与医保中心核对!")),
                   BoxWarning);
}

}  // namespace

NewbornExchangeOutcome RunNewbornExchange(const NewbornExchange& x, bool inWork) {
  NewbornExchangeOutcome out;
  Database& db = HisDb();
  YBExchangeValues& yb = YB();
  out.answered = Exchange(db, x, inWork, &out.heldBack);
  if (!out.answered) return out;
  if (x.code == kNewbornRegister || x.code == kNewbornCharge) {
    out.answer = (x.code == kNewbornRegister ? yb.YBReplyZylsh : yb.YBReplyDjlsh).trimmed();
    out.confirmed = true;
    if (x.code == kNewbornCharge && out.answer.isEmpty()) return out;
    try {
      if (x.code == kNewbornRegister)
        KeepNewbornSerial(db, x.stay, x.newborn.name, out.answer);
      else
        KeepNewbornDocument(db, x.stay, x.settlement.no, out.answer);
    } catch (const DbError& e) {
      // After a failed keeping the result is answered but not confirmed, even when the take-back
      // worked, so UploadNewbornYBCharges sends no charges on a registration that was not
      // recorded.
      TakeBackUnkept(x, out.answer, e.text());
      out.confirmed = false;
    }
    return out;
  }
  // A failed reversal closes the wait as well, with no serial.
  out.answer = (x.code == kNewbornRegisterReversal ? yb.YBReplyCxlsh : yb.YBReplyDjlsh).trimmed();
  if (!Given(out.answer)) return out;
  out.confirmed = true;
  const auto keep = [&] {
    if (x.code == kNewbornRegisterReversal)
      KeepNewbornSerial(db, x.stay, x.newborn.name, QString(), inWork);
    else
      KeepNewbornDocument(db, x.stay, x.settlement.no, QString(), inWork);
  };
  if (inWork) {
    keep();
    return out;
  }
  try {
    keep();
  } catch (const DbError& e) {
    // `confirmed` stays true although the emptying failed, because the insurer has already
    // reversed its side.
    ShowDbError(QStringLiteral("操作失败"),
                QStringLiteral("医保中心已冲销(%1),但本系统保存失败,请重新冲销或与医保中心核对!").arg(out.answer),
                e.text());
  }
  return out;
}

NewbornMother NewbornMotherOnSession(Database& db, qint64 stay) {
  NewbornMother m = ReadNewbornMother(db, stay);
  const YBExchangeValues& yb = YB();
  // A blank reply leaves the value read from her record. This must run before an exchange clears
  // the reply set, which is why the upload reads the mother once, ahead of its loop.
  if (!yb.YBReplyCardNo.trimmed().isEmpty()) m.cardNo = yb.YBReplyCardNo.trimmed();
  if (!yb.YBReplyId.trimmed().isEmpty()) m.insuredId = yb.YBReplyId.trimmed();
  return m;
}

bool SendNewbornYBRequest(const QString& code, const QString& newborn, const NewbornBatch& batch,
                          qint64 newbornSettlement, qint64 settlement, qint64 stay, const NewbornMother* mother) {
  Database& db = HisDb();
  NewbornExchange x;
  x.code = code;
  x.stay = stay;
  x.batch = batch;
  try {
    // Read afresh on each call, so that a charge sent right after a registration carries the
    // serial just kept. The name must not be blank: it would match all newborns of the stay, and
    // the first row would be taken.
    const std::vector<Newborn> found = ReadStayNewborns(db, stay, newborn);
    if (found.empty()) return false;
    x.newborn = found.front();
    x.mother = mother ? *mother : NewbornMotherOnSession(db, stay);
    x.settlement = ReadNewbornSettlement(db, stay, newbornSettlement);
    // The count comes from `settlement`, not from the newborn's own one; when that row is missing
    // it stays empty and the request sends "1".
    x.bckbcs = ReadNewbornSettlement(db, stay, settlement).bckbcs;
    x.deptCode = GetYBDeptCode(db, 0, stay);
    x.doctorIdNo = GetYBDeptCode(db, 1, stay);
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("新生儿医保接口文件生成失败!"), e.text());
    return false;
  }
  return RunNewbornExchange(x).confirmed;
}

QStringList UploadNewbornYBCharges(qint64 settlement, qint64 stay) {
  Database& db = HisDb();
  QStringList uploaded, skipped;
  try {
    const NewbornMother mother = NewbornMotherOnSession(db, stay);
    for (const Newborn& n : ReadStayNewborns(db, stay)) {
      const qint64 own = GetNewbornJZDH(db, n.name, kNewbornToUpload, settlement, stay);
      if (own == 0) {
        skipped << QStringLiteral("“%1”:没有本次结算中未上传的婴儿结算记录").arg(n.name);
        continue;
      }
      const NewbornBatch batch = PrepareNewbornBatch(db, stay, own, n.name);
      if (!batch.message.isEmpty()) {
        skipped << QStringLiteral("“%1”:%2").arg(n.name, batch.message);
        continue;
      }
      if (batch.lines == 0) {
        skipped << QStringLiteral("“%1”:结算(%2)没有费用明细").arg(n.name).arg(own);
        continue;
      }
      // A newborn with a serial goes straight to the charges. One whose registration fails is
      // skipped, since the charge request carries the serial in zylsh0.
      if (n.serial.isEmpty() &&
          !SendNewbornYBRequest(kNewbornRegister, n.name, batch, own, settlement, stay, &mother)) {
        skipped << QStringLiteral("“%1”:医保入院登记未成功").arg(n.name);
        continue;
      }
      if (!SendNewbornYBRequest(kNewbornCharge, n.name, batch, own, settlement, stay, &mother)) {
        skipped << QStringLiteral("“%1”:医保费用上传未成功").arg(n.name);
        continue;
      }
      uploaded << n.name;
    }
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("新生儿医保费用上传失败!"), e.text());
    return uploaded;
  }
  if (!skipped.isEmpty())
    ShowCaptionedBox(kTitle,
                     QStringLiteral("以下新生儿的医保费用未上传,请到“新生儿数据异常补传”窗口补传:\n") +
                         skipped.join(QLatin1Char('\n')),
                     BoxWarning);
  return uploaded;
}

NewbornExchangeOutcome SendNewbornYBReversal(const QString& newborn, const QString& commitFlag,
                                             const QString& document, qint64 newbornSettlement, qint64 stay) {
  Database& db = HisDb();
  NewbornExchange x;
  x.code = kNewbornChargeReversal;
  x.stay = stay;
  x.document = document.trimmed();
  x.newborn.name = newborn.trimmed();
  x.settlement.no = newbornSettlement;
  x.mother = NewbornMotherOnSession(db, stay);
  // Only "Y", in either case and with blanks around it, lets the emptying commit on its own; other
  // values, an empty one included, count as work inside the caller's transaction.
  return RunNewbornExchange(x, commitFlag.trimmed().toUpper() != QLatin1String("Y"));
}

NewbornCancelResult CancelNewbornYBCharges(const QString& newborn, const QString& commitFlag, qint64 settlement,
                                           qint64 stay) {
  Database& db = HisDb();
  NewbornCancelResult r;
  const bool one = !newborn.trimmed().isEmpty();
  for (const Newborn& n : ReadStayNewborns(db, stay, newborn)) {
    // The list is complete before the loop starts, so emptying a document on the way does not
    // disturb the walk.
    for (const UploadedNewbornSettlement& c : UploadedNewbornSettlements(db, stay, n.name, settlement, one)) {
      const qint64 own = GetNewbornJZDH(db, n.name, kNewbornToReverse, c.no, stay);
      if (own <= 0 || !Given(c.document)) continue;
      const NewbornExchangeOutcome o = SendNewbornYBReversal(n.name, commitFlag, c.document, own, stay);
      if (o.confirmed) {
        r.reversed.append({own, o.answer});
        continue;
      }
      r.failed << n.name + QStringLiteral(": ") + c.document;
      // An unanswered wait ends the whole run. Of three settlements with the second unanswered,
      // the first is in `reversed`, the second in `failed`, and the third is not tried.
      if (!o.answered) {
        r.heldBack = o.heldBack;
        r.waitEnded = true;
        return r;
      }
    }
  }
  return r;
}

}  // namespace his::insurance
