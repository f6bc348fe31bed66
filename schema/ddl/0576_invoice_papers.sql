-- Invoices written by hand (自定义发票打印): one header row per paper, keyed
-- by the paper's id in ZY_PJSYQK (PJH000), with the particulars typed, the
-- nine payment lines and the total; the item rows hang on the same PJH000
-- (XMBH00 the invoice item's FPXMID, only amounts other than 0).
create table BM_DYPJQK (
  PJH000 bigint primary key,
  PLBH00 varchar(2) default '3',
  PLMC00 varchar(40),
  PJXH00 varchar(30),
  XM0000 varchar(40),
  KSMC00 varchar(60),
  BXH000 varchar(30),
  ZYHGHH varchar(20),
  YSXJ00 numeric(14, 4) default 0,
  YBXJ00 numeric(14, 4) default 0,
  YTXJ00 numeric(14, 4) default 0,
  YSZZ00 numeric(14, 4) default 0,
  YBZZ00 numeric(14, 4) default 0,
  YTZZ00 numeric(14, 4) default 0,
  YBZHZF numeric(14, 4) default 0,
  TCJJZF numeric(14, 4) default 0,
  ZFJE00 numeric(14, 4) default 0,
  HJJE00 numeric(14, 4) default 0,
  CZY000 integer,
  CZYXM0 varchar(40),
  DYRQ00 varchar(8),
  DYSJ00 varchar(8)
);
create index BM_DYPJQK_DY on BM_DYPJQK (DYRQ00, CZYXM0);

create table BM_DYPJMX (
  PJH000 bigint not null,
  XMBH00 varchar(10) not null,
  XMMC00 varchar(60),
  XMJE00 numeric(14, 4) default 0
);
create index BM_DYPJMX_PJ on BM_DYPJMX (PJH000, XMBH00);

-- Receipt write-offs: one row per range of paper the finance office wrote
-- off (PJHXID from SQ_BM_PJHXMX_HXID): the range (PJLYID, 0 when entered by
-- hand), its kind, prefix and numbers, how many papers were used and for how
-- much, how many of them valid and voided, the cashier (PJSYR0), who wrote it
-- off and when, and the first and last day of use.
create table BM_PJHXMX (
  PJHXID bigint primary key,
  PJLYID bigint default 0,
  PJLXBM integer,
  PJLXMC varchar(40),
  PJQZMC varchar(20),
  PJQSH0 varchar(30),
  PJZZH0 varchar(30),
  PJZS00 integer default 0,
  ZJE000 numeric(14, 4) default 0,
  YXPJZS integer default 0,
  YXPJJE numeric(14, 4) default 0,
  ZFPJZS integer default 0,
  ZFPJJE numeric(14, 4) default 0,
  PJSYR0 integer,
  CZY000 integer,
  CZRQ00 varchar(8),
  SYKSRQ varchar(8),
  SYJSRQ varchar(8)
);
create index BM_PJHXMX_SY on BM_PJHXMX (PJSYR0, PJLXBM);
create sequence SQ_BM_PJHXMX_HXID start with 1;

-- The invoice papers of the parts of a single-disease settlement: the
-- papers (ZY_PJSYQK, kind 3) the parts' settlement numbers carry, filed under
-- the main settlement's invoice (ZCPJH0), with the part's single-disease
-- code (blank for the part outside the quota); and their invoice lines. One
-- record each, read through these views.
create view ZY_PJSYQK_DBZ000 as
select P.PJH000, P.PJXH00, coalesce(P.XJJE00, 0) XJJE00, P.PJZT00, P.PLBH00, D.JZDH00, D.ZYID00, D.BRID00,
       coalesce(trim(D.DBZBM0), '') DBZBM0, D.ZCJZDH, M.PJH000 ZCPJH0
  from ZY_JZB000_DBZ000 D
  join ZY_PJSYQK P on P.JZDH00 = D.JZDH00 and P.PLBH00 = 3
  join ZY_JZB000 M on M.JZDH00 = D.ZCJZDH;

create view ZY_PJSYMX_DBZ000 as
select X.PJH000, X.XMBH00, X.XMMC00, X.XMJE00
  from ZY_PJSYMX X
 where X.PJH000 in (select S.PJH000 from ZY_PJSYQK_DBZ000 S);

-- The daily-bill lines of a part of a single-disease settlement: the lines
-- of the part's charge document, by stay and part.
create view VW_ZY_RQDMX0_DBZ000 as
select D.ZYID00, D.JZDH00, F.MXID00, F.XMMC00, F.XMGG00, F.XMDW00, F.XMDJ00, F.XMSL00, F.HJJE00, F.ZFJE00
  from ZY_JZB000_DBZ000 D
  join ZY_FYMX00_DBZ000 F on F.DJH000 = D.DJH000;
