#pragma once
// SP_SF_PJLYQK_EDIT00: the receipt keeper's save of a range of paper
// (BM_PJLYQK). as_CZBZ00 "1" adds the range, "2" changes range ad_PJSYID,
// "3" deletes it; as_PJLXMC names the kind, ad_PJSYR0 the holder,
// as_PJQZMC/ad_PJQSH0/ad_PJZZH0/ad_PJDQH0 the prefix and the first, last and
// current numbers, ad_CZY000 the keeper, as_PJLYRQ the issue date
// (yyyymmdd). Refusals come back in AS_YHMSG0 with nothing written; commits
// unless as_COMMIT is "N". A new range's id comes back in ad_PJSYID.
//
// Every save of a kind's ranges takes the kind first (its BM_PJLXB0 row), then
// the range: two keepers never both find room for overlapping ranges, and a
// draw on the range (which moves its current number) waits or is waited for.
//
// The rules: numbers are digits (at most 18), first <= last, the current
// number within first ... last + 1; a range never overlaps another of the
// same kind and prefix, whoever holds it and whatever its state. Once papers
// were drawn from a range (PJSCH0, the number the last draw took, is set),
// its kind, holder, prefix and first number stay, its last number stays at or
// above the last drawn, its current number moves only by drawing or voiding,
// and it cannot be deleted. A stopped range (PJTZRQ set) is not changed. A
// new range is put in use when its holder has none of the kind in use.
//
// SP_ZY_PJZF00_REG000: a cashier's void of a serial of a receipt kind.
// as_ZFDQXH 'Y' voids the current serial of the holder's range in use (taken
// through DrawPaper as a voided paper, PJZT00 '1'; ad_FPXH00, when given,
// must be that serial); 'N' records ad_FPXH00, a later serial of the range,
// in SF_ZFFPXH, so the draw passes over it when it comes. AD_CZY000 the
// cashier, AS_CZYXM0 the name, AD_PJBH00 the kind, as_PJMC00 its name.
// Refusals in AS_YHMSG0; commits unless AS_COMMIT is "N".
namespace his::schema::procedures {

void registerReceiptIssue();

}  // namespace his::schema::procedures
