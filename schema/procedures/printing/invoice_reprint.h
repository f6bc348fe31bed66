#pragma once
// The settlement invoice printed again on a new paper.

namespace his {
class ProcCall;
}

namespace his::schema::procedures {

// SP_ZY_FPBD00_REG000 operation "1": AD_PJH000 is an inpatient invoice paper
// (kind 3) of a settlement, AS_YJJXH0 the serial the reprint form shows,
// AD_CZY000/AS_CZYXM0 the operator, who draws the new paper from their own
// stock. The settlement is locked first, then the old paper: of two desks
// reprinting one paper, the second finds it voided and is refused. The new
// paper takes over what the old one carried (patient, settlement, amounts,
// its invoice lines, the split-set mark BDBZ00, the papers filed under it)
// and is marked reprinted (SFBD00 'Y'); the old one is voided and points to
// it (NEWPJH). A paper drawn but never printed (SFDY00 'N') is not replaced:
// AD_NEWPJH gives it back, to be printed on its own serial.
// Refused: no such paper, another kind, a voided paper, a paper of no
// settlement, and a draw refusal; nothing is written then.
void ReprintSettlementInvoice(ProcCall& c);

// SP_ZY_FPBD00_DBZ000: a paper of a part of a single-disease settlement
// printed again on a new paper. AD_PJH000 the part's paper, AD_JZDH00 and
// AD_ZYID00 the part and its stay, AD_CZY000 the operator, who draws the
// paper now current in their own range. The part is locked, then its paper;
// refused: a paper that is not the part's, one voided meanwhile, a part
// another cashier settled, and a draw refusal. The new paper takes over the
// old one's amounts and lines; the old one is voided and points to it.
// Out AD_NEWPJH. Nothing is committed here.
void registerSplitInvoiceReprint();

// SP_ZY_ZDYFP0_PJ: a paper of no one settlement (an invoice written by hand,
// a merged invoice). AD_CZY000 the
// operator, who draws it (kind 3) from their own range in use, AS_PJXH00 the
// serial the form shows (taken as given when the hospital takes no numbers
// from the stock). Out AD_PJH000 the paper (the record's id) and AS_PJXH00
// its serial. Refused without a range in use ("没有发现有效票据号！无法打印")
// and by a draw refusal. It runs in the caller's transaction and commits
// nothing.
void registerFreeFormInvoicePaper();

// SP_ZY_FPHBDY (invoice_merge_procs.cpp).
void registerInvoiceMerge();

}  // namespace his::schema::procedures
