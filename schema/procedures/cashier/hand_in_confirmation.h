#pragma once
// SP_ZY_BRJKQR_EDIT00: the finance office's confirmation of an inpatient
// hand-in and its amount actually paid in.
//
// In AD_JKDH00 (the hand-in), AD_JRJE00 (the amount paid in today, a number),
// AD_CZY000 (the operator), AD_CZBZ00 ("1" confirm, "2" set the amount),
// AS_COMMIT ("N" leaves the commit to the caller); out AS_YHMSG0, AS_SYSMSG.
//
// Refused, nothing written: an operator without the right of the command
// 收费员缴款确认 (the module of Action_FY_JkQR in system "5"), an unknown
// (or cancelled) hand-in, one already confirmed, an amount that is no number
// and any other operation. Confirming marks BM_JKB000.JKQRBZ '1' with the
// server's date and time and the operator; setting the amount writes the
// accounting line 80 (今日上缴金额) of the hand-in, replacing an earlier one.
namespace his::schema::procedures {

void registerHandInConfirmation();

}  // namespace his::schema::procedures
