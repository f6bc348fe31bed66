-- The insurance centres of each fee category as the fee-category change
-- form's centre lookup offers them: the centre's name, the scheme code the
-- cashier types in place of pinyin and wubi, its fee category by number and
-- name, and the order the list takes.
create view VW_SF_YBBRLB as
  select A.YBMC00, A.YBLB00 as PYSM00, A.YBLB00 as WBSM00, A.FBBH00, A.YBLB00, B.FBMC00, A.PXH000, A.YBZXLB, A.SFXNH0
    from IC_YBBRLB A join BM_BRFBB0 B on B.FBBH00 = A.FBBH00;

-- The day a ward's billed item was stopped; an item without one still runs
-- and holds the stay's fee category.
alter table BQ_JZXM00 add column TZRQ00 varchar(8);
