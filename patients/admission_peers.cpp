/*
 * Runs the deposit posting and the insurance exchange that an admission depends on. One registrar
 * class serves two modes, chosen when it is built: the session's settings, shared reply set and
 * wait window, or settings and a reply set of its own with a polling loop. An exchange fills the
 * reply set, writes a request file, waits, and reads the answer out of that same set, so two
 * exchanges must not overlap on one set. Serials of accepted registrations are kept per stay, so
 * that a cancellation can name them after the admission was rolled back.
 */
#include "patients/admission_peers.h"

#include <QElapsedTimer>
#include <QHash>
#include <QScopeGuard>
#include <QThread>

#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "deposits/deposit_desk_service.h"
#include "insurance/yb_exchange.h"
#include "insurance/yb_rules_service.h"
#include "insurance/yb_sequences.h"
#include "insurance/yb_session.h"
#include "insurance/yb_wait_service.h"

namespace his::patients {

namespace {

using insurance::YBExchangeAsker;
using insurance::YBExchangeService;
using insurance::YBExchangeSettings;
using insurance::YBExchangeValues;
using insurance::YBWaitResult;

// The first deposit goes onto the stay's inpatient deposit account (JFLBID 2),
// the account the registration made.
StepResult PostFirstDeposit(Database& db, const DepositPosting& p, const QString& category) {
  deposits::DepositPosting d;
  d.patientId = p.patientId;
  d.operatorId = p.cashier.id;
  d.operatorName = p.cashier.name;
  d.category = category;
  d.method = p.payMethod;
  d.amount = p.amount;
  d.number = p.chequeNo;
  d.bank = p.bank;
  d.unit = p.payerUnit;
  d.serial = p.receiptSerial;
  d.operation = "0";
  const deposits::PostingResult r = deposits::PostDepositInOpenWork(db, d);
  StepResult out;
  // A refused posting returns here with its texts and no paper id; the rollback is left to the
  // caller, who owns the transaction.
  if (!r.ok) {
    out.userMessage = r.message.isEmpty() ? QStringLiteral("预交金收款失败!") : r.message;
    out.systemMessage = r.detail;
    return out;
  }
  out.id = r.paperId;
  return out;
}

// One exchange operation and its wait.
struct Exchange {
  QString operation, timer;
};
// RegistrationOf and CancellationOf test the work-injury number the same way, blank counting as
// none, so a stay is cancelled through the same kind of operation that registered it.
Exchange RegistrationOf(const InsuredStay& s) {
  return s.workInjuryNo.trimmed().isEmpty() ? Exchange{"住院登记_住院登记", "Timer_RYDJ"}
                                            : Exchange{"工伤住院登记", "Timer_gsrydj"};
}
Exchange CancellationOf(const InsuredStay& s) {
  return s.workInjuryNo.trimmed().isEmpty() ? Exchange{"住院登记_取消住院登记", "Timer_RYQX"}
                                            : Exchange{"工伤住院登记_取消", "Timer_gsrydjcx"};
}

// How one wait ended.
struct WaitEnd {
  // Abandoned is the starting value, so a Wait that returns early without setting anything reports
  // a wait given up.
  enum Kind { Answered, Failed, Abandoned } kind = Abandoned;
  QString caption, message, detail;  // a failure nobody has shown yet
};

// The notice handlers capture this, so the object must stay where it was built; MakeAdmissionPeers
// holds it by shared pointer. db_ is a reference and has to outlive it.
class ExchangeRegistrar : public InsuranceRegistrar {
 public:
  // Session mode: the session's settings, reply set, questions and wait window.
  ExchangeRegistrar(Database& db, QString plainRuralCategory)
      : db_(db), session_(true), asker_(insurance::SessionYBAsker()), plainRuralCategory_(std::move(plainRuralCategory)) {
    // The registration's request is written while the admission's work is
    // open: a notice becomes the failure's text, which the desk shows once
    // the work is rolled back.
    asker_.notice = [this](const QString&, const QString& text) { notices_ << text; };
  }
  // Own mode: the given settings, a reply set of its own, a polling wait.
  ExchangeRegistrar(Database& db, const YBExchangeSettings& settings, ExchangeWaitHook keepWaiting,
                    QString plainRuralCategory)
      : db_(db),
        session_(false),
        settings_(settings),
        keepWaiting_(std::move(keepWaiting)),
        plainRuralCategory_(std::move(plainRuralCategory)) {
    // This mode puts no question on a screen: the handlers answer at once, and emptied results
    // keep a caller from using stale text.
    asker_.askYesNo = [](const QString&, const QString&) { return false; };
    asker_.input = [](const QString&, const QString&, QString* text) {
      text->clear();
      return false;
    };
    asker_.choice = [](const QString&, const QString&, const QString&, QString* result) {
      result->clear();
      return false;
    };
    asker_.notice = [this](const QString&, const QString& text) { notices_ << text; };
  }

  // Fills the reply set from the stay, writes the request, waits, then judges the serial that came
  // back. Each way out sets a status, and the serial is remembered for CancelStay only when the
  // registration is accepted.
  InsuranceReply RegisterStay(const InsuredStay& stay) override {
    const YBExchangeSettings settings = Settings();
    YBExchangeValues& v = Values();
    YBExchangeService service(db_, settings, v, Asker());
    // Notices pile up in one list, so it is emptied first; otherwise a failure would show an
    // earlier exchange's text.
    notices_.clear();
    v.YBReplyId = stay.insuredNo;
    v.YBReplyCardNo = stay.cardNo;
    v.YBReplyRyrq = stay.admissionDate;
    // Hours and minutes without a separator, as the discharge times go out.
    v.YBReplyRysj = QString(stay.admissionTime).remove(':').left(4);
    v.YBReplyRyksmc = stay.deptName;
    v.WorkInjuryRegNo = stay.workInjuryNo.trimmed();
    const bool deptInfo = insurance::IsYBSchemeInList(settings, stay.centreName);
    v.YBSendDeptInfo = deptInfo;
    if (settings.paramYBSFFSGHKSBM == "Y" || deptInfo) {
      v.YBDeptCode = insurance::GetYBDeptCode(db_, 0, stay.stayId);
      v.YBDoctorIdNo = insurance::GetYBDeptCode(db_, 1, stay.stayId);
    }
    // The first match wins: a listed centre gets the category as the stay has it, then a rural
    // setting of Y with equal insured and card numbers gives 普通, and the rest are translated into
    // a code.
    if (deptInfo)
      v.YBReplyRylb = stay.category;
    else if (plainRuralCategory_ == "Y" && stay.insuredNo == stay.cardNo)
      v.YBReplyRylb = QStringLiteral("普通");
    else
      v.YBReplyRylb = insurance::GetYBAdmissionCategoryCode(db_, settings, v, stay.category);

    InsuranceReply reply;
    const Exchange ex = RegistrationOf(stay);
    if (!service.WriteYBRequestFile(ex.operation, QString::number(stay.stayId), stay.ruralFlag, QString())) {
      reply.status = InsuranceReply::Status::NotWritten;
      reply.message = notices_.join('\n');
      return reply;
    }
    const WaitEnd end = Wait(service, ex.timer);
    if (end.kind != WaitEnd::Answered) {
      // Failed, which covers a refusal, an unreadable reply and a wait that ran out, becomes
      // Refused; a wait given up becomes Cancelled.
      reply.status = end.kind == WaitEnd::Failed ? InsuranceReply::Status::Refused : InsuranceReply::Status::Cancelled;
      reply.caption = end.caption;
      reply.message = end.message;
      reply.detail = end.detail;
      return reply;
    }
    reply.serial = v.YBReplyZylsh.trimmed();
    reply.stayCount = v.YBReplyBckbcs.trimmed();
    reply.balance = v.YBReplyAccountBalance.trimmed().isEmpty() ? QStringLiteral("0") : v.YBReplyAccountBalance.trimmed();
    reply.insurerCategoryCode = v.YBReplyDblb.trimmed();
    reply.insurerCategoryName = v.YBReplyDblbmc.trimmed();
    // A registration without a usable serial cannot be reversed from here:
    // the message tells the cashier to reverse it at the insurer's end.
    // A reply that carries no serial at all is refused whatever the hospital's
    // serial setting: the stay would be kept under "0", which names nothing.
    insurance::YBExchangeSettings judged = settings;
    if (!v.YBReplyZylshGiven) judged.paramYBZYHWLXZ = QStringLiteral("N");
    if (const QString bad = insurance::GetYBZYHErrorText(judged, reply.serial, "Y"); !bad.isEmpty()) {
      reply.status = InsuranceReply::Status::Refused;
      reply.caption = QStringLiteral("医保住院号错误提示");
      reply.message = bad;
      return reply;
    }
    reply.status = InsuranceReply::Status::Registered;
    serials_[stay.stayId] = reply.serial;
    return reply;
  }

  // Runs one operation under another section prefix. Settings() returns a copy, so in own mode the
  // change ends with the call; in session mode the shared prefix is swapped as well and put back.
  StayExchangeEnd SendStayExchange(const StayExchange& x) {
    YBExchangeSettings settings = Settings();
    settings.interfaceKind = x.interfaceKind.toLower();
    // The session's wait window reads the session's prefix: it is this
    // operation's while it runs, and the workstation's again afterwards.
    const QString sessionKind = Session().YBInterfaceKind, sessionKindUpper = Session().YBInterfaceKindUpper;
    if (session_) {
      Session().YBInterfaceKind = settings.interfaceKind;
      Session().YBInterfaceKindUpper = settings.interfaceKind.toUpper();
    }
    const auto restore = qScopeGuard([&] {
      if (!session_) return;
      Session().YBInterfaceKind = sessionKind;
      Session().YBInterfaceKindUpper = sessionKindUpper;
    });
    YBExchangeValues& v = Values();
    YBExchangeService service(db_, settings, v, Asker());
    notices_.clear();
    if (x.fill) x.fill(v);
    StayExchangeEnd end;
    if (!service.WriteYBRequestFile(x.operation, QString::number(x.stayId), x.ruralFlag, x.kind)) {
      end.kind = StayExchangeEnd::NotWritten;
      end.message = notices_.join('\n');
      return end;
    }
    const WaitEnd w = Wait(service, x.timer, x.kind);
    end.kind = w.kind == WaitEnd::Answered ? StayExchangeEnd::Confirmed
               : w.kind == WaitEnd::Failed ? StayExchangeEnd::Failed
                                           : StayExchangeEnd::Abandoned;
    end.message = w.message;
    if (end.kind == StayExchangeEnd::Confirmed && x.take) x.take(v);
    return end;
  }

  bool CancelStay(const InsuredStay& stay, QString* message) override {
    // The admission is rolled back by now: what the request reads must not
    // leave a transaction open behind it.
    const bool wasOpen = db_.inTransaction();
    // Remembering whether work was open beforehand keeps the rollback below from undoing a
    // transaction that belongs to the caller.
    const bool confirmed = SendCancellation(stay, message);
    if (!wasOpen && db_.inTransaction()) db_.rollback();
    return confirmed;
  }

 private:
  bool SendCancellation(const InsuredStay& stay, QString* message) {
    const YBExchangeSettings settings = Settings();
    YBExchangeValues& v = Values();
    YBExchangeService service(db_, settings, v, Asker());
    notices_.clear();
    v.YBReplyCardNo = stay.cardNo;
    v.YBReplyId = stay.insuredNo;
    // The serial comes from this object's own registration if it has one, then from the stay, then
    // from the reply set. With an entry S1 and a stay serial S2, S1 is sent.
    v.YBReplyZylsh = serials_.value(stay.stayId, stay.serial.isEmpty() ? v.YBReplyZylsh : stay.serial);
    v.WorkInjuryRegNo = stay.workInjuryNo.trimmed();
    const Exchange ex = CancellationOf(stay);
    if (!service.WriteYBRequestFile(ex.operation, QString::number(stay.stayId), stay.ruralFlag, QString())) {
      *message = QStringLiteral("医保接口文件生成不成功,操作失败!");
      if (!notices_.isEmpty()) *message += ' ' + notices_.join('\n');
      return false;
    }
    const WaitEnd end = Wait(service, ex.timer);
    if (end.kind == WaitEnd::Answered) {
      // The entry goes after a confirmed cancellation; after a failed one it stays, so a second
      // attempt sends the same serial.
      serials_.remove(stay.stayId);
      message->clear();
      return true;
    }
    *message = end.message.isEmpty() ? QStringLiteral("医保中心未确认取消住院登记!") : end.message;
    return false;
  }

  YBExchangeSettings Settings() const { return session_ ? insurance::SessionYBSettings() : settings_; }
  YBExchangeValues& Values() { return session_ ? insurance::YB() : values_; }
  const YBExchangeAsker& Asker() const { return asker_; }

  // Waits for one reply and reports how it ended. The session branch leaves the waiting to
  // WaitForYBReply; the other branch reads and judges the reply itself, looking at the folder
  // about ten times a second until a reply, an unreadable file, the hook or the time limit ends
  // it.
  WaitEnd Wait(YBExchangeService& service, const QString& timerName, const QString& kind = {}) {
    WaitEnd end;
    insurance::YBWaitOptions options;
    options.kind = kind;
    if (session_) {
      // The wait window shows a failed reply itself, unless the admission's
      // open work would hold the write lock across that dialog: then the
      // desk shows it after the rollback.
      insurance::YBWaitFailure heldBack;
      const YBWaitResult r = insurance::WaitForYBReply(timerName, options, &heldBack);
      // Held-back text marks a failure not yet shown, so it must reach the desk. Without it a
      // result other than Ok counts as abandoned, as either the window has shown the failure or
      // the wait was cancelled.
      if (r != YBWaitResult::Ok && !heldBack.message.isEmpty()) {
        end.kind = WaitEnd::Failed;
        end.caption = heldBack.caption;
        end.message = heldBack.message;
        end.detail = heldBack.detail;
        return end;
      }
      end.kind = r == YBWaitResult::Ok ? WaitEnd::Answered : WaitEnd::Abandoned;
      if (r == YBWaitResult::Cancel) end.message = Values().YBReplyError.trimmed();
      return end;
    }
    const insurance::YBTimer* timer = insurance::FindYBTimer(timerName);
    const QString operation = insurance::YBTimerOperation(*timer, options);
    // Other workstations wait for the admission's open work: its wait is bounded.
    const int bound = db_.holdsWrites() ? insurance::PeerWaitInWorkMs() : 0;
    // A bound of 0 means no time limit: then a reply, an unreadable file or the hook ends the
    // loop.
    QElapsedTimer clock;
    clock.start();
    for (;;) {
      // The reply is looked for before the hook and the limit are asked, so one that arrived
      // during the last pause still counts.
      if (service.IsYBReplyReady(operation, options.kind)) {
        insurance::YBTickOutcome o;
        try {
          service.ReadYBReplyFile(operation, options.kind);
          o = insurance::JudgeYBReply(*timer, values_, options, true);
        } catch (const DbError& e) {
          // A database error while the reply is taken in is turned into a failed reply and judged
          // like one, so the caller gets a failure with the error's text.
          values_.YBReplySuccess = "FALSE";
          values_.YBReplyError = e.text();
          o = insurance::JudgeYBReply(*timer, values_, options, true);
        }
        end.kind = o.ok ? WaitEnd::Answered : WaitEnd::Failed;
        if (!o.ok) end.message = o.message;
        return end;
      }
      if (const QString unreadable = service.UnreadableYBReply(options.kind); !unreadable.isEmpty()) {
        values_.YBReplySuccess = "FALSE";
        values_.YBReplyError = unreadable;
        end.kind = WaitEnd::Failed;
        end.message = timer->prefix + unreadable;
        return end;
      }
      if (keepWaiting_ && !keepWaiting_()) return end;
      if (bound > 0 && clock.elapsed() >= bound) {
        end.kind = WaitEnd::Failed;
        end.message = insurance::PeerWaitText(bound);
        return end;
      }
      QThread::msleep(100);
    }
  }

  Database& db_;
  const bool session_;
  YBExchangeSettings settings_;
  YBExchangeValues values_;
  YBExchangeAsker asker_;
  ExchangeWaitHook keepWaiting_;
  QString plainRuralCategory_;  // ZY_NHSYBRSFAPTLBRY
  QStringList notices_;
  QHash<qint64, QString> serials_;  // stay -> the centre's serial of its registration
};

}  // namespace

AdmissionPeers MakeAdmissionPeers(Database& db, const insurance::YBExchangeSettings* yb,
                                  ExchangeWaitHook keepWaiting) {
  AdmissionPeers peers;
  // The account's name is read once for the peers, not at every admission.
  peers.postDeposit = [category = QString()](Database& d, const DepositPosting& p) mutable {
    // The lambda keeps the name between calls and is mutable for that; the first deposit reads it,
    // and a blank result falls back to a fixed name.
    if (category.isEmpty()) {
      category = d.scalar("select JFLBMC from BM_BRJFLB where JFLBID = 2").toString().trimmed();
      if (category.isEmpty()) category = QStringLiteral("住院预交金");
    }
    return PostFirstDeposit(d, p, category);
  };
  if (yb) {
    const QString plain = db.scalar("select VALUE0 from XT_XTCS00 where NAME00 = 'ZY_NHSYBRSFAPTLBRY' limit 1")
                              .toString()
                              .trimmed();
    peers.ownedInsurance = std::make_shared<ExchangeRegistrar>(db, *yb, std::move(keepWaiting), plain);
  } else {
    peers.ownedInsurance = std::make_shared<ExchangeRegistrar>(db, StoreParam("ZY_NHSYBRSFAPTLBRY", "N").trimmed());
  }
  // insurance is a plain pointer into ownedInsurance, so it is valid as long as a copy of that
  // shared pointer lives.
  peers.insurance = peers.ownedInsurance.get();
  return peers;
}

StayExchanger MakeStayExchanger(Database& db, const insurance::YBExchangeSettings* yb, ExchangeWaitHook keepWaiting) {
  const AdmissionPeers peers = MakeAdmissionPeers(db, yb, std::move(keepWaiting));
  // The lambda keeps the registrar alive after peers is gone. The cast holds because both branches
  // of MakeAdmissionPeers build an ExchangeRegistrar; another type there would break it.
  std::shared_ptr<InsuranceRegistrar> owned = peers.ownedInsurance;
  return [owned](const StayExchange& x) { return static_cast<ExchangeRegistrar*>(owned.get())->SendStayExchange(x); };
}

RailwayFolderForOneExchange::RailwayFolderForOneExchange(Database& db, qint64 patientId)
    : dir_(Session().YBExchangeDir), railway_(insurance::RailwayYBConfirmed()) {
  // The folder and flag were copied in the initialisers, before this call can change them. Without
  // railway insurance nothing is switched here, and the destructor just writes the copies back.
  if (Params().HasRailwayYB) insurance::PointRailwayYB(insurance::IsRailwayYBPatient(db, patientId));
}

RailwayFolderForOneExchange::~RailwayFolderForOneExchange() {
  Session().YBExchangeDir = dir_;
  insurance::RailwayYBConfirmed() = railway_;
}

}  // namespace his::patients
