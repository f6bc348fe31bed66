#pragma once
// The refund of 方静 (0000000118) the demo's correction data settled with the
// insurer: the items a refund test takes back, the run it makes of them and
// the cashier's answers to what the insurer road asks.
#include <QString>
#include <deque>
#include <gtest/gtest.h>
#include <vector>

#include "core/db/database.h"
#include "insurance/yb_exchange.h"
#include "settlement/refund_insurer.h"
#include "settlement/resettle_service.h"
#include "settlement/settle_session.h"

namespace his::settlement::testing {

inline constexpr qint64 kFangJingStay = 518;
inline constexpr qint64 kFangJingPatient = 90018;

// What the road asks, answered from the test: bed days typed, the single
// disease `disease` chosen (none when empty) and its amounts answered
// `amounts`, each Yes/No from the queue.
class RefundPrompts : public SettlePrompts {
 public:
  void AskRequestInputs(SettlementRun& run) override {
    said << "inputs";
    run.request.OrdinaryBedDays = QStringLiteral("3");
    run.request.InfectiousBedDays = QStringLiteral("0");
    insurance::YB().YBDiagCode = QStringLiteral("I10");
    run.values.DBZCode = disease;
  }
  RQDDiseaseAmounts AskDBZAmounts(const SettlementRun&) override {
    said << "disease amounts";
    return amounts;
  }
  TopUpAsked AskTopUp(Database&, const TopUpRequest&) override { return {}; }
  RefundChoice AskRefundWays(Database&, const DueBackRequest&) override { return {}; }
  bool AskYesNo(const QString& text, const QString&) override {
    said << text;
    const bool yes = !yes_.empty() && yes_.front();
    if (!yes_.empty()) yes_.pop_front();
    return yes;
  }
  void Box(const QString&, const QString& text, int) override { said << text; }
  void Info(const QString& text) override { said << text; }
  void Dialog(const QString&, const QString& message, const QString&) override { said << message; }
  void DbErrorDialog(const QString&, const QString& message, const QString& detail) override {
    said << message + " " + detail;
  }

  QStringList said;
  std::deque<bool> yes_;
  QString disease;
  RQDDiseaseAmounts amounts;
};

// The returned saline, the reversed dressing and her bed lines approved.
inline RefundApprovals ApproveFangJingRefund(Database& db) {
  RefundApprovals a(1001, true);
  EXPECT_FALSE(a.ApprovePrescription(db, ReversingPrescriptions(db, kFangJingStay).row(0)).refused());
  EXPECT_FALSE(a.ApproveOrder(db, ReversingOrders(db, kFangJingStay).row(0)).refused());
  const PickRows lines = InvoicedChargeLines(db, kFangJingPatient, kFangJingStay);
  for (int r = 0; r < lines.size(); ++r)
    if (lines.value(r, "XMMC00").toString().trimmed() == QStringLiteral("普通床位费"))
      EXPECT_FALSE(a.ApproveCharge(db, lines.row(r)).refused());
  db.commit();
  return a;
}

// The refund of `items` out of `settlement`, by the cashier 1001.
inline RefundRun FangJingRefundRun(Database& db, std::vector<ApprovedItem> items, qint64 settlement) {
  RefundRun r;
  r.stay = kFangJingStay;
  r.patient = kFangJingPatient;
  r.name = QStringLiteral("方静");
  r.sex = QStringLiteral("女");
  r.settlement = settlement;
  r.items = std::move(items);
  r.invoiceText = db.scalar("select PJDQH0 from BM_PJLYQK where PJLXBM = 3 and PJSYR0 = 1001 and SYBZ00 = 'Y'")
                      .toString()
                      .trimmed();
  r.insured = true;
  r.insuranceCategory = QStringLiteral("01");
  r.operatorId = 1001;
  r.operatorDept = 101;
  r.operatorName = QStringLiteral("王收费");
  r.approver = QStringLiteral("李主任");
  r.reason = QStringLiteral("退款");
  db.commit();
  return r;
}

}  // namespace his::settlement::testing
