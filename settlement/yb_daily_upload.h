#pragma once
// SendRQDBeforeJS of a settlement run: in the regional scheme
// (ZY_VKYBCYJSXSYBZHZF "Y") a settlement first uploads the stay's unsettled
// charges that no valid upload carries yet, keeps the insurer's answer as an
// upload (ZY_YBFS00), sums every valid upload of the unsettled charges and
// registers the sum as the pending settlement reply the engine takes up
// (BM_YBJS00). A batch that turned negative offers to reverse the uploads
// first, after which the stay is settled the ordinary way.
//
// Results: "0" nothing registered (the engine writes its own request), "1"
// the pending reply is registered, "2" failed (the cashier was told, the
// work rolled back). The step never commits.
//
// The unsent documents are locked before they are uploaded, so two
// workstations settling one stay never upload them twice; the second finds
// them carried by the first's upload once it has committed.

#include <QString>
#include <functional>

#include "core/db/database.h"
#include "core/db/money.h"
#include "insurance/yb_exchange.h"
#include "settlement/settle_session.h"
#include "settlement/yb_settle_request.h"

namespace his::settlement {

inline const QString kRQDNothing = QStringLiteral("0");
inline const QString kRQDRegistered = QStringLiteral("1");
inline const QString kRQDFailed = QStringLiteral("2");

// The settlement form's values the step reads.
struct RQDUploadForm {
  qint64 BRID00 = 0, ZYID00 = 0;
  QString JSMode, JSZZRQ, LimitByCutoff = QStringLiteral("N");
  QString YBKH00, FBBH00;
  qint64 QSDJH0 = 0, ZZDJH0 = 0;  // the settlement's first and last document
  QString ownerValue = QStringLiteral("-1"), ownerText = QStringLiteral("全部");
  Money total;  // edHJJE00
};

// What the single-disease dialog gave: OK with the hospital-paid and the
// new personal amounts, or Cancel.
struct RQDDiseaseAmounts {
  bool ok = false;
  Money hospitalPaid, personal;
};

// The steps that reach outside the database.
struct RQDUploadHooks {
  std::function<bool()> writeRequest;  // the upload request of the unsent range
  std::function<insurance::YBWaitResult(insurance::YBWaitFailure* heldBack)> wait;  // Timer_ZYSF
  std::function<void(const QString& djlsh)> ledgerReply;  // the ledger row of the answer (state 1)
  std::function<RQDDiseaseAmounts()> diseaseDialog;
  std::function<bool()> reverseUploads;                 // every open upload of the stay
  std::function<int(const QString& djlsh)> reverseUpload;  // one upload; 1 when confirmed
  std::function<bool(const QString& text, const QString& caption)> askYesNo;
  std::function<void(const QString& caption, const QString& text)> box;
  std::function<void(const QString& caption, const QString& message, const QString& detail)> dialog;
  std::function<void(const insurance::YBWaitFailure&)> showWaitFailure;
  std::function<void()> enableConfirm;
  std::function<void()> restorePrinter;
};

class RQDUploadStep {
 public:
  RQDUploadStep(Database& db, insurance::YBExchangeValues& reply, SettleRunValues& session,
                YBSettleRequestState& request, const RQDUploadHooks& hooks, int operatorId)
      : db_(db), v_(reply), s_(session), req_(request), h_(hooks), operator_(operatorId) {}

  // regional: ZY_VKYBCYJSXSYBZHZF is "Y". SYZYH0 takes the maternity serial.
  QString SendRQDBeforeJS(bool regional, const QString& settleType, const RQDUploadForm& form, QString* SYZYH0);

  // The sums of the valid uploads of the unsettled charges (the range goes
  // to the request state's upload range).
  struct UploadSums {
    qint64 first = 0, last = 0;
    Money zfje00, grzhzf, tcjjzf, sybxzf, gwybz0, sbgrzh, sbtcjj, cfxms0, hjje00;
    Money ypwqzf, ypbfzf, xmwqzf, xmbfzf, mxzje0;
    std::array<Money, 50> ybyl{};  // 1..49
  };
  UploadSums SumUploads(const RQDUploadForm& form);

  // The documents of an upload: the stay's unsent ones, first to last.
  struct Unsent {
    Money total;
    qint64 first = 0, last = 0;
    QString from = QStringLiteral("0"), to = QStringLiteral("0");
  };
  // Keeps the insurer's answer (the reply set) as a valid upload of the
  // documents and stamps them; a refusal of the schema throws DbError.
  void StoreUpload(const RQDUploadForm& form, const Unsent& u);
  // Takes back at the insurer an upload this hospital could not keep (the
  // reverseUpload hook) and tells the cashier whether the insurer confirmed.
  void TakeBackUpload(const QString& djlsh);

 private:
  QString OwnerFilter(const RQDUploadForm& form, const QString& alias, Binds& b) const;
  bool NegativeBatch(const RQDUploadForm& form);
  Unsent ReadUnsent(const RQDUploadForm& form, bool lock);
  QString Fail();
  QString Reverse(const RQDUploadForm& form);
  QString Register(const RQDUploadForm& form, const UploadSums& sums, const QString& serial);
  QString AnnualRemark(const RQDUploadForm& form) const;
  QString DBZCodeSent() const;
  // The disease dialog's amounts on the upload kept before it came up.
  void KeepDiseaseAmounts(const RQDUploadForm& form, const QString& djlsh);

  Database& db_;
  insurance::YBExchangeValues& v_;
  SettleRunValues& s_;
  YBSettleRequestState& req_;
  const RQDUploadHooks& h_;
  int operator_;
};

}  // namespace his::settlement
