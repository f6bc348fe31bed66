-- The correction of unsettled charges. A reversal raised by a ward, the
-- pharmacy or a medical-tech department (a prescription with BCCFH0, an
-- order with CXDJH0, a ward drug return with CXPCID) is carried out by
-- charging its counter-lines onto the unsettled document of the item it
-- reverses: the counter-lines carry CXBZ00 '-' and CXDJH0 (the reversing
-- document, or for a desk line the line it reverses), the reversed lines
-- CXBZ00 '1', both with the reason CXYY00 and the approver CXPJR0. The
-- reversal itself then counts as charged on that document (CFZT00 '1',
-- SFDJH0, QLZT00 '1' with DJH000), so no correction list shows it again.
-- The lists and the procedures find reversals by what they reverse.
create index if not exists YF_ZYCF00_BC on YF_ZYCF00 (BCCFH0);
create index if not exists YJ_YW0000_CX on YJ_YW0000 (CXDJH0);
create index if not exists YF_YZYPSQ_PC on YF_YZYPSQ (YPQLPC);
create index if not exists YF_YZYPSQ_CP on YF_YZYPSQ (CXPCID);
-- The ward order a drug request was raised from, shown beside a return.
alter table YF_YZYPSQ add column YZID00 bigint;
-- The ward a prescription was raised in, by which the pending-changes list
-- filters; a prescription without one counts as raised in its stay's ward.
alter table YF_ZYCF00 add column DQBQ00 integer;
