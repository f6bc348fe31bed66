-- The daily bill the insurer accepted: JSPC00 the batch it received the
-- day's lines under. A stay's day is sent once: two desks sending it at the
-- same moment cannot both record it.
alter table BM_RQDFS0 add column JSPC00 varchar(40);
create unique index BM_RQDFS0_ONCE on BM_RQDFS0 (ZYID00, QDRQ00);
