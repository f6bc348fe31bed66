#pragma once
// SP_SF_PJHX00: a receipt write-off record. ad_CZBZ00 "0" adds the record
// ad_PJHXID (an id the caller took from SQ_BM_PJHXMX_HXID), "1" changes it,
// "2" deletes it; the other parameters carry its columns (ad_PJLYID the
// range, ad_LXBM00/as_PJLXMC the kind, ad_PJSYR0 the cashier, as_PJQZMC the
// prefix, as_PJQSH0/as_PJZZH0 the numbers, ad_PJZS00/ad_ZJE000 the papers
// and their amount, ad_YXPJZS/ad_YXPJJE the valid ones, ad_ZFPJZS/ad_ZFPJJE
// the voided ones, ad_CZY000 who writes it off, as_SYKSRQ/as_SYJSRQ the days
// of use). Refusals raise: an unknown mode, a record that does not exist
// (change, delete) or exists already (add), a count or amount that is no
// number, a range whose first number lies after its last.
namespace his::schema::procedures {

void registerReceiptWriteOff();

}  // namespace his::schema::procedures
