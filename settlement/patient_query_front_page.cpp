// The front page exchange of the patient information window: "传送病案首页"
// for the current row or every selected row, "一键发送病案首页" for every
// listed insured stay whose page is unsent, and "病案首页冲销". The page is
// written and kept by the insurance routines (insurance/front_page.h); this
// file decides which stays, which transport and what the cashier is told.
#include <QItemSelectionModel>
#include <QPushButton>

#include "charges/list_grid.h"
#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"
#include "insurance/devices/payer_libraries.h"
#include "insurance/front_page.h"
#include "insurance/yb_exchange.h"
#include "settlement/patient_query_form.h"

namespace his::settlement {

using charges::ListValue;
using charges::ListValueAt;
namespace ins = insurance;

namespace {

// Trimmed, so a value stored with padding still equals the bare letter the callers compare it
// with. The comparisons are case-sensitive: "y" does not count as "Y".
QString Param(const char* name, const char* def) {
  return StoreParam(QString::fromLatin1(name), QString::fromLatin1(def)).trimmed();
}

// Chooses the transport: "M" and "R" both go through the payer library, and anything else means a
// written request followed by a wait for the reply.
bool ByLibrary() {
  const QString mode = Param("ZY_SFQYBASYCSJK", "N");
  return mode == QLatin1String("M") || mode == QLatin1String("R");
}

// The three output strings are dropped; only the return code goes back, and the callers that look
// at it take 1 as success.
int SendByLibrary(const QString& operation, const ins::FrontPageStay& s) {
  QString b1, b2, b3;
  return ins::SendHisYBJKInfo(operation, ins::FrontPageLibraryParam(s), &b1, &b2, &b3);
}

// Every result but Ok becomes false, so callers cannot tell one kind of failure from another here.
// The error text is picked up later by SaveBASYRecord.
bool Waited(const char* timer) {
  return ins::WaitForYBReply(QString::fromLatin1(timer)) == ins::YBWaitResult::Ok;
}

}  // namespace

QList<qint64> TfrmMZSF_ShowDetailBRXX00::FrontPageRows() const {
  QList<qint64> out;
  const QModelIndexList selected = DBGrid1->selectionModel()->selectedRows();
  // The extended page takes the current row however many are selected. With fewer than two
  // selected rows the current row is used too, so a single selected row counts only if it is also
  // the current one.
  if (Param("ZY_SFXMYBJK", "N") == QLatin1String("Y") || selected.size() < 2) {
    out << ListValue(DBGrid1, QStringLiteral("ZYID00")).toLongLong();
    return out;
  }
  for (const QModelIndex& i : selected) out << ListValueAt(DBGrid1, i.row(), QStringLiteral("ZYID00")).toLongLong();
  return out;
}

// The result says whether the loop may go on, not whether the page was sent: a failed reply or a
// failed save still gives true. False comes from an unknown stay, a failed operation check, a
// declined missing summary or a request that could not be written.
bool TfrmMZSF_ShowDetailBRXX00::SendFrontPageOf(qint64 stay, bool extended, bool several) {
  Database& db = HisDb();
  ins::FrontPageStay s = ins::ReadFrontPageStay(db, stay);
  if (!s.found) return false;
  // BASYValues is a member shared by all sends; without this the previous patient's summary would
  // go out with this stay.
  BASYValues.summary.clear();
  if (!ins::CheckBASYOperations(db, stay, Param("ZY_BASSMZXXSFSFCLR", "Y") == QLatin1String("N"))) return false;
  // The extended page is tested before the transport, so it goes by written request even when
  // ByLibrary() would be true.
  if (extended) {
    BASYValues.summary = s.dischargeSummary;
    if (BASYValues.summary.trimmed().isEmpty()) {
      QString typed;
      if (ShowInputBox(QStringLiteral("该病人之前未输入出院小结，请在此输入出院小结!"), &typed)) {
        BASYValues.summary = typed;
        // Stored before the request is written, whatever then comes of the exchange.
        ins::StoreDischargeSummary(db, stay, typed);
      } else if (!AskYesNo(QStringLiteral("未输入出院小结！,是否继续？"), QStringLiteral("确认"))) {
        return false;
      }
    }
  } else if (ByLibrary()) {
    if (SendByLibrary(QStringLiteral("zybasy"), s) == 1)
      ShowCaptionedBox(QStringLiteral("提示框"), QStringLiteral("病案传送成功!"), BoxInfo);
    else if (several)
      ShowCaptionedBox(QStringLiteral("提示框"), QStringLiteral("病案传送失败!"), BoxError);
    // True after a failure as well, so one refused page does not stop the remaining selected
    // stays.
    return true;
  }
  const bool workInjury = !s.workInjuryNo.isEmpty();
  // A work injury number outranks the admission kind. A 生育 stay with such a number goes as
  // gszybasy; without one it goes as syzybasy, or as zybasy when ZY_GSSYJKQY is "N".
  QString section = QStringLiteral("zybasy");
  if (workInjury) section = QStringLiteral("gszybasy");
  else if ((s.admissionKind == QStringLiteral("生育") || s.admissionKind == QStringLiteral("生育实时刷卡住院")) &&
           Param("ZY_GSSYJKQY", "Y") != QLatin1String("N"))
    section = QStringLiteral("syzybasy");
  if (!WriteBASYRequest(section, s.feeCategory, stay)) {
    ShowCaptionedBox(QStringLiteral("提示框"),
                     workInjury ? QStringLiteral("社保工伤病案传送接口文件生成失败!")
                                : QStringLiteral("医保病案传送接口文件生成失败!"),
                     BoxInfo);
    return false;
  }
  // There are only two timers here: the maternity section syzybasy waits on the same one as
  // zybasy.
  if (!Waited(workInjury ? "Timer_gszybasy" : "Timer_zybasy")) {
    SaveBASYRecord(stay, false, true);
    return true;
  }
  // The insurer has accepted the page by now, so a failed save cannot simply be reported; the page
  // has to be withdrawn there.
  if (!SaveBASYRecord(stay, true, true)) {
    TakeBackFrontPage(stay, workInjury);
    return true;
  }
  ShowCaptionedBox(QStringLiteral("提示框"), QStringLiteral("病案传送成功!"), BoxInfo);
  btnSendBASY->setEnabled(false);
  return true;
}

void TfrmMZSF_ShowDetailBRXX00::TakeBackFrontPage(qint64 stay, bool workInjury) {
  // The insurer holds a page this system could not record as sent: it is
  // taken back there, so that both sides agree it is unsent.
  const char* section = workInjury ? "gszybasycx" : "zybasycx";
  // Cleared so that nothing left from the accepted send can be read as the answer to the reversal.
  ins::ClearYBReplyFields();
  // The wait starts only if the request was written; otherwise the page counts as not taken back.
  const bool undone = WriteBASYReversalRequest(QString::fromLatin1(section), stay) &&
                      Waited(workInjury ? "Timer_gszybasycx" : "Timer_zybasycx");
  ins::ShowFrontPageTakenBack(undone);
}

void TfrmMZSF_ShowDetailBRXX00::SendFrontPages() {
  if (charges::ListRowCount(DBGrid1) == 0) return;
  const bool extended = Param("ZY_SFXMYBJK", "N") == QLatin1String("Y");
  const QList<qint64> stays = FrontPageRows();
  try {
    // A false ends the whole action and also skips the list refresh below.
    for (qint64 stay : stays)
      if (!SendFrontPageOf(stay, extended, stays.size() > 1)) return;
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("系统操作失败!"), e.text());
    return;
  }
  ConditionRequery = QStringLiteral("0");
  // Reads the list again so the rows show their new state. If the condition no longer finds any
  // stay, QueryPatients closes this window.
  QueryPatients(LastCondition);
}

bool TfrmMZSF_ShowDetailBRXX00::WriteBASYRequest(const QString& section, const QString& feeCategory, qint64 stay) {
  Database& db = HisDb();
  const ins::FrontPageStay s = ins::ReadFrontPageStay(db, stay);
  if (!s.found) return false;
  ins::FrontPageRequest r;
  r.section = section;
  r.extended = Param("ZY_SFXMYBJK", "N") == QLatin1String("Y");
  r.certificateNumbers = Param("SF_MZSFYSZJHM", "N") == QLatin1String("Y");
  r.dischargeDate = BASYDischargeDate;
  r.cardNo = s.cardNo;
  r.insuredId = s.insuredId;
  // The box can appear only for fee category "1". SendAllBASY passes "3" for each stay, so a batch
  // is never held up by it.
  if (Param("ZY_ZFBRFSBASY", "N") == QLatin1String("Y") && feeCategory.trimmed() == QLatin1String("1")) {
    // A self-paying rural patient's medical card stands for both; the
    // answer is taken whichever button closed the box.
    QString typed = s.insuredId;
    // A cancelled box gives back its default, as a typed one gives its text.
    if (!ShowInputBoxDefault(QStringLiteral("请输入该合作医疗病人的医疗证号:"), s.insuredId, &typed)) typed = s.insuredId;
    r.cardNo = r.insuredId = typed;
  }
  // The summary travels in BASYValues, so the caller must have set or cleared it for this stay
  // beforehand.
  return ins::WriteBASYRequest(db, s, &BASYValues, r);
}

bool TfrmMZSF_ShowDetailBRXX00::SaveBASYRecord(qint64 stay, bool sent, bool showErrors) {
  Database& db = HisDb();
  // The error text comes from the shared exchange state, so this must run before the reply fields
  // are cleared or another exchange starts.
  return ins::SaveBASYRecord(db, ins::ReadFrontPageStay(db, stay), sent, ins::YB().YBReplyError, showErrors);
}

void TfrmMZSF_ShowDetailBRXX00::SendAllBASY() {
  Database& db = HisDb();
  const bool library = ByLibrary();
  const int rows = charges::ListRowCount(DBGrid1);
  QList<std::pair<qint64, QString>> stays;
  // Stay ids are gathered before the first exchange, so sending no longer depends on grid rows. A
  // row with FBBH00 "3" and BAFSBZ "0" is taken; "3" with "1", or with an empty flag, is passed
  // over.
  for (int row = 0; row < rows; ++row)
    if (ListValueAt(DBGrid1, row, QStringLiteral("FBBH00")).toString().trimmed() == QLatin1String("3") &&
        ListValueAt(DBGrid1, row, QStringLiteral("BAFSBZ")).toString().trimmed() == QLatin1String("0"))
      stays.push_back({ListValueAt(DBGrid1, row, QStringLiteral("ZYID00")).toLongLong(),
                       ListValueAt(DBGrid1, row, QStringLiteral("FBBH00")).toString().trimmed()});
  for (const auto& [stay, fee] : stays) {
    if (library) {
      SendByLibrary(QStringLiteral("zybasy"), ins::ReadFrontPageStay(db, stay));
      continue;
    }
    BASYValues.summary.clear();
    ins::ClearYBReplyFields();
    // Unlike the send of selected rows, a stay whose request cannot be written is skipped without
    // a message and the batch goes on.
    if (!WriteBASYRequest(QStringLiteral("zybasy"), fee, stay)) continue;
    const bool sent = Waited("Timer_zybasy");
    // Only an accepted page needs taking back; if the insurer refused it, a failed save leaves
    // nothing to undo there.
    if (!SaveBASYRecord(stay, sent, false) && sent) TakeBackFrontPage(stay, false);
  }
}

void TfrmMZSF_ShowDetailBRXX00::SendAllFrontPages() {
  if (!AskYesNo(QStringLiteral("确定对所显示的全部医保病人传送病案首页吗?"), QStringLiteral("确认"))) return;
  btnSendAllBASY->setEnabled(false);
  try {
    SendAllBASY();
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("系统操作失败!"), e.text());
  }
  // Reached after a database error too, so the button does not stay disabled. Such an error ends
  // the batch, but the list is still refreshed.
  btnSendAllBASY->setEnabled(true);
  ConditionRequery = QStringLiteral("0");
  QueryPatients(LastCondition);
}

bool TfrmMZSF_ShowDetailBRXX00::WriteBASYReversalRequest(const QString& section, qint64 stay) {
  const ins::FrontPageStay s = ins::ReadFrontPageStay(HisDb(), stay);
  return s.found && ins::WriteBASYReversalRequest(s, section);
}

void TfrmMZSF_ShowDetailBRXX00::ReverseFrontPage() {
  if (charges::ListRowCount(DBGrid1) == 0) return;
  // Works on the current row alone, even when several rows are selected.
  const qint64 stay = ListValue(DBGrid1, QStringLiteral("ZYID00")).toLongLong();
  try {
    if (ByLibrary()) {
      if (SendByLibrary(QStringLiteral("zybasycx"), ins::ReadFrontPageStay(HisDb(), stay)) == 1)
        ShowCaptionedBox(QStringLiteral("提示框"), QStringLiteral("病案首页冲销成功!"), BoxInfo);
      else
        ShowCaptionedBox(QStringLiteral("提示框"), QStringLiteral("病案首页冲销失败!"), BoxError);
    } else {
      ins::ClearYBReplyFields();
      if (!WriteBASYReversalRequest(QStringLiteral("zybasycx"), stay)) {
        ShowCaptionedBox(QStringLiteral("提示框"), QStringLiteral("医保病案传送撤消接口文件生成失败!"), BoxInfo);
        return;
      }
      if (Waited("Timer_zybasycx")) {
        ShowCaptionedBox(QStringLiteral("提示框"), QStringLiteral("病案传送撤消成功!"), BoxInfo);
        // Caught separately, because the outer handler's general message would hide that the
        // insurer's side is already done.
        try {
          ins::MarkFrontPageWithdrawn(HisDb(), stay);
        } catch (const DbError& e) {
          // The insurer no longer holds the page: the cashier must know the
          // list still shows it sent.
          ShowMessageDialog(QStringLiteral("病案首页冲销失败!"),
                            QStringLiteral("医保已撤消该病案首页,保存撤消标志时发生错误,请重新冲销!"), e.text());
        }
      } else {
        ShowCaptionedBox(QStringLiteral("提示框"), QStringLiteral("病案首页冲销失败!"), BoxError);
      }
    }
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("系统操作失败!"), e.text());
  }
  // Runs after a failed reversal or a database error as well; only an unwritten request leaves
  // before it.
  QueryPatients(LastCondition);
}

}  // namespace his::settlement
