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
