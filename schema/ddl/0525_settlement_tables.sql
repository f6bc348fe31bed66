-- The tables the settlement of a stay shares with the insurance exchange,
-- re-settlement and the reports that read settlements: the insurer's
-- amounts kept with each upload and pending reply, the exchange ledger, the
-- scratch tables of an insurance request, the single-disease quotas and
-- split settlements, the special diseases, the refundable card payments,
-- work-injury declarations, reduction applications, trauma registrations and
-- the insurance approvals of drugs and items.

-- What a settlement keeps beyond its amounts: the cash balance the patient
-- was left with (what a replacing settlement refunds is measured by it).
alter table ZY_JZB000 add column XJYE00 numeric(14, 4) default 0;

-- A pending reply keeps every amount and remark of the insurer's answer, so
-- that the settlement which takes it up books what was answered.
alter table BM_YBJS00 add column YBXJZF numeric(14, 4);
alter table BM_YBJS00 add column YBXX00 varchar(200);
alter table BM_YBJS00 add column YBQFJE numeric(14, 4);
alter table BM_YBJS00 add column YBZHYE numeric(14, 4);
alter table BM_YBJS00 add column GWYBZ0 numeric(14, 4);
alter table BM_YBJS00 add column JJZFE0 numeric(14, 4);
alter table BM_YBJS00 add column SBZFE0 numeric(14, 4);
alter table BM_YBJS00 add column BJZFE0 numeric(14, 4);
alter table BM_YBJS00 add column YBYL31 numeric(14, 4);
alter table BM_YBJS00 add column YBYL32 numeric(14, 4);
alter table BM_YBJS00 add column YBYL33 numeric(14, 4);
alter table BM_YBJS00 add column YBYL34 numeric(14, 4);
alter table BM_YBJS00 add column YBYL35 numeric(14, 4);
alter table BM_YBJS00 add column YBYL36 numeric(14, 4);
alter table BM_YBJS00 add column YBYL37 numeric(14, 4);
alter table BM_YBJS00 add column YBYL38 numeric(14, 4);
alter table BM_YBJS00 add column YBYL39 numeric(14, 4);
alter table BM_YBJS00 add column YBYL40 numeric(14, 4);
alter table BM_YBJS00 add column YBYL41 numeric(14, 4);
alter table BM_YBJS00 add column YBYL42 numeric(14, 4);
alter table BM_YBJS00 add column YBYL43 numeric(14, 4);
alter table BM_YBJS00 add column YBYL44 numeric(14, 4);
alter table BM_YBJS00 add column YBYL45 numeric(14, 4);
alter table BM_YBJS00 add column YBYL46 numeric(14, 4);
alter table BM_YBJS00 add column YBYL47 numeric(14, 4);
alter table BM_YBJS00 add column YBYL48 numeric(14, 4);
alter table BM_YBJS00 add column YBYL49 numeric(14, 4);
alter table BM_YBJS00 add column YBSM01 varchar(200);
alter table BM_YBJS00 add column YBSM02 varchar(200);
alter table BM_YBJS00 add column YBSM03 varchar(200);
alter table BM_YBJS00 add column YBSM04 varchar(200);
alter table BM_YBJS00 add column YBSM05 varchar(200);
alter table BM_YBJS00 add column YBSM06 varchar(200);
alter table BM_YBJS00 add column YBSM07 varchar(200);
alter table BM_YBJS00 add column YBSM08 varchar(200);

-- An upload keeps the insurer's whole answer: the settlement sums the valid
-- uploads of the unsettled charges in place of exchanging them again. YEXM00
-- the newborn whose charges were uploaded (empty for the mother).
alter table ZY_YBFS00 add column BRID00 bigint;
alter table ZY_YBFS00 add column GRZFE0 numeric(14, 4);
alter table ZY_YBFS00 add column HJJE00 numeric(14, 4);
alter table ZY_YBFS00 add column DBGRZF numeric(14, 4);
alter table ZY_YBFS00 add column GSJJZF numeric(14, 4);
alter table ZY_YBFS00 add column GSZFJE numeric(14, 4);
alter table ZY_YBFS00 add column FGSFY0 numeric(14, 4);
alter table ZY_YBFS00 add column BJJJZF numeric(14, 4);
alter table ZY_YBFS00 add column GWYBZ0 numeric(14, 4);
alter table ZY_YBFS00 add column SYBXZF numeric(14, 4);
alter table ZY_YBFS00 add column FYBFY0 numeric(14, 4);
alter table ZY_YBFS00 add column YLZFJE numeric(14, 4);
alter table ZY_YBFS00 add column CFDXJE numeric(14, 4);
alter table ZY_YBFS00 add column SBZFE0 numeric(14, 4);
alter table ZY_YBFS00 add column BJZFE0 numeric(14, 4);
alter table ZY_YBFS00 add column GRZHYE numeric(14, 4);
alter table ZY_YBFS00 add column YPWQZF numeric(14, 4);
alter table ZY_YBFS00 add column YPBFZF numeric(14, 4);
alter table ZY_YBFS00 add column XMWQZF numeric(14, 4);
alter table ZY_YBFS00 add column XMBFZF numeric(14, 4);
alter table ZY_YBFS00 add column MXZJE0 numeric(14, 4);
alter table ZY_YBFS00 add column CFXMS0 integer;
alter table ZY_YBFS00 add column BJJBIE varchar(40);
alter table ZY_YBFS00 add column YBJZRQ varchar(8);
alter table ZY_YBFS00 add column YBJZSJ varchar(8);
alter table ZY_YBFS00 add column TSBZBH varchar(200);
alter table ZY_YBFS00 add column YEXM00 varchar(40);
alter table ZY_YBFS00 add column DBZBM0 varchar(40);
alter table ZY_YBFS00 add column YBYL01 numeric(14, 4);
alter table ZY_YBFS00 add column YBYL02 numeric(14, 4);
alter table ZY_YBFS00 add column YBYL03 numeric(14, 4);
alter table ZY_YBFS00 add column YBYL04 numeric(14, 4);
alter table ZY_YBFS00 add column YBYL05 numeric(14, 4);
alter table ZY_YBFS00 add column YBYL06 numeric(14, 4);
alter table ZY_YBFS00 add column YBYL07 numeric(14, 4);
alter table ZY_YBFS00 add column YBYL08 numeric(14, 4);
alter table ZY_YBFS00 add column YBYL09 numeric(14, 4);
alter table ZY_YBFS00 add column YBYL10 numeric(14, 4);
alter table ZY_YBFS00 add column YBYL11 numeric(14, 4);
alter table ZY_YBFS00 add column YBYL12 numeric(14, 4);
alter table ZY_YBFS00 add column YBYL13 numeric(14, 4);
alter table ZY_YBFS00 add column YBYL14 numeric(14, 4);
alter table ZY_YBFS00 add column YBYL15 numeric(14, 4);
alter table ZY_YBFS00 add column YBYL16 numeric(14, 4);
alter table ZY_YBFS00 add column YBYL17 numeric(14, 4);
alter table ZY_YBFS00 add column YBYL18 numeric(14, 4);
alter table ZY_YBFS00 add column YBYL19 numeric(14, 4);
alter table ZY_YBFS00 add column YBYL20 numeric(14, 4);
alter table ZY_YBFS00 add column YBYL21 numeric(14, 4);
alter table ZY_YBFS00 add column YBYL22 numeric(14, 4);
alter table ZY_YBFS00 add column YBYL23 numeric(14, 4);
alter table ZY_YBFS00 add column YBYL24 numeric(14, 4);
alter table ZY_YBFS00 add column YBYL25 numeric(14, 4);
alter table ZY_YBFS00 add column YBYL26 numeric(14, 4);
alter table ZY_YBFS00 add column YBYL27 numeric(14, 4);
alter table ZY_YBFS00 add column YBYL28 numeric(14, 4);
alter table ZY_YBFS00 add column YBYL29 numeric(14, 4);
alter table ZY_YBFS00 add column YBYL30 numeric(14, 4);
alter table ZY_YBFS00 add column YBYL31 numeric(14, 4);
alter table ZY_YBFS00 add column YBYL32 numeric(14, 4);
alter table ZY_YBFS00 add column YBYL33 numeric(14, 4);
alter table ZY_YBFS00 add column YBYL34 numeric(14, 4);
alter table ZY_YBFS00 add column YBYL35 numeric(14, 4);
alter table ZY_YBFS00 add column YBYL36 numeric(14, 4);
alter table ZY_YBFS00 add column YBYL37 numeric(14, 4);
alter table ZY_YBFS00 add column YBYL38 numeric(14, 4);
alter table ZY_YBFS00 add column YBYL39 numeric(14, 4);
alter table ZY_YBFS00 add column YBYL40 numeric(14, 4);
alter table ZY_YBFS00 add column YBYL41 numeric(14, 4);
alter table ZY_YBFS00 add column YBYL42 numeric(14, 4);
alter table ZY_YBFS00 add column YBYL43 numeric(14, 4);
alter table ZY_YBFS00 add column YBYL44 numeric(14, 4);
alter table ZY_YBFS00 add column YBYL45 numeric(14, 4);
alter table ZY_YBFS00 add column YBYL46 numeric(14, 4);
alter table ZY_YBFS00 add column YBYL47 numeric(14, 4);
alter table ZY_YBFS00 add column YBYL48 numeric(14, 4);
alter table ZY_YBFS00 add column YBYL49 numeric(14, 4);
alter table ZY_YBFS00 add column YBSM01 varchar(200);
alter table ZY_YBFS00 add column YBSM02 varchar(200);
alter table ZY_YBFS00 add column YBSM03 varchar(200);
alter table ZY_YBFS00 add column YBSM04 varchar(200);
alter table ZY_YBFS00 add column YBSM05 varchar(200);
alter table ZY_YBFS00 add column YBSM06 varchar(200);
alter table ZY_YBFS00 add column YBSM07 varchar(200);
alter table ZY_YBFS00 add column YBSM08 varchar(200);

-- The insurance exchange ledger: one row per step of a settlement's exchange
-- (YBJSZT '0' request sent, '1' reply received, '2' settled, '4' reversed
-- after a failure), YBJSLX the exchange kind ('0' ordinary, '1' maternity,
-- '2' work injury, '3' third directory). FZID00 ties a chain's rows to its
-- first; YBCXDH the insurer's reversal document once the settlement is
-- reversed.
create table ZY_YBLSZ0 (
  ID0000 bigint primary key,
  FZID00 bigint default 0,
  BRID00 bigint,
  CZY000 integer,
  ZYID00 bigint,
  ZYH000 varchar(12),
  YBZYH0 varchar(40),
  YBJSLX varchar(1),
  YBJSZT varchar(1),
  YBDJH0 varchar(40),
  YBCXDH varchar(40),
  JZDH00 bigint default 0,
  CXJZDH bigint default 0,
  BRZJE0 numeric(14, 4),
  HJJE00 numeric(14, 4),
  JZJE00 numeric(14, 4),
  GFJE00 numeric(14, 4),
  JMJE00 numeric(14, 4),
  TCJJZF numeric(14, 4),
  GRZHZF numeric(14, 4),
  ZFJE00 numeric(14, 4),
  SBGRZH numeric(14, 4),
  SBTCJJ numeric(14, 4),
  YBXJZF numeric(14, 4),
  YLZFJE numeric(14, 4),
  CFDXJE numeric(14, 4),
  GWYBZ0 numeric(14, 4),
  BCKBCS integer,
  JJZFE0 numeric(14, 4),
  FYBJE0 numeric(14, 4),
  SYBXZF numeric(14, 4),
  SBZFE0 numeric(14, 4),
  BJZFE0 numeric(14, 4),
  MXZJE0 numeric(14, 4),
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
  YBYL31 numeric(14, 4),
  YBYL32 numeric(14, 4),
  YBYL33 numeric(14, 4),
  YBYL34 numeric(14, 4),
  YBYL35 numeric(14, 4),
  YBYL36 numeric(14, 4),
  YBYL37 numeric(14, 4),
  YBYL38 numeric(14, 4),
  YBYL39 numeric(14, 4),
  YBYL40 numeric(14, 4),
  YBYL41 numeric(14, 4),
  YBYL42 numeric(14, 4),
  YBYL43 numeric(14, 4),
  YBYL44 numeric(14, 4),
  YBYL45 numeric(14, 4),
  YBYL46 numeric(14, 4),
  YBYL47 numeric(14, 4),
  YBYL48 numeric(14, 4),
  YBYL49 numeric(14, 4),
  YBSM01 varchar(200),
  YBSM02 varchar(200),
  YBSM03 varchar(200),
  YBSM04 varchar(200),
  YBSM05 varchar(200),
  YBSM06 varchar(200),
  YBSM07 varchar(200),
  YBSM08 varchar(200),
  CZRQ00 varchar(8),
  CZSJ00 varchar(8),
  YBRQ00 varchar(8),
  YBSJ00 varchar(8),
  JZRQ00 varchar(8),
  JZSJ00 varchar(8)
);
create sequence SQ_ZY_YBLSZ0_ID0000;
create index ZY_YBLSZ0_RQ on ZY_YBLSZ0 (CZRQ00, CZSJ00);
create index ZY_YBLSZ0_ZY on ZY_YBLSZ0 (ZYID00, JZDH00);

-- The ledger as the finance office reads it: names for the patient, the
-- cashier, the exchange kind and the step.
create view VW_ZY_YBLSZ0 as
select a.ID0000, a.FZID00, a.ZYH000, b.BRXM00, c.ZWXM00 as CZYXM0,
       case a.YBJSLX when '0' then '医保结算' when '1' then '生育结算' when '2' then '工伤结算'
                     when '3' then '第三方结算' else a.YBJSLX end as JSLXMC,
       case a.YBJSZT when '0' then '发送请求' when '1' then '收到应答' when '2' then '结算完成'
                     when '4' then '冲销' else a.YBJSZT end as JSZTMC,
       a.HJJE00, a.TCJJZF, a.GRZHZF, a.GWYBZ0, a.ZFJE00, a.CZRQ00, a.CZSJ00, a.YBRQ00, a.YBSJ00,
       a.JZRQ00, a.JZSJ00, a.YBDJH0, a.YBCXDH, a.JZDH00, a.CXJZDH, a.BRID00, a.ZYID00, a.CZY000,
       a.YBJSLX, a.YBJSZT
  from ZY_YBLSZ0 a
  left join BM_BRXXB0 b on b.BRID00 = a.BRID00
  left join BM_YGBM00 c on c.YGBH00 = a.CZY000;

-- The scratch lines of an insurance request, one batch (ID0000, drawn from
-- SQ_ZY_TEMP00_ID0000) per request: the item lines, every column of which
-- the field map may send, and the totals per invoice item (BZ0000 'Y' what
-- the scheme covers, 'N' what it does not).
create table BM_ZYCFMX_TEMP00 (
  ID0000 bigint not null,
  ZYID00 bigint,
  DJH000 bigint,
  XMBH00 varchar(40),
  SFYB00 varchar(10),
  FPXMMC varchar(60),
  XMMC00 varchar(200),
  XMGG00 varchar(100),
  XMDW00 varchar(20),
  XMDJ00 numeric(14, 4),
  XMSL00 numeric(14, 4),
  XMJE00 numeric(14, 4),
  ZFBL00 numeric(10, 4),
  ZFJE00 numeric(14, 4),
  YBSXCE numeric(14, 4),
  YSXM00 varchar(40),
  KSMC00 varchar(60),
  YBBM00 varchar(40),
  YEXM00 varchar(40),
  CZRQ00 varchar(8),
  CZSJ00 varchar(8)
);
create index BM_ZYCFMX_TEMP00_ID on BM_ZYCFMX_TEMP00 (ID0000);
create table BM_ZYCF00_TEMP00 (
  ID0000 bigint not null,
  NAME00 varchar(60),
  VALUE0 numeric(14, 4),
  BZ0000 varchar(1)
);
create index BM_ZYCF00_TEMP00_ID on BM_ZYCF00_TEMP00 (ID0000);
create sequence SQ_ZY_TEMP00_ID0000;

-- Single-disease quotas: per disease and insurance category (YBBRLB the
-- category the stay's single-disease interface answers, YBZXLB its centre),
-- the quota YBHDJE the insurer pays at most and YYCDJE the part the hospital
-- bears; BQBMID the disease's code at the insurer.
create table BM_DBZDEB (
  DBZBM0 varchar(40) not null,
  DBZMC0 varchar(100),
  YBZXLB varchar(10),
  YBBRLB varchar(10),
  YBHDJE numeric(14, 4) default 0,
  YYCDJE numeric(14, 4) default 0,
  BQBMID varchar(40)
);
create index BM_DBZDEB_BM on BM_DBZDEB (DBZBM0, YBBRLB);

-- Special diseases an insurance centre (YBZXLB) recognises; TSBZFL '2' marks
-- one no longer offered.
create table BM_TSBZB0 (
  BH0000 varchar(40) not null,
  MC0000 varchar(100),
  YBZXLB varchar(10),
  TSBZFL varchar(1) default '1'
);
create index BM_TSBZB0_ZX on BM_TSBZB0 (YBZXLB);

-- Whether a diagnosis is an injury (SFWS00 1): such a stay of an insured
-- patient is registered as a trauma before its discharge settlement.
alter table ZS_ICD900 add column SFWS00 integer default 0;
drop view XT_ICD900;
create view XT_ICD900 as select ICD900, JBMC00, PYSM00, WBSM00, SFWS00 from ZS_ICD900;
-- The diagnoses the settlement's disease choice offers.
create view VW_XT_ICD000 as select ICD900, JBMC00, PYSM00, WBSM00 from ZS_ICD900;

-- A single-disease stay's unsettled charges split into two documents, the
-- disease's part and the rest (YSDJH0 the charge document a line came from),
-- and the settlements of the two parts under the settlement they split
-- (ZCJZDH); YBDHCX the insurer's reversal document ('0' or empty: not yet).
create table ZY_BRFY00_DBZ000 (
  DJH000 bigint not null,
  ZYID00 bigint,
  BRID00 bigint,
  DBZBM0 varchar(40),
  DBZBZ0 varchar(1),
  YEXM00 varchar(40),
  HJJE00 numeric(14, 4) default 0,
  ZFJE00 numeric(14, 4) default 0,
  JZDH00 bigint default 0,
  CZY000 integer,
  CZRQ00 varchar(8),
  CZSJ00 varchar(8)
);
create index ZY_BRFY00_DBZ000_ZY on ZY_BRFY00_DBZ000 (ZYID00, DJH000);
create table ZY_FYMX00_DBZ000 (
  MXID00 bigint not null,
  DJH000 bigint not null,
  ZYID00 bigint,
  YSDJH0 bigint,
  XMBH00 bigint,
  XMMC00 varchar(200),
  XMGG00 varchar(100),
  XMDW00 varchar(20),
  XMDJ00 numeric(14, 4) default 0,
  XMSL00 numeric(14, 4) default 0,
  HJJE00 numeric(14, 4) default 0,
  ZFJE00 numeric(14, 4) default 0
);
create index ZY_FYMX00_DBZ000_DJ on ZY_FYMX00_DBZ000 (DJH000, ZYID00);
create sequence SQ_ZY_BRFY00_DBZ000_DJH000;
create table ZY_JZB000_DBZ000 (
  JZDH00 bigint not null,
  ZCJZDH bigint not null,
  ZYID00 bigint,
  BRID00 bigint,
  DJH000 bigint,
  DBZBM0 varchar(40),
  YBDJH0 varchar(40) default '0',
  YBDHCX varchar(40) default '0',
  HJJE00 numeric(14, 4) default 0,
  ZFJE00 numeric(14, 4) default 0,
  GRZHZF numeric(14, 4) default 0,
  TCJJZF numeric(14, 4) default 0,
  JZRQ00 varchar(8),
  JZSJ00 varchar(8),
  JZY000 integer
);
create index ZY_JZB000_DBZ000_ZC on ZY_JZB000_DBZ000 (ZYID00, ZCJZDH);

-- A shared scratch table of result rows grouped by a batch number ID0000:
-- statistics write one row per line (GHRQ00 its name, XMHJ00 its total,
-- GHKS01.. one amount per column), the refund at settlement one row per
-- refundable card payment (GHKS02 1 = refund it, GHKS03 the amount
-- refunded, BEIZH1..BEIZH6 the payment's trade references).
create table BM_GHKSTJ (
  ID0000 bigint not null,
  DYID00 integer,
  DJH000 bigint,
  GHRQ00 varchar(100),
  XMHJ00 numeric(14, 4),
  GHKS01 numeric(14, 4),
  GHKS02 numeric(14, 4),
  GHKS03 numeric(14, 4),
  GHKS04 numeric(14, 4),
  GHKS05 numeric(14, 4),
  GHKS06 numeric(14, 4),
  GHKS07 numeric(14, 4),
  GHKS08 numeric(14, 4),
  GHKS09 numeric(14, 4),
  GHKS10 numeric(14, 4),
  GHKS11 numeric(14, 4),
  GHKS12 numeric(14, 4),
  GHKS13 numeric(14, 4),
  GHKS14 numeric(14, 4),
  GHKS15 numeric(14, 4),
  GHKS16 numeric(14, 4),
  GHKS17 numeric(14, 4),
  GHKS18 numeric(14, 4),
  GHKS19 numeric(14, 4),
  GHKS20 numeric(14, 4),
  GHKS21 numeric(14, 4),
  GHKS22 numeric(14, 4),
  GHKS23 numeric(14, 4),
  GHKS24 numeric(14, 4),
  GHKS25 numeric(14, 4),
  GHKS26 numeric(14, 4),
  GHKS27 numeric(14, 4),
  GHKS28 numeric(14, 4),
  GHKS29 numeric(14, 4),
  GHKS30 numeric(14, 4),
  GHKS31 numeric(14, 4),
  GHKS32 numeric(14, 4),
  GHKS33 numeric(14, 4),
  GHKS34 numeric(14, 4),
  GHKS35 numeric(14, 4),
  GHKS36 numeric(14, 4),
  GHKS37 numeric(14, 4),
  GHKS38 numeric(14, 4),
  GHKS39 numeric(14, 4),
  GHKS40 numeric(14, 4),
  GHKS41 numeric(14, 4),
  GHKS42 numeric(14, 4),
  GHKS43 numeric(14, 4),
  GHKS44 numeric(14, 4),
  GHKS45 numeric(14, 4),
  GHKS46 numeric(14, 4),
  GHKS47 numeric(14, 4),
  GHKS48 numeric(14, 4),
  GHKS49 numeric(14, 4),
  GHKS50 numeric(14, 4),
  GHKS51 numeric(14, 4),
  GHKS52 numeric(14, 4),
  GHKS53 numeric(14, 4),
  GHKS54 numeric(14, 4),
  GHKS55 numeric(14, 4),
  GHKS56 numeric(14, 4),
  GHKS57 numeric(14, 4),
  GHKS58 numeric(14, 4),
  GHKS59 numeric(14, 4),
  GHKS60 numeric(14, 4),
  GHKS61 numeric(14, 4),
  GHKS62 numeric(14, 4),
  GHKS63 numeric(14, 4),
  GHKS64 numeric(14, 4),
  GHKS65 numeric(14, 4),
  GHKS66 numeric(14, 4),
  GHKS67 numeric(14, 4),
  GHKS68 numeric(14, 4),
  GHKS69 numeric(14, 4),
  GHKS70 numeric(14, 4),
  GHKS71 numeric(14, 4),
  GHKS72 numeric(14, 4),
  GHKS73 numeric(14, 4),
  GHKS74 numeric(14, 4),
  GHKS75 numeric(14, 4),
  GHKS76 numeric(14, 4),
  GHKS77 numeric(14, 4),
  GHKS78 numeric(14, 4),
  GHKS79 numeric(14, 4),
  GHKS80 numeric(14, 4),
  BEIZHU varchar(100),
  BEIZH1 varchar(100),
  BEIZH2 varchar(100),
  BEIZH3 varchar(100),
  BEIZH4 varchar(100),
  BEIZH5 varchar(100),
  BEIZH6 varchar(100)
);
create index BM_GHKSTJ_ID on BM_GHKSTJ (ID0000, DYID00);

-- Work-injury declarations of a stay's charges: GSDJH0 the registration
-- number, DJLSH0 the declaration's serial at the fund, FYSBRQ the day it was
-- declared, CXSBRQ the day it was cancelled (empty while valid).
create table ZY_GSSBDJ (
  ZYID00 bigint not null,
  CARDNO varchar(40),
  ZYLSH0 varchar(40),
  GSDJH0 varchar(40),
  DJLSH0 varchar(40),
  FYSBRQ varchar(8),
  CXSBRQ varchar(8)
);
create index ZY_GSSBDJ_ZY on ZY_GSSBDJ (ZYID00, GSDJH0);

-- Applications to reduce a stay's charges: SQZT00 '0' awaiting review, '1'
-- approved, '2' refused.
create table ZY_FYJMSQ (
  SQID00 bigint primary key,
  ZYID00 bigint not null,
  BRID00 bigint,
  JMJE00 numeric(14, 4) default 0,
  JMYY00 varchar(200),
  SQZT00 varchar(1) default '0',
  SQR000 integer,
  SQRQ00 varchar(8),
  SQSJ00 varchar(8),
  SPR000 integer,
  SPRQ00 varchar(8),
  SPSJ00 varchar(8)
);
create sequence SQ_ZY_FYJMSQ_SQID00;
create index ZY_FYJMSQ_ZY on ZY_FYJMSQ (ZYID00, SQZT00);

-- Registrations made while a patient is in hospital; JLLB00 '1' a trauma
-- registration, TSJCJG its text.
create table ZY_RYDJB0 (
  ZYID00 bigint not null,
  JLLB00 varchar(1) default '1',
  TSJCJG varchar(200),
  DJR000 integer,
  DJRQ00 varchar(8),
  DJSJ00 varchar(8),
  XGR000 integer,
  XGRQ00 varchar(8),
  XGSJ00 varchar(8)
);
create index ZY_RYDJB0_ZY on ZY_RYDJB0 (ZYID00, JLLB00);

-- Approvals to charge a drug (YPNM00) or an item (SFXMID) to a stay's
-- insurance for a period; ZFRQ00 '20991231' while the approval stands.
create table YK_YBMLSP (
  LSH000 bigint primary key,
  BRID00 bigint,
  BRXM00 varchar(40),
  ZYID00 bigint,
  BRBLH0 varchar(40),
  ZYH000 varchar(12),
  MZZYBZ varchar(1) default '1',
  KSSYRQ varchar(8),
  KSSYSJ varchar(8),
  JSSYRQ varchar(8),
  JSSYSJ varchar(8),
  SPBM00 integer,
  SPR000 integer,
  SPJG00 varchar(1) default '1',
  SPRQ00 varchar(8),
  SPSJ00 varchar(8),
  SPLB00 varchar(1) default '0',
  SFXMID bigint default 0,
  YPNM00 bigint default 0,
  SPSL00 numeric(14, 4),
  SPJE00 numeric(14, 4),
  DW0000 varchar(20),
  ZHL000 numeric(14, 4),
  BZ0000 varchar(200),
  SPBZ00 varchar(200),
  ZFRQ00 varchar(8) default '20991231',
  ZFSJ00 varchar(8),
  ZFR000 integer
);
create sequence SQ_YK_YK_YBMLSP_LSH000;
create index YK_YBMLSP_ZY on YK_YBMLSP (ZYID00, ZFRQ00);
