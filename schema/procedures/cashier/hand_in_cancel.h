#pragma once
// SP_ZY_JKB000_CANCEL: cancels a registered inpatient hand-in.
//
// In AD_JKDH00 (the hand-in), AD_CZY000 (the operator), AS_COMMIT ("N"
// leaves the commit to the caller). It raises an error (nothing changed) for
// an unknown hand-in, one the finance office confirmed (JKQRBZ '1') and one
// the receipt audit marked (QRBZ00 '1').
//
// It locks the hand-in's row and its cashier's employee row, as the
// registration does, so a cancel and a registration of the same cashier run
// one after the other. It frees exactly its own: the payments
// (ZY_BRJFB0.JKBID0) and papers (ZY_PJSYQK.JKDID0) naming it go back to 0,
// its kinds, item lines and accounting lines and its own row are removed,
// its slip paper is voided (PJZT00 '1'), and the cancel is logged in
// XT_XTCZRZ (table BM_JKB000, DATAID the hand-in).
namespace his::schema::procedures {

void registerHandInCancel();

}  // namespace his::schema::procedures

namespace his {
class ProcCall;
}

namespace his::schema::procedures {

// SP_ZY_FPBD00_REG000 operation "3": reprints a hand-in's slip. AD_PJH000 is
// the slip paper of the hand-in (BM_JKB000.PJH000), AS_YJJXH0 the serial the
// form shows, AD_CZY000 the operator, who draws the new paper (kind 6) from
// their own stock. The new paper belongs to the hand-in (JKDID0) and becomes
// its slip; the old one is voided and points to it (NEWPJH). Out AD_NEWPJH.
// Refused: a paper that is no hand-in's slip or is voided, and a draw refusal.
void ReprintHandInSlip(ProcCall& c);

}  // namespace his::schema::procedures
