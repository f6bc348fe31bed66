// "工伤申报" of the settlement form: a work-injury stay's open charges, not yet
// uploaded, declared to the work-injury fund ("[gszyfysb]" with its item
// lines), then the declaration kept in ZY_GSSBDJ and the discharge registered
// in one transaction under the stay's lock. The fund is asked before anything
// is written here; a declaration it took whose local writes fail (or that
// another desk declared meanwhile) is cancelled at the fund, and the cashier
// is told whether the fund confirmed that.
#include <QComboBox>
#include <QPushButton>
#include <QSqlQuery>

#include "core/db/stored_proc.h"
#include "core/db/transaction_guard.h"
#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "insurance/yb_exchange.h"
#include "insurance/yb_field_map.h"
#include "insurance/yb_rules_service.h"
#include "insurance/yb_session.h"
#include "settlement/settle_form.h"
#include "settlement/settle_form_service.h"
#include "settlement/work_injury_redeclaration.h"

namespace his::settlement {

namespace ins = insurance;

namespace {

// The default is passed on to StoreParam; the result is trimmed so that the comparisons with "Y"
// and "N" are not upset by padding.
QString P(const char* name, const char* def) {
  return StoreParam(QString::fromLatin1(name), QString::fromLatin1(def)).trimmed();
}

}  // namespace

// Builds the declaration from the stay's open charges and saves it as the request file. False
// means no request was saved. It reads the send kind, department and doctor from the shared
// exchange values, so btnGSFYSBClick fills those first.
bool TfrmZYSF_FYJS00::WriteGSFYSBRequest() {
  Database& db = HisDb();
  ins::YBExchangeValues& yb = ins::YB();
  // Only charges not yet uploaded (YBFSDH '0') are declared.
  QString sql = QStringLiteral(
      "select coalesce(min(DJH000), 0), coalesce(max(DJH000), 0), coalesce(min(CZRQ00), '0'), "
      "coalesce(max(CZRQ00), '0') from ZY_BRFY00 where ZYID00 = :lvZYID00 and JZDH00 = 0 and "
      "coalesce(YBFSDH, '0') = '0'");
  Binds binds{{QStringLiteral(":lvZYID00"), ZYID00}};
  // Interim and annual settlements declare charges only up to and including the closing day
  // JSZZRQ; the other modes take them without a date limit.
  if (JSMode == kModeInterim || JSMode == kModeAnnual) {
    sql += QStringLiteral(" and CZRQ00 <= :lvCZRQ00");
    binds.emplace_back(QStringLiteral(":lvCZRQ00"), JSZZRQ);
  }
  ins::YBBatchLines items;
  int count = 0;
  Money amount;
  {
    // The batch is only read for the request: nothing of it is kept.
    TransactionGuard tx(db);
    QSqlQuery q = db.select(sql, binds);
    // An aggregate without grouping gives one row even when no charge matches, and coalesce turns
    // its nulls into 0, so the values below can be read without a test.
    q.next();
    StoredProc p(db, QStringLiteral("SP_ZY_VKYBFS_YBJK00"));
    p.set("AD_QSDJH0", q.value(0).toDouble()).set("AD_ZZDJH0", q.value(1).toDouble()).set("AD_ZYID00", double(ZYID00));
    p.set("AS_QSRQ00", q.value(2).toString()).set("AS_ZZRQ00", q.value(3).toString());
    p.set("AD_YEXM00", CBMYXM00->currentText()).set("AD_DBZBM0", QString());
    p.exec();
    if (!p.succeeded()) {
      ShowMessageDialog(QStringLiteral("社保工伤记帐收费接口文件生成失败!"), p.userMessage(), p.systemMessage());
      return false;
    }
    const qint64 batch = qRound64(p.get("AD_ID0000").toDouble());
    // Lines with a zero amount are left out of both count and sum: amounts of 30, 0 and 20 give a
    // count of 2 and a total of 50.
    QSqlQuery n = db.select(QStringLiteral("select count(*), coalesce(sum(XMJE00), 0) from BM_ZYCFMX_TEMP00 where "
                                           "XMJE00 <> 0 and ID0000 = :lvID0000"),
                            {{QStringLiteral(":lvID0000"), batch}});
    if (n.next()) {
      count = n.value(0).toInt();
      amount = Money::fromVariant(n.value(1));
    }
    // The lines must be read before the rollback, which takes back the batch the procedure made.
    if (count > 0) items = ins::ReadYBBatchLines(db, batch, yb.YBSendKind, false);
    tx.rollback();
  }
  // Looked at only after the rollback, so no transaction stays open while the cashier reads the
  // message.
  if (!items.refusal.isEmpty()) {
    ShowMessageDialog(QStringLiteral("社保工伤记帐收费接口文件生成失败!"), items.refusal, items.refusal);
    return false;
  }
  WorkInjuryDeclaration d;
  d.cardNo = YBKH00;
  d.registrationNo = GSDJH0;
  d.insurerStayNo = YBZYH0;
  d.diseaseCode = ins::GetYBDiseaseCode(db, yb.YBDiagCode, QStringLiteral("0"), BRID00);
  d.ordinaryBedDays = PTBCTS;
  d.infectiousBedDays = CRBCTS;
  d.departmentLines = true;
  // The two switches treat an unexpected value differently: only "Y" turns the doctor lines on,
  // while anything except "N" turns the item count on.
  d.doctorLines = P("SF_YBSFFSGHKSBM", "N") == QLatin1String("Y");
  d.deptCode = yb.YBDeptCode;
  d.doctorIdNo = yb.YBDoctorIdNo;
  d.itemCountAlways = P("ZY_SFXMYBJK", "N") != QLatin1String("N");
  d.count = count;
  d.amount = amount;
  d.itemLines = items.lines;
  const ins::YBRequestFile f = WorkInjuryDeclarationRequest(d);
  if (!ins::SaveYBRequest(f, ins::YBExchangeDir())) return false;
  // Set only once the request is saved; the failing returns above leave it as it was.
  Session().CardPortInUse = QStringLiteral("1");
  return true;
}

// Runs inside the discharge registration's transaction and must not commit by itself. An empty
// result means the row was written; any text is the reason for refusing, and RegisterDischarge
// then reports failure.
QString KeepWorkInjuryDeclaration(Database& d, const WorkInjuryDeclared& w) {
  // Checked here, after the fund has answered, because another desk may have declared the same
  // stay during the wait.
  if (FindWorkInjuryApplication(d, w.stay, w.regNo)) return QStringLiteral("该病人的工伤费用已由其他操作员申报,本次申报未保存!");
  // CXSBRQ is not given: ReadWorkInjuryDeclaration takes a row with an empty CXSBRQ as a standing
  // declaration.
  d.exec(QStringLiteral("insert into ZY_GSSBDJ (ZYID00, CARDNO, ZYLSH0, GSDJH0, DJLSH0, FYSBRQ) "
                        "values (:lvZYID00, :lvCARDNO, :lvZYLSH0, :lvGSDJH0, :lvDJLSH0, :lvFYSBRQ)"),
         {{QStringLiteral(":lvZYID00"), w.stay},
          {QStringLiteral(":lvCARDNO"), w.card},
          {QStringLiteral(":lvZYLSH0"), w.serial},
          {QStringLiteral(":lvGSDJH0"), w.regNo},
          {QStringLiteral(":lvDJLSH0"), w.document},
          {QStringLiteral(":lvFYSBRQ"), w.day}});
  return {};
}

// Runs the whole declaration: checks, request, wait for the fund, local booking, and the cancel at
// the fund if the booking fails. Database errors caught in the first part come before the fund is
// waited for, so they need no cancel there.
void TfrmZYSF_FYJS00::btnGSFYSBClick() {
  const QString number = GSDJH0.trimmed();
  if (number.isEmpty()) return;
  if ((JSMode == kModeDischarge || JSMode == kModeAbsconded) && !CheckDischargeBeforeSettle()) return;
  Database& db = HisDb();
  ins::YBExchangeValues& yb = ins::YB();
  try {
    // Cleared before the request so that values from an earlier exchange cannot be taken for this
    // answer.
    ins::ClearYBReplyFields();
    yb.YBSendKind = ins::GetYBSendType(db, YBMC00, BRID00);
    if (FBBH00.trimmed() == QLatin1String("3")) {
      yb.YBSendDeptInfo = ins::IsYBSchemeInList(ins::SessionYBSettings(), YBMC00);
      yb.YBDeptCode = ins::GetYBDeptCode(db, 0, ZYID00);
      yb.YBDoctorIdNo = ins::GetYBDeptCode(db, 1, ZYID00);
    }
    // Counts the open charges whether uploaded or not and ends quietly when there are none; the
    // request itself picks out those not yet uploaded.
    if (db.scalar(QStringLiteral("select count(*) from ZY_BRFY00 where ZYID00 = :lvZYID00 and JZDH00 = 0"),
                  {{QStringLiteral(":lvZYID00"), ZYID00}})
            .toInt() == 0)
      return;
    PrepareYBSettleInputs();
    if (!WriteGSFYSBRequest()) {
      ShowCaptionedBox(QStringLiteral("提示框"), QStringLiteral("社保工伤记帐收费接口文件生成失败!"), BoxInfo);
      return;
    }
  } catch (const DbError& e) {
    ShowMessageDialog(QStringLiteral("错误"), QStringLiteral("社保工伤记帐收费费用申报失败!") + e.text(), e.text());
    return;
  }
  // Any result but Ok ends the run before a declaration or discharge is stored here.
  if (ins::WaitForYBReply(QStringLiteral("Timer_gszyfysb")) != ins::YBWaitResult::Ok) return;

  // The fund's answer, kept before anything else is asked of it.
  const QString card = yb.YBReplyCardNo.trimmed(), serial = yb.YBReplyZylsh.trimmed(),
                document = yb.YBReplyDjlsh.trimmed(), day = yb.YBReplySfrq.trimmed();
  // Held apart from the form's field, so a cancel below names the stay that was declared whatever
  // the form shows by then.
  const qint64 stay = ZYID00;
  const WorkInjuryDeclared declared{ZYID00, card, serial, number, document, day};
  // The lambda holds its own copy of the answer, so it does not depend on the shared exchange
  // values.
  const bool registered = RegisterDischarge(QStringLiteral("工伤费用申报出院登记"), [declared](Database& d) {
    return KeepWorkInjuryDeclaration(d, declared);
  });
  if (!registered) {
    // The fund holds a declaration this system did not keep: it is taken
    // back there.
    ins::ClearYBReplyFields();
    // The cancel takes its inputs from the shared exchange values, so they are set after the clear
    // and before the request is written. The fund's document number survives the clear because it
    // was copied above.
    yb.YBReplyCardNo = YBKH00;
    yb.WorkInjuryRegNo = number;
    yb.YBReplyCxdjh = document;
    // The reply is awaited only if the request was written; a failure of either step counts as not
    // confirmed.
    const bool undone = ins::WriteYBRequestFile(QStringLiteral("工伤住院费用申报_撤消"), QString::number(stay), QString(),
                                                QString()) &&
                        ins::WaitForYBReply(QStringLiteral("Timer_gszyfysbcx")) == ins::YBWaitResult::Ok;
    ShowCaptionedBox(QStringLiteral("错误"),
                     undone ? QStringLiteral("社保工伤记帐收费费用申报失败!工伤基金已撤消该申报。")
                            : QStringLiteral("社保工伤记帐收费费用申报失败!工伤基金撤消该申报未确认,请与工伤基金核对!"),
                     BoxError);
    return;
  }
  ShowCaptionedBox(QStringLiteral("提示框"), QStringLiteral("社保工伤记帐收费费用申报成功！!"), BoxInfo);
  // Stops a second declaration of the same stay from this form.
  btnGSFYSB->setEnabled(false);
}

}  // namespace his::settlement
