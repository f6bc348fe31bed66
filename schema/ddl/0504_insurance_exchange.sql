-- The insurance exchange's own tables.

-- Ends of hanging insurance waits by a supervisor (F5 in the wait window):
-- the card, the operation, the operator, the supervisor, the server's date
-- and time.
create table ZY_QXYBFS (
  ID0000 bigint primary key,
  CARDNO varchar(40),
  CZLX00 varchar(60),
  CZY000 integer,
  HDR000 integer,
  CZRQ00 varchar(8),
  CZSJ00 varchar(8)
);
create sequence SQ_ZY_QXYBFS_ID0000;

-- Insured persons the insurance client has reported on a card swipe, with
-- the card's state ('1' valid, '3' not valid).
create table IC_YBHMD0 (
  YBKH00 varchar(40) not null,
  YBID00 varchar(40),
  YBZXLB varchar(10),
  XM0000 varchar(60),
  ZT0000 varchar(1),
  CZRQ00 varchar(8),
  CZSJ00 varchar(8)
);
create index IC_YBHMD0_KH on IC_YBHMD0 (YBKH00);

-- The insurer's settlement replies of a stay kept for reuse: JSZT00 '1'
-- pending, '2' used by a settlement, '3' closed by a re-settlement.
create table BM_YBJS00 (
  ID0000 bigint primary key,
  BRID00 bigint,
  ZYID00 bigint,
  MZZYBZ varchar(1),
  CZLBMC varchar(60),
  CZRQ00 varchar(8),
  CZSJ00 varchar(8),
  CZY000 integer,
  CZBZ00 varchar(1),
  JSZT00 varchar(1) default '1',
  YBDJH0 varchar(40),
  QSDJH0 bigint,
  JSDJH0 bigint,
  YEXM00 varchar(40),
  DBZBM0 varchar(40),
  HJJE00 numeric(14, 4),
  ZFJE00 numeric(14, 4),
  GRZHZF numeric(14, 4),
  TCJJZF numeric(14, 4),
  SBGRZH numeric(14, 4),
  SBTCJJ numeric(14, 4),
  SYBXZF numeric(14, 4),
  YBYL01 numeric(14, 4),
  YBYL02 numeric(14, 4),
  YBYL03 numeric(14, 4),
  YBYL04 numeric(14, 4),
  YBYL05 numeric(14, 4),
  YBYL06 numeric(14, 4),
  YBYL07 numeric(14, 4),
  YBYL08 numeric(14, 4),
  YBYL09 numeric(14, 4),
  YBYL10 numeric(14, 4),
  YBYL11 numeric(14, 4),
  YBYL12 numeric(14, 4),
  YBYL13 numeric(14, 4),
  YBYL14 numeric(14, 4),
  YBYL15 numeric(14, 4),
  YBYL16 numeric(14, 4),
  YBYL17 numeric(14, 4),
  YBYL18 numeric(14, 4),
  YBYL19 numeric(14, 4),
  YBYL20 numeric(14, 4),
  YBYL21 numeric(14, 4),
  YBYL22 numeric(14, 4),
  YBYL23 numeric(14, 4),
  YBYL24 numeric(14, 4),
  YBYL25 numeric(14, 4),
  YBYL26 numeric(14, 4),
  YBYL27 numeric(14, 4),
  YBYL28 numeric(14, 4),
  YBYL29 numeric(14, 4),
  YBYL30 numeric(14, 4),
  CFXMS0 integer,
  BCBXF0 numeric(14, 4),
  YPWQZF numeric(14, 4),
  YPBFZF numeric(14, 4),
  XMWQZF numeric(14, 4),
  XMBFZF numeric(14, 4),
  MXZJE0 numeric(14, 4)
);
create sequence SQ_BM_YBJS00_ID0000;
create index BM_YBJS00_BR on BM_YBJS00 (BRID00, JSZT00);

-- Accepted uploads of an insured stay's charges: the insurer's document
-- serial YBFSDH, the charge-document range, the send date and time, the
-- insurer's amounts; CXBZ00 '0' valid, '1' reversed.
create table ZY_YBFS00 (
  YBFSDH varchar(40) not null,
  ZYID00 bigint not null,
  QSDJH0 bigint,
  ZZDJH0 bigint,
  FSRQ00 varchar(8),
  FSSJ00 varchar(8),
  CZY000 integer,
  ZFJE00 numeric(14, 4),
  GRZHZF numeric(14, 4),
  TCJJZF numeric(14, 4),
  SBGRZH numeric(14, 4),
  SBTCJJ numeric(14, 4),
  CXBZ00 varchar(1) default '0'
);
create index ZY_YBFS00_ZY on ZY_YBFS00 (ZYID00, CXBZ00);

-- Branch centres of the insurance regions.
create table BM_DQFZX0 (
  XZQH00 varchar(20) not null,
  DQMC00 varchar(60),
  FZXMC0 varchar(60)
);

-- Discharge outcomes and the codes the insurer gives them.
create table XT_ZLXG00 (
  DM0000 varchar(10) not null,
  MC0000 varchar(40),
  JKBH00 varchar(10)
);

-- The diagnoses of a stay (ZDLB00 '2' admission, '3' main discharge
-- diagnosis), with the treatment outcome ZLXG00.
create table BQ_BRZDXX (
  ID0000 bigint primary key,
  BRID00 bigint,
  ZYID00 bigint,
  ZDLB00 varchar(2),
  ZDM000 varchar(20),
  ZDMC00 varchar(200),
  ZDRQ00 varchar(8),
  ZDSJ00 varchar(8),
  SFYZ00 varchar(2),
  ZLXG00 varchar(10),
  LRR000 integer,
  YQBGBZ varchar(1),
  BZ0000 varchar(200)
);
create sequence SQ_BQ_BRZDXX_ID0000;
create index BQ_BRZDXX_ZY on BQ_BRZDXX (ZYID00, ZDLB00);

-- The disease catalogue (ICD codes) the diagnosis-code dialog looks up.
create table ZS_ICD900 (
  ICD900 varchar(20) not null,
  JBMC00 varchar(200),
  PYSM00 varchar(40),
  WBSM00 varchar(40)
);
create view VW_ZS_ICD900 as select ICD900, JBMC00, PYSM00, WBSM00 from ZS_ICD900;
alter table ZY_JZB000 add column YBZYH0 varchar(40);
