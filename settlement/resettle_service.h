#pragma once
// TfrmZYSF_FYXX00_CXJS00 "病人费用重新结算处理": service half of the
// re-settlement window. The stay it is opened on, the four lists of reversed
// charges of settled documents awaiting approval (each without the rows
// already approved), their details, the settlements a stay can be settled
// again from, the approved items of the window and their confirmation.
// No widgets, no session globals; every outside value is bound. Throws DbError.
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <vector>

#include "core/db/database.h"
#include "core/db/money.h"
#include "core/pickers/pick_list_service.h"

namespace his::settlement {

// The window's modes, as the finder hands them over.
enum ResettleMode { kResettle = 0, kResettleAbsconded = 1, kRefundApprovalOnly = 2 };
int ResettleModeOf(const QString& finderWord);

// The stay's row of VW_ZY_BRZY00 with its admission category, insurance,
// work-injury and single-disease values, texts trimmed, the card, insured
// number, category and rural flag "0" when missing; empty without the stay.
QVariantMap ResettleStay(Database& db, qint64 patient, qint64 stay);

// The four lists of reversed charges awaiting approval, newest first; the
// ids in `excluded` (reversing prescriptions, reversing orders, charge
// lines, return batches) are left out.
PickRows ReversingPrescriptions(Database& db, qint64 stay, const QList<qint64>& excluded = {});
PickRows ReversingOrders(Database& db, qint64 stay, const QList<qint64>& excluded = {});
PickRows InvoicedChargeLines(Database& db, qint64 patient, qint64 stay, const QList<qint64>& excluded = {});
// `settledOnly` false once a return has been approved: the refreshed list
// no longer asks that the returned charge be settled.
PickRows WardDrugReturns(Database& db, qint64 stay, const QList<qint64>& excluded = {}, bool settledOnly = true);

PickRows PrescriptionLines(Database& db, qint64 prescription);
PickRows OrderLines(Database& db, qint64 order);

// The settlements of the stay that still hold a valid paper (one filed under
// the settlement's invoice, or the invoice's own when it stands for itself),
// newest first (the picker "重新提示").
PickRows SettlementsToResettle(Database& db, qint64 stay);

// The money a settlement of the stay gave back (SF_ZY_CXJS00_JE0000): kind 0
// for the settlement re-settled, kind 1 for the new one. The first less the
// second is what the cashier collects (above 0) or pays back.
Money GetSettlementAmount(Database& db, qint64 stay, qint64 settlement, int kind);

// Items of the stay confirmed for refund (VW_ZY_TKSPXM).
PickRows ConfirmedRefundItems(Database& db, qint64 stay);

// The work-injury declaration serial (DJLSH0) of the stay's declaration
// `declaration`; empty without one.
QString WorkInjurySerial(Database& db, qint64 stay, const QString& declaration);

// The refunds of the stay's unsettled charges not yet corrected:
// "处方费用未更正," for reversing prescriptions of unsettled prescriptions
// awaiting, "医技费用未更正," for reversing medical-tech orders of unsettled
// ones; empty when there are none.
QString UncorrectedRefunds(Database& db, qint64 stay);

// Returns the undrawn drugs of a stay before it is listed: every reversing
// prescription the pharmacy has not handed out (SP_YF_ZYCFTY), then the
// ward's drug-return requests of the first pharmacy and ward
// (SP_YF_BQTYSQQR). Each call is a transaction of its own, committed on
// success and rolled back on an error; the errors come back, the rest goes on.
QStringList ReturnUndrawnDrugs(Database& db, const QString& inpatientNo, int operatorId);

// Kinds of approved item (column 8 of the approved grid; a charge line holds
// its item name there).
inline const QString kKindPrescription = QStringLiteral("处方退款");
inline const QString kKindOrder = QStringLiteral("医技项目退款");
inline const QString kKindDrugReturn = QStringLiteral("医嘱退款");

struct ApprovedItem {
  QString cells[9];
  bool isCharge() const {
    return cells[8] != kKindPrescription && cells[8] != kKindOrder && cells[8] != kKindDrugReturn;
  }
};

// The approved items of one window: all of one settlement; the refusals are
// the cashier's messages (caption, text), empty when the item went in.
class RefundApprovals {
 public:
  struct Refusal {
    QString caption, text;
    bool refused() const { return !text.isEmpty(); }
  };
  // `operatorId` must have settled the stay when `settlerOnly` holds.
  RefundApprovals(int operatorId, bool settlerOnly) : operator_(operatorId), settlerOnly_(settlerOnly) {}

  // `row` is the current row of the list (its JZDH00 and own fields).
  Refusal ApprovePrescription(Database& db, const QVariantMap& row);
  Refusal ApproveOrder(Database& db, const QVariantMap& row);
  Refusal ApproveCharge(Database& db, const QVariantMap& row);
  Refusal ApproveDrugReturn(Database& db, const QVariantMap& row);
  // Withdraws the item at `index` (a prescription, order or return with every
  // item of its reversed document); false when there is nothing to withdraw.
  bool Revoke(int index);
  void Clear();
  // Confirmed items read back (VW_ZY_TKSPXM) into the grid.
  void Load(const PickRows& confirmed);

  const std::vector<ApprovedItem>& items() const { return items_; }
  qint64 settlement() const { return settlement_; }
  QList<qint64> excludedPrescriptions() const;
  QList<qint64> excludedOrders() const;
  QList<qint64> excludedCharges() const;
  QList<qint64> excludedDrugReturns() const;

 private:
  Refusal Admit(Database& db, qint64 settlement);
  void Add(qint64 settlement, const QString& c0, const QString& c2, const QVariantMap& rec, const char* c4,
           const char* c5, const char* c6, const QString& c7, const QString& c8);
  QList<qint64> Column(int column, const QString& kind) const;

  int operator_;
  bool settlerOnly_;
  qint64 settlement_ = 0;
  std::vector<ApprovedItem> items_;
};

// Marks the approved items for refund in one transaction and commits. Only
// items still awaiting approval are marked; when another desk confirmed or
// refunded one meanwhile nothing is written and its name comes back (the
// document numbers of the items that moved). Nothing to confirm writes nothing.
QStringList ConfirmRefundApprovals(Database& db, const std::vector<ApprovedItem>& items);

}  // namespace his::settlement
