// The insurer's exchanges of the patient information window: the charge
// download, the cost estimate and its reversal, the single-disease and the
// work-injury registration. Each writes its request, waits for the reply in
// the wait window and only then writes the stay, in a short transaction of
// its own; a registration the insurer confirmed whose local write fails is
// taken back at the insurer, and the cashier is told whether that was
// confirmed.
#include <QPushButton>

#include "charges/list_grid.h"
#include "core/messages/messages.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "core/widgets/grid_model.h"
#include "insurance/yb_exchange.h"
#include "settlement/disease_input_form.h"
#include "settlement/patient_query_form.h"
#include "settlement/settle_form_service.h"

namespace his::settlement {

using charges::ListValue;
using insurance::YB;
using insurance::YBRequestFile;
using insurance::YBWaitResult;

namespace {

// Only a wait that ends in Ok counts; any other result becomes false, and the callers then write
// nothing to the stay. Each exchange passes its own timer name, which has to go with the request
// just written.
bool Waited(const char* timer) { return insurance::WaitForYBReply(QString::fromLatin1(timer)) == YBWaitResult::Ok; }

// Reads the shared reply set at the moment of the call, so it belongs after the wait for the
// exchange whose payment split is shown; called earlier it would print what the set held before.
QString Amounts() {
  const auto& r = YB();
  return QStringLiteral("其中统筹支付") + r.YBReplyJjzfe.toString(2) + QStringLiteral("个人帐户支付") +
         r.YBReplyZhzfe.toString(2) + QStringLiteral("个人现金支付") + r.YBReplyGrzfe.toString(2) +
         QStringLiteral("公务员补助") + r.YBReplyGwybz.toString(2) + QStringLiteral("商业保险支付") +
         r.YBReplySybxzf.toString(2);
}

// The card port is marked in use only once the request has been saved, so a failed save leaves the
// session flag as it was. The single-disease requests pass false and never touch the flag.
bool SaveOwnRequest(const YBRequestFile& request, bool marksCardPort) {
  if (!insurance::SaveYBRequest(request, insurance::YBExchangeDir())) return false;
  if (marksCardPort) Session().CardPortInUse = QStringLiteral("1");
  return true;
}

// The current row's insurance card: the stay's, or the patient's when the
// stay does not carry one.
QString CardOf(TDBGridEh* list) {
  // Trimmed before the test, so a card column holding only blanks counts as no card and the
  // patient record is read instead. That read can throw DbError, which TakeCardOf catches.
  const QString stayCard = ListValue(list, QStringLiteral("YBKH00")).toString().trimmed();
  if (!stayCard.isEmpty()) return stayCard;
  return HisDb()
      .scalar(QStringLiteral("select YBKH00 from BM_BRXXB0 where BRID00 = :lvBRID00"),
              {{QStringLiteral(":lvBRID00"), ListValue(list, QStringLiteral("BRID00")).toLongLong()}})
      .toString()
      .trimmed();
}

// The estimate and its reversal are the insured's: a self-pay row is refused.
bool RefusedAsSelfPay(TDBGridEh* list) {
  // Fee class "3" is the one let through, without a message. The result is inverted on purpose of
  // the callers' early return: true means the row was refused and the cashier has already been
  // told.
  if (ListValue(list, QStringLiteral("FBBH00")).toString().trimmed() == QLatin1String("3")) return false;
  ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("该病人不是医保病人，请重新选择病人"), BoxInfo);
  return true;
}

// The row's card into the reply set's card number; false after an error shown.
bool TakeCardOf(TDBGridEh* list) {
  // Callers run this after ClearYBReplyFields, because the card number is stored in the same reply
  // set that call resets. On false the error has been shown, so the caller just returns.
  try {
    YB().YBReplyCardNo = CardOf(list);
    return true;
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("读取病人信息出错."), e.text());
    return false;
  }
}

}  // namespace

// Takes its dates from the DownloadStart and DownloadEnd members, so DownloadCharges must have
// split the cashier's answer before this is called.
bool TfrmMZSF_ShowDetailBRXX00::WriteDownloadRequest() {
  YBRequestFile r(QStringLiteral("[zymxxz]"));
  r.add(QStringLiteral("qsrq00"), DownloadStart).add(QStringLiteral("jzrq00"), DownloadEnd);
  return SaveOwnRequest(r, true);
}

// Both values come from shared state: the card number as the card exchange left it in the reply
// set, and EstimateTotal, which EstimateCost computes just before. Calling this alone would send
// the figures of an earlier estimate.
bool TfrmMZSF_ShowDetailBRXX00::WriteEstimateRequest() {
  YBRequestFile r(QStringLiteral("[zyfycs]"));
  r.add(QStringLiteral("cardno"), YB().YBReplyCardNo).add(QStringLiteral("bcbxf0"), EstimateTotal.toString(2));
  return SaveOwnRequest(r, true);
}

// The estimate to take back is named by YBZYH0 of the current row, while the card number must
// already have been put in the reply set by TakeCardOf.
bool TfrmMZSF_ShowDetailBRXX00::WriteEstimateReversalRequest() {
  YBRequestFile r(QStringLiteral("[zyfycscx]"));
  r.add(QStringLiteral("cardno"), YB().YBReplyCardNo)
      .add(QStringLiteral("cxlsh0"), ListValue(DBGrid1, QStringLiteral("YBZYH0")).toString().trimmed());
  return SaveOwnRequest(r, true);
}

void TfrmMZSF_ShowDetailBRXX00::DownloadCharges() {
  if (charges::ListRowCount(DBGrid1) == 0) return;
  QString answer;
  if (!ShowInputBox(QStringLiteral("请输入查询的起始和终止日期,以逗号隔开!"), &answer) || answer.trimmed().isEmpty())
    return;
  // The answer is split at the first ASCII comma: "20240101, 20240131" gives the start "20240101"
  // and the end " 20240131", as only the start is trimmed again. Without such a comma the start
  // stays empty and the whole answer becomes the end.
  const QString text = answer.trimmed();
  const int comma = text.indexOf(',');
  DownloadStart = comma < 0 ? QString() : text.left(comma).trimmed();
  DownloadEnd = comma < 0 ? text : text.mid(comma + 1);
  // The reply set is shared by the exchanges, so it is reset before the request; the name and
  // total shown below then come from this reply and not from the patient handled before.
  insurance::ClearYBReplyFields();
  if (!WriteDownloadRequest() || !Waited("tmr_zymxxz")) return;
  const QString message = QStringLiteral("住院收费下载结果:病人") + YB().YBReplyName.trimmed() +
                          QStringLiteral(",本次查询日期(") + DownloadStart + QStringLiteral("-") + DownloadEnd +
                          QStringLiteral(")内总费用为：") + YB().YBReplyBcbxf.toString(2) + QStringLiteral("元");
  ShowMessageDialog(QStringLiteral("住院收费下载成功"), message, message);
}

// Runs two exchanges in a row: the first reads the card, the second sends the stay's total under
// the card number the first left in the reply set. A failure at any step ends the method, and
// nothing is written to the stay.
void TfrmMZSF_ShowDetailBRXX00::EstimateCost() {
  if (charges::ListRowCount(DBGrid1) == 0) return;
  if (RefusedAsSelfPay(DBGrid1)) return;
  // Read once before the first wait, so the card request and the charge total are certain to
  // concern the same stay.
  const qint64 stay = ListValue(DBGrid1, QStringLiteral("ZYID00")).toLongLong();
  insurance::ClearYBReplyFields();
  if (!TakeCardOf(DBGrid1)) return;
  YB().YBReplyId = ListValue(DBGrid1, QStringLiteral("YBID00")).toString().trimmed();
  if (!insurance::WriteYBRequestFile(QStringLiteral("住院费用测算_刷卡"), QString::number(stay), QString(), QString())) {
    ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("医保接口文件生成不成功,操作失败!"), BoxInfo);
    return;
  }
  if (!Waited("tmr_zycssk")) return;
  // The second request sends the card number straight from the reply set, so padding left by the
  // card reply has to go first.
  YB().YBReplyZylsh = YB().YBReplyZylsh.trimmed();
  YB().YBReplyCardNo = YB().YBReplyCardNo.trimmed();
  // Kept in a local before the second exchange, which reuses the reply set; the final message
  // names the patient the card reply identified.
  const QString name = YB().YBReplyName.trimmed();
  try {
    EstimateTotal = StayChargeTotal(HisDb(), stay);
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("读取病人费用出错."), e.text());
    return;
  }
  if (!WriteEstimateRequest() || !Waited("tmr_zyfycs")) return;
  const QString message = QStringLiteral("住院收费测算结果:病人") + name + QStringLiteral(",总费用为：") +
                          YB().YBReplyBcbxf.toString(2) + QStringLiteral("元") + Amounts();
  ShowMessageDialog(QStringLiteral("住院收费测算成功"), message, message);
}

// Needs one exchange only: the card comes from the row or the patient record, with no card request
// first. The name, total and split in the message are therefore all those of the reversal reply.
void TfrmMZSF_ShowDetailBRXX00::ReverseEstimate() {
  if (charges::ListRowCount(DBGrid1) == 0) return;
  if (RefusedAsSelfPay(DBGrid1)) return;
  insurance::ClearYBReplyFields();
  if (!TakeCardOf(DBGrid1)) return;
  if (!WriteEstimateReversalRequest() || !Waited("tmr_zyfycx")) return;
  const QString message = QStringLiteral("住院费用测算冲销结果:病人") + YB().YBReplyName.trimmed() +
                          QStringLiteral(",总费用为：") + YB().YBReplyBcbxf.toString(2) + QStringLiteral("元") + Amounts();
  ShowMessageDialog(QStringLiteral("住院费用测算冲销成功"), message, message);
}

// The section chooses the direction: "zydbzdj" registers, any other value takes the reversal
// branch. The stay is read afresh from the database, so the question and the requests don't depend
// on what the grid shows.
void TfrmMZSF_ShowDetailBRXX00::ExchangeSingleDisease(const QString& section, qint64 stay) {
  SingleDiseaseStay s;
  try {
    s = ReadSingleDiseaseStay(HisDb(), stay);
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("读取病人信息出错."), e.text());
    return;
  }
  // Builds the section header and the two fields common to the registration, its take-back and the
  // reversal, so the three identify the stay alike. The section "zydbzdj" becomes "[zydbzdj]".
  const auto request = [&](const QString& sec) {
    YBRequestFile r(QStringLiteral("[") + sec + QStringLiteral("]"));
    r.add(QStringLiteral("ZYLSH0"), s.insurerSerial).add(QStringLiteral("cardno"), s.cardNo);
    return r;
  };
  const QString registered = QStringLiteral("该病人(") + s.name + QStringLiteral(")院内单病种已登记[") + s.code +
                             QStringLiteral("_") + s.diseaseName + QStringLiteral("]");
  // A code of "0" means no registration, just as an empty one does. The result only changes the
  // wording of the question; neither direction is blocked by it.
  const bool hasCode = !s.code.isEmpty() && s.code != QLatin1String("0");
  if (section == QLatin1String("zydbzdj")) {
    const QString question =
        hasCode ? registered + QStringLiteral("是否继续进行单病种登记？")
                : QStringLiteral("该病人(") + s.name + QStringLiteral(")院内单病种未登记，是否进行单病种登记？");
    if (AskYesNo(question, QStringLiteral("单病种登记"))) {
      TfrmZYSF_InputBox box(this);
      box.SetDBZPage(QStringLiteral("0"));
      box.SetDBZBM0(s.code);
      box.PrepareDBZPage(stay);
      // A cancelled choice sends nothing: the registration the stay holds stays.
      if (box.exec() == QDialog::Accepted) {
        const QString code = box.ChosenDBZBM0.trimmed(), name = box.ChosenDBZMC0.trimmed();
        // The serial is looked up before anything is sent, so a database error here returns while
        // the insurer still knows nothing of the new choice.
        QString serial;
        try {
          serial = DiseaseSerial(HisDb(), code);
        } catch (const DbError& e) {
          ShowDbError(QStringLiteral("错误"), QStringLiteral("读取单病种出错."), e.text());
          return;
        }
        YBRequestFile r = request(section);
        r.add(QStringLiteral("DBZLSH"), serial).add(QStringLiteral("DBZBM0"), code).add(QStringLiteral("DBZMC0"), name);
        insurance::ClearYBReplyFields();
        if (!SaveOwnRequest(r, false)) return;
        if (!Waited("Timer_DBZDJ")) {
          ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("住院病人单病种登记失败！"), BoxInfo);
          return;
        }
        try {
          StampSingleDisease(HisDb(), stay, code, name);
        } catch (const DbError& e) {
          // Taken back at the insurer, so both sides agree again.
          YBRequestFile back = request(QStringLiteral("zydbzcx"));
          back.add(QStringLiteral("TCYY00"), QStringLiteral("出现并发症"));
          // The && skips the wait when the take-back request could not be saved, and undone is
          // true only if the insurer answered Ok. The message below relies on that to tell a
          // confirmed take-back from an open one.
          const bool undone = SaveOwnRequest(back, false) && Waited("Timer_DBZQX");
          ShowMessageDialog(QStringLiteral("住院病人单病种登记失败！"),
                            undone ? QStringLiteral("保存单病种登记时发生错误,已在医保冲销该登记。")
                                   : QStringLiteral("保存单病种登记时发生错误,医保冲销该登记未确认,请与医保核对!"),
                            e.text());
          return;
        }
        ShowCaptionedBox(QString(), QStringLiteral("住院病人单病种登记成功！"), BoxPlain);
      }
    }
  } else {
    const QString question =
        hasCode ? registered + QStringLiteral("是否进行单病种冲销？")
                : QStringLiteral("该病人(") + s.name + QStringLiteral(")院内单病种未登记，是否进行单病种冲销？");
    if (AskYesNo(question, QStringLiteral("单病种冲销"))) {
      YBRequestFile r = request(section);
      r.add(QStringLiteral("TCYY00"), QStringLiteral("出现并发症"));
      insurance::ClearYBReplyFields();
      if (!SaveOwnRequest(r, false)) return;
      if (!Waited("Timer_DBZQX")) {
        ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("住院病人单病种冲销失败！"), BoxInfo);
        return;
      }
      try {
        // Two empty strings remove the code and name from the stay. If this write fails the
        // insurer is not asked to register again; the cashier is told to repeat the reversal.
        StampSingleDisease(HisDb(), stay, QString(), QString());
      } catch (const DbError& e) {
        ShowMessageDialog(QStringLiteral("住院病人单病种冲销失败！"),
                          QStringLiteral("医保已冲销该登记,保存时发生错误,请重新冲销!"), e.text());
        return;
      }
      ShowCaptionedBox(QString(), QStringLiteral("住院病人单病种冲销成功！"), BoxPlain);
    }
  }
  // Reached after a success and also after a declined question or a cancelled choice; the failure
  // paths return earlier and leave the list as it was.
  RequeryStay(stay);
}

// Kind "1" registers and any other value cancels. Registration takes two exchanges, card first and
// then the admission, while cancelling takes one.
void TfrmMZSF_ShowDetailBRXX00::ExchangeWorkInjury(const QString& kind) {
  if (charges::ListRowCount(DBGrid1) == 0) return;
  const qint64 stay = ListValue(DBGrid1, QStringLiteral("ZYID00")).toLongLong();
  const QString number = ListValue(DBGrid1, QStringLiteral("GSDJH0")).toString().trimmed();
  const QString stayText = QString::number(stay);
  if (kind == QLatin1String("1")) {
    if (!number.isEmpty() &&
        !AskYesNo(QStringLiteral("该病人已经工伤入院登记是否继续进行工伤登记？"), QStringLiteral("工伤登记")))
      return;
    QString typed;
    if (!ShowInputBox(QStringLiteral("请输入工伤登记号:"), &typed) || typed.trimmed().isEmpty()) return;
    insurance::ClearYBReplyFields();
    YB().WorkInjuryRegNo = typed.trimmed();
    if (!insurance::WriteYBRequestFile(QStringLiteral("工伤住院登记_刷卡"), QString(), QString(), QString()) ||
        !Waited("Timer_gsrydjsk")) {
      ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("工伤住院登记_刷卡接口文件生成不成功,操作失败!"), BoxInfo);
      return;
    }
    const QString admittedAt = ListValue(DBGrid1, QStringLiteral("RYSJ00")).toString();
    YB().YBReplyRyrq = ListValue(DBGrid1, QStringLiteral("RYRQ00")).toString().trimmed();
    // Joins characters 0-1 and 3-4, dropping the separator and the seconds: "08:35:20" becomes
    // "0835".
    YB().YBReplyRysj = admittedAt.mid(0, 2) + admittedAt.mid(3, 2);
    YB().YBReplyRyksmc = ListValue(DBGrid1, QStringLiteral("DQKSMC")).toString().trimmed();
    YB().YBReplyRylb = QStringLiteral("普通");
    // Set a second time because the card exchange ran in between on the same shared set; the
    // registration then carries the typed number whatever that reply left there.
    YB().WorkInjuryRegNo = typed.trimmed();
    if (!insurance::WriteYBRequestFile(QStringLiteral("工伤住院登记"), stayText, QString(), QString()) ||
        !Waited("Timer_gsrydj")) {
      ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("工伤住院登记接口文件生成不成功,操作失败!"), BoxInfo);
      return;
    }
    try {
      StampWorkInjury(HisDb(), stay, typed.trimmed());
    } catch (const DbError& e) {
      const bool undone =
          insurance::WriteYBRequestFile(QStringLiteral("工伤住院登记_取消"), stayText, QString(), QString()) &&
          Waited("Timer_gsrydjcx");
      ShowMessageDialog(QStringLiteral("工伤登记失败!"),
                        undone ? QStringLiteral("保存工伤登记号时发生错误,已在医保取消该登记。")
                               : QStringLiteral("保存工伤登记号时发生错误,医保取消该登记未确认,请与医保核对!"),
                        e.text());
      return;
    }
    RequeryStay(stay);
    ShowCaptionedBox(QString(), QStringLiteral("工伤登记成功！"), BoxPlain);
    return;
  }
  if (number.isEmpty() &&
      !AskYesNo(QStringLiteral("该病人未进行工伤入院登记是否继续进行工伤登记取消？"), QStringLiteral("工伤登记取消")))
    return;
  insurance::ClearYBReplyFields();
  // This is the number the row shows, and it may be empty when the cashier chose to go on with a
  // stay that has none.
  YB().WorkInjuryRegNo = number;
  if (!insurance::WriteYBRequestFile(QStringLiteral("工伤住院登记_取消"), stayText, QString(), QString()) ||
      !Waited("Timer_gsrydjcx")) {
    ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("工伤住院登记_取消接口文件生成不成功,操作失败!"), BoxInfo);
    return;
  }
  try {
    // An empty number clears the registration locally, and only after the insurer confirmed. On
    // failure the registration is not renewed there; repeating the cancellation is the way back
    // into step.
    StampWorkInjury(HisDb(), stay, QString());
  } catch (const DbError& e) {
    ShowMessageDialog(QStringLiteral("工伤登记取消失败!"), QStringLiteral("医保已取消该登记,保存时发生错误,请重新取消!"),
                      e.text());
    return;
  }
  RequeryStay(stay);
  ShowCaptionedBox(QString(), QStringLiteral("工伤登记取消成功！"), BoxPlain);
}

}  // namespace his::settlement
