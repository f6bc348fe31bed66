#include "settlement/bj_settle_stage.h"

#include "core/db/transaction_guard.h"
#include "insurance/yb_exchange.h"
#include "settlement/settle_run.h"
#include "settlement/yb_admission_register.h"
#include "settlement/yb_ledger.h"
#include "settlement/yb_settle_request_session.h"

namespace his::settlement {

BJStageAmounts TakeBJStageAmounts(const insurance::YBExchangeValues& r) {
  BJStageAmounts s;
  s.jjzfe0 = r.YBReplyJjzfe;
  s.zhzfe0 = r.YBReplyZhzfe;
  s.dbzhzf = r.YBReplyDbzhzf;
  s.dbjjzf = r.YBReplyDbjjzf;
  s.dbgrzf = r.YBReplyDbgrzf;
  s.bjjjzf = r.YBReplyBjjjzf;
  s.gwybz0 = r.YBReplyGwybz;
  s.sybxzf = r.YBReplySybxzf;
  s.sbzfe0 = r.YBReplySbzfe;
  s.bjzfe0 = r.YBReplyBjzfe;
  s.grzfe0 = r.YBReplyGrzfe;
  s.bcbxf0 = r.YBReplyBcbxf;
  s.ybyl01 = r.YBReplyAmounts[1];
  s.ybyl02 = r.YBReplyAmounts[2];
  s.ybyl03 = r.YBReplyAmounts[3];
  s.ybyl18 = r.YBReplyAmounts[18];
  s.ybyl24 = r.YBReplyAmounts[24];
  s.ybyl26 = r.YBReplyAmounts[26];
  return s;
}

void CombineBJStages(insurance::YBExchangeValues& r, const BJStageAmounts& one, const BJStageAmounts& two) {
  r.YBReplyJjzfe = one.jjzfe0 + two.jjzfe0;
  r.YBReplyZhzfe = one.zhzfe0 + two.zhzfe0;
  r.YBReplyDbzhzf = one.dbzhzf + two.dbzhzf;
  r.YBReplyDbjjzf = one.dbjjzf + two.dbjjzf;
  // Kept per stage like the other payments, so the sum is the stays' own.
  r.YBReplyDbgrzf = one.dbgrzf + two.dbgrzf;
  r.YBReplyBjjjzf = one.bjjjzf + two.bjjjzf;
  r.YBReplyGwybz = one.gwybz0 + two.gwybz0;
  r.YBReplySybxzf = one.sybxzf + two.sybxzf;
  r.YBReplySbzfe = one.sbzfe0 + two.sbzfe0;
  r.YBReplyBjzfe = one.bjzfe0 + two.bjzfe0;
  r.YBReplyAmounts[1] = one.ybyl01 + two.ybyl01;
  r.YBReplyAmounts[2] = one.ybyl02 + two.ybyl02;
  r.YBReplyAmounts[3] = one.ybyl03 + two.ybyl03;
  r.YBReplyAmounts[18] = one.ybyl18 + two.ybyl18;
  r.YBReplyAmounts[24] = one.ybyl24 + two.ybyl24;
  r.YBReplyAmounts[26] = one.ybyl26 + two.ybyl26;
}

namespace {

bool Unknown(const QString& serial) { return serial.trimmed().isEmpty() || serial.trimmed() == QLatin1String("0"); }

// The stay's serial with the scheme, kept at once: the scheme holds the
// registration whatever becomes of this settlement.
void KeepStaySerial(Database& db, qint64 stay, const QString& serial) {
  try {
    TransactionGuard tx(db);
    db.exec("update ZY_BRXXB0 set BJZYH0 = :lvBJZYH0 where ZYID00 = :lvZYID00",
            {{":lvBJZYH0", serial}, {":lvZYID00", stay}});
    tx.commit();
  } catch (const DbError&) {
    // This run has the serial; the next one registers again.
  }
}

}  // namespace

BJStageTwo SettleWithHealthCareScheme(Database& db, SettlementRun& run) {
  insurance::YBExchangeValues& r = insurance::YB();
  if (Unknown(run.BJZYH0)) {
    // No work of ours may be open while the scheme answers.
    if (db.inTransaction() && !db.holdsWrites()) db.commit();
    QString serial;
    if (!RegisterStayYBAdmission(insurance::kKindThirdFolder, run.admission, run.identityNo, &serial) ||
        Unknown(serial))
      return BJStageTwo::RegistrationFailed;
    run.BJZYH0 = serial;
    KeepStaySerial(db, run.ZYID00, serial);
  }
  r.YBRequestThirdZylsh = run.BJZYH0;
  const bool written = WriteBJSettleRequest(db, run, QStringLiteral("0"), kSettleHealthCare);
  // The request's batch is scratch: no lock of it is held while the scheme answers.
  if (db.inTransaction()) db.commit();
  if (!written) return BJStageTwo::RequestNotWritten;
  insurance::YBWaitOptions options;
  options.kind = insurance::kKindThirdFolder;
  if (insurance::WaitForYBReply(QStringLiteral("Timer_ZYSF"), options) != insurance::YBWaitResult::Ok)
    return BJStageTwo::WaitFailed;
  const QString document = r.YBReplyDjlsh.trimmed();
  WriteYBLog(db, run, {kYBLogReply, insurance::kKindThirdFolder, run.Fee(), 0, document, QStringLiteral("N")});
  run.values.YBThirdDjlsh = document;
  if (!r.YBReplyZylsh.trimmed().isEmpty() && r.YBReplyZylsh.trimmed() != QLatin1String("0")) {
    run.BJZYH0 = r.YBReplyZylsh.trimmed();
  }
  r.YBRequestThirdZylsh = run.BJZYH0;
  return BJStageTwo::Settled;
}

QString BJStageTwoFailureText(BJStageTwo why) {
  switch (why) {
    case BJStageTwo::RegistrationFailed:
      return QStringLiteral("保健入院登记失败,本次结算未保存!");
    case BJStageTwo::RequestNotWritten:
      return QStringLiteral("保健接口文件生成失败,本次结算未保存!");
    case BJStageTwo::WaitFailed:
      return QStringLiteral("保健结算未完成,本次结算未保存!");
    case BJStageTwo::Settled:
      break;
  }
  return {};
}

QString ReverseHealthCareSettlement(Database& db, SettlementRun& run, const QString& document) {
  if (Unknown(document)) return {};
  if (ReverseYBCharge(run, insurance::kKindThirdFolder, document) != 1)
    return QStringLiteral("\n保健结算未能冲销,请登陆保健接口程序进行退费操作！");
  WriteYBLog(db, run, {kYBLogReversed, insurance::kKindThirdFolder, run.Fee(), 0, document, QStringLiteral("Y")});
  return QStringLiteral("\n保健结算已冲销。");
}

}  // namespace his::settlement
