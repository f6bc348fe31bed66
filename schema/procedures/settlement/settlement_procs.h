#pragma once
// The procedures that book a settlement of a stay, and the pieces of them
// other settling desks share:
//
// SP_ZY_BRFY00_JS0000   the settlement itself: the run's charge documents
//     and lines, the deposits taken back, the invoice paper, the settlement
//     row and its amounts by invoice item, the account; gives the money due
//     back in cash and by transfer.
// SP_ZY_YBSF00_BCREG0   the insurer's share booked onto a settlement.
// SP_ZY_YBSF00_TKBC00   the money due back of a settlement, recounted.
// SP_ZY_YKHTK0          how the money due back goes out: bank card, bank
//     transfer, the rest in cash.
// SP_ZY_BRFYJS_FPCF00   a settlement's invoice split in two papers.
// SP_ZY_YBCYDJ          the discharge of a stay.
// SP_ZY_YBREPLY_DBZ000  the two stored replies of a split single-disease
//     settlement joined into the run's pending reply.
// SF_ZY_YBFYJS          the patient's cash share of an insurer's reply.
// SF_ZY_SFXYYBSP        whether a stay's high-price items need approval.
#include <QString>

#include "core/db/database.h"
#include "core/db/deposit_takeback.h"
#include "core/db/money.h"
#include "core/db/stored_proc.h"

namespace his::schema::procedures {

// The writes that discharge a stay (BRZT00 "4" or "5"): the stay's state and
// discharge day (a day it has already kept), the ward stay closed, the bed
// freed. The caller holds the stay locked and has made its checks.
void WriteStayDischarge(Database& db, qint64 stay, const QString& state);

// Writes ZY_JZMX00 of a settlement from the charge lines stamped with it:
// one row per invoice item (lines of an item without one count as "99"
// 其他), the line totals and their self-paid parts summed.
// Also writes ZY_JZSRMX (WriteSettledIncomeLines).
void WriteSettlementItems(Database& db, qint64 settlement);

// ZY_JZSRMX of a settlement from its charge lines: what it settled by item,
// ordering department and ward, executing department and doctor, kept when
// it is cancelled. `settlement` 0: every settlement of lines with none yet.
void WriteSettledIncomeLines(Database& db, qint64 settlement);

// The invoice paper's lines (ZY_PJSYMX) from its settlement's items, so that
// the paper carries what it was printed with: the reprint list's total, the
// reprint and the electronic bill read them there.
void WritePaperLines(Database& db, qint64 paper, qint64 settlement);

// The settlement's money documents written as rows of ZY_BRJFB0 (JFLBID 0,
// JZDH00 the settlement, on its invoice paper), so that the cashier's hand-in
// takes them in as it takes deposit payments: the cash document (XJDJH0) the
// cash paid out (negative) or the shortfall taken (positive), the transfer
// document (ZZTKDH) the transfer paid out, and the bank-card (YHKDJH) and
// bank-transfer (YHZZDH) refunds, whose parts the cash document no longer
// pays. A shortfall the patient leaves owing (`shortfallOwed`) is written as
// arrears (ZFFS00 9 "欠费"), not as cash. Called again whenever the
// settlement's amounts change inside its own work.
void WriteSettlementMoney(Database& db, qint64 settlement, bool shortfallOwed);

// How deposits taken back meet the patient's part (core/db/deposit_takeback.h).
using his::MoneyDueBack;
using his::SplitDueBack;

// Takes one settlement back inside the caller's transaction, as
// SP_ZY_ZYFYJS_CANCEL does (AD_JZDH00, AD_CZY000, AS_CZYXM0 of the call);
// `afterDischarge`: a discharged or absconded stay's too.
void ReverseSettlementBooking(ProcCall& c, bool afterDischarge);

void registerSettlementBookingProcedures();

}  // namespace his::schema::procedures
