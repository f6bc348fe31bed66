-- Receipt stock keeping: the serials a cashier voided ahead of use, the
-- receipt write-offs with their names, and the papers as the usage return
-- counts them.

-- A serial of a range voided before the desk reached it (the void of a later
-- number): the draw passes over it, recording it voided, so no desk prints
-- on it. One row per kind, holder and serial.
create table SF_ZFFPXH (
  PLBH00 integer not null,
  PJSYR0 integer not null,
  PJXH00 varchar(30) not null,
  CZRQ00 varchar(8),
  CZSJ00 varchar(8)
);
create unique index UX_SF_ZFFPXH on SF_ZFFPXH (PLBH00, PJSYR0, PJXH00);

-- The write-offs with the kind's, the cashier's and the writer's names.
create view VW_SF_PJHXJL as
select A.PJHXID, A.PJLYID, A.PJLXBM, coalesce(B.PLMC00, A.PJLXMC) as PJLXMC, A.PJQZMC, A.PJQSH0, A.PJZZH0,
       A.PJZS00, A.ZJE000, A.YXPJZS, A.YXPJJE, A.ZFPJZS, A.ZFPJJE, A.PJSYR0, C.XM0000 as SYRXM0,
       A.CZY000, D.XM0000 as CZRXM0, A.CZRQ00, A.SYKSRQ, A.SYJSRQ
  from BM_PJHXMX A
  left join BM_PJLXB0 B on B.PLBH00 = A.PJLXBM
  left join BM_YGBM00 C on C.YGBH00 = A.PJSYR0
  left join BM_YGBM00 D on D.YGBH00 = A.CZY000;

-- One row per paper: its kind, serial, state and what it took in cash,
-- transfer and card together.
create view VW_ZY_PJHXCX as
select PLBH00, PJXH00, coalesce(XJJE00, 0) + coalesce(ZZJE00, 0) + coalesce(YHKJE0, 0) as PJJE00, PJZT00, CZY000
  from ZY_PJSYQK;

-- A holder's papers of a kind since a day: the keeper's usage list of a range.
create index ZY_PJSYQK_CZ on ZY_PJSYQK (CZY000, PLBH00, DYRQ00);
