// The settlement form's medical-record front page: "病案传送" and "取消传送"
// (ZY_SFQYBASYCSJK "M" or "R" sends through the record-sending library, any
// other value through the exchange file; the withdrawal always by file) and
// the upload after a discharge settlement, which runs once the settlement is
// committed. The page is the insurance routines' (insurance/front_page.h),
// in the settlement form's layout.
#include <QPushButton>
#include <QRadioButton>

#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "insurance/devices/payer_libraries.h"
#include "insurance/front_page.h"
#include "insurance/yb_exchange.h"
#include "settlement/settle_form.h"

namespace his::settlement {

namespace ins = insurance;

namespace {

QString P(const char* name, const char* def) {
  return StoreParam(QString::fromLatin1(name), QString::fromLatin1(def)).trimmed();
}

bool Confirmed(const char* timer) {
  return ins::WaitForYBReply(QString::fromLatin1(timer)) == ins::YBWaitResult::Ok;
}

const QString kCaption = QStringLiteral("提示框");

// The stay as the page reads it, with the working card and insured id the
// form's requests send.
ins::FrontPageStay WorkingStay(qint64 stay, const QString& card, const QString& id) {
  ins::FrontPageStay s = ins::ReadFrontPageStay(HisDb(), stay);
  s.cardNo = card;
  s.insuredId = id;
  return s;
}

// A rural-scheme patient's medical card number, asked when the hospital
// says so: a typed number stands for both the card and the insured id of
// this exchange.
void AskMedicalCard(QString& card, QString& id, const QString& ruralFlag) {
  if (!(card == id || ruralFlag == QLatin1String("1")) || P("ZY_NHBRCYJNHZH", "N") != QLatin1String("Y")) return;
  QString typed;
  ShowInputBoxDefault(QStringLiteral("请输入该合作医疗病人的医疗证号:"), id, &typed);
  if (!typed.trimmed().isEmpty()) card = id = typed.trimmed();
}

void ShowWriteFailure(bool workInjury, bool withdrawal) {
  QString text = workInjury ? QStringLiteral("社保工伤病案传送") : QStringLiteral("医保病案传送");
  if (withdrawal) text += QStringLiteral("撤消");
  ShowCaptionedBox(kCaption, text + QStringLiteral("接口文件生成失败!"), BoxInfo);
}

}  // namespace

bool TfrmZYSF_FYJS00::WriteBasyRequest(const QString& section) {
  Database& db = HisDb();
  const ins::FrontPageStay s = ins::ReadFrontPageStay(db, ZYID00);
  if (!s.found) return false;
  ins::FrontPageRequest r;
  r.layout = ins::FrontPageLayout::SettlementForm;
  r.section = section;
  r.extended = P("ZY_SFXMYBJK", "N") == QLatin1String("Y");
  r.certificateNumbers = P("SF_MZSFYSZJHM", "N") == QLatin1String("Y");
  r.dischargeDate = ins::YB().YBReplyCyrq.trimmed();
  if (r.dischargeDate.isEmpty()) r.dischargeDate = db.serverNow().date().toString(QStringLiteral("yyyyMMdd"));
  r.cardNo = YBKH00;
  r.insuredId = YBID00;
  BasyValues.summary = BasySummary;
  return ins::WriteBASYRequest(db, s, &BasyValues, r);
}

bool TfrmZYSF_FYJS00::WriteBasyCancelRequest(const QString& section) {
  const ins::FrontPageStay s = WorkingStay(ZYID00, YBKH00, YBID00);
  if (!s.found) return false;
  if (!ins::SaveYBRequest(ins::BuildBASYReversalRequest(s, section),
                          ins::FrontPageFolder(s, YBKH00, YBID00, ins::SessionFrontPageFolders())))
    return false;
  Session().CardPortInUse = QStringLiteral("1");
  return true;
}

void TfrmZYSF_FYJS00::BtnSendBasyClick() {
  Session().YBInterfaceKind = CBSFSYJS->isChecked() ? QStringLiteral("sy") : QString();
  const QString card = YBKH00, id = YBID00;
  AskMedicalCard(YBKH00, YBID00, SFXNH0);
  const QString mode = P("ZY_SFQYBASYCSJK", "N");
  try {
    if (mode == QLatin1String("M") || mode == QLatin1String("R")) {
      QString b1, b2, b3;
      if (ins::SendHisYBJKInfo(QStringLiteral("zybasy"), ins::FrontPageLibraryParam(ins::ReadFrontPageStay(HisDb(), ZYID00)),
                               &b1, &b2, &b3) == 1) {
        ShowCaptionedBox(kCaption, QStringLiteral("病案传送成功!"), BoxInfo);
        BtnSendBasy->setEnabled(false);
      } else {
        ShowCaptionedBox(kCaption, QStringLiteral("病案传送失败!"), BoxError);
      }
    } else {
      const bool workInjury = !GSDJH0.trimmed().isEmpty();
      ins::ClearYBReplyFields();
      if (!WriteBasyRequest(workInjury ? QStringLiteral("gszybasy") : QStringLiteral("zybasy"))) {
        ShowWriteFailure(workInjury, false);
      } else if (Confirmed(workInjury ? "Timer_gszybasy" : "Timer_zybasy")) {
        ShowCaptionedBox(kCaption, QStringLiteral("病案传送成功!"), BoxInfo);
        BtnSendBasy->setEnabled(false);
      }
    }
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("系统操作失败!"), e.text());
  }
  // The typed medical card served this send only.
  YBKH00 = card;
  YBID00 = id;
}

void TfrmZYSF_FYJS00::BtnCancelBasyClick() {
  const QString card = YBKH00, id = YBID00;
  AskMedicalCard(YBKH00, YBID00, SFXNH0);
  const bool workInjury = !GSDJH0.trimmed().isEmpty();
  try {
    ins::ClearYBReplyFields();
    if (!WriteBasyCancelRequest(workInjury ? QStringLiteral("gszybasycx") : QStringLiteral("zybasycx"))) {
      ShowWriteFailure(workInjury, true);
    } else if (Confirmed(workInjury ? "Timer_gszybasycx" : "Timer_zybasycx")) {
      ShowCaptionedBox(kCaption, QStringLiteral("病案传送撤消成功!"), BoxInfo);
      BtnCancelBasy->setEnabled(false);
      // A page kept as sent would still be listed as sent.
      ins::MarkFrontPageWithdrawn(HisDb(), ZYID00);
    }
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("系统操作失败!"), e.text());
  }
  YBKH00 = card;
  YBID00 = id;
}

bool TfrmZYSF_FYJS00::CheckBasyOperations() {
  return ins::CheckBASYOperations(HisDb(), ZYID00, P("ZY_BASSMZXXSFSFCLR", "Y") == QLatin1String("N"));
}

bool TfrmZYSF_FYJS00::SaveBasyInfo(bool sent, bool showErrors) {
  Database& db = HisDb();
  return ins::SaveBASYRecord(db, WorkingStay(ZYID00, YBKH00, YBID00), sent, ins::YB().YBReplyError, showErrors,
                             ins::FrontPageLayout::SettlementForm);
}

void TfrmZYSF_FYJS00::SendBasyAfterJS(qint64 settlementNo) {
  Q_UNUSED(settlementNo);
  Database& db = HisDb();
  try {
    if (!CheckBasyOperations()) return;
    BasySummary.clear();
    if (P("ZY_SFXMYBJK", "N") == QLatin1String("Y")) {
      BasySummary = ins::ReadFrontPageStay(db, ZYID00).dischargeSummary;
      if (BasySummary.isEmpty()) {
        // Asked before anything is written; the typed text is stored as
        // typed, on its own.
        QString typed;
        if (ShowInputBox(QStringLiteral("该病人之前未输入出院小结，请在此输入出院小结!"), &typed)) {
          BasySummary = typed;
          ins::StoreDischargeSummary(db, ZYID00, typed);
        } else if (!AskYesNo(QStringLiteral("未输入出院小结！,是否继续？"), QStringLiteral("确认"))) {
          return;
        }
      }
    }
    const bool workInjury = !GSDJH0.trimmed().isEmpty();
    ins::ClearYBReplyFields();
    if (!WriteBasyRequest(workInjury ? QStringLiteral("gszybasy") : QStringLiteral("zybasy"))) {
      ShowWriteFailure(workInjury, false);
      return;
    }
    if (!Confirmed(workInjury ? "Timer_gszybasy" : "Timer_zybasy")) {
      SaveBasyInfo(false, true);
      return;
    }
    if (!SaveBasyInfo(true, true)) {
      // The insurer holds a page this system could not record as sent: it is
      // taken back there, and the cashier is told whether that was confirmed.
      ins::ClearYBReplyFields();
      const bool undone = WriteBasyCancelRequest(workInjury ? QStringLiteral("gszybasycx") : QStringLiteral("zybasycx")) &&
                          Confirmed(workInjury ? "Timer_gszybasycx" : "Timer_zybasycx");
      ins::ShowFrontPageTakenBack(undone);
      return;
    }
    if (P("ZY_BASYZDFSSX", "N") == QLatin1String("N"))
      ShowCaptionedBox(kCaption, QStringLiteral("病案传送成功!"), BoxInfo);
    BtnSendBasy->setEnabled(false);
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("系统操作失败!"), e.text());
  }
}

}  // namespace his::settlement
