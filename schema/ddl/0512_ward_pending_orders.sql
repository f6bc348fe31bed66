-- What the wards and the pharmacy have ordered for a stay and not yet charged,
-- as the deposit desk's pending panel reads it.

-- Pharmacy prescriptions of a stay (CFZT00 '0' not yet charged; BCCFH0 the
-- prescription a reversal reverses; SFXJJZ '1' settled in cash at once).
create table if not exists YF_ZYCF00 (
  CFLSH0 bigint primary key,
  ZYID00 bigint,
  BRID00 bigint,
  CFZJE0 numeric(14, 4) default 0,
  CFZT00 varchar(1) default '0',
  BCCFH0 bigint,
  SFXJJZ varchar(1) default '0'
);
create index if not exists YF_ZYCF00_ZY on YF_ZYCF00 (ZYID00, CFZT00);

-- Drug requests of the wards to the pharmacy (FYBZ00 '0' not dispensed,
-- QLZT00 '0' not drawn; CXBZ00 'Z' a request, '+' an addition, '-' a return).
create table YF_YZYPSQ (
  SQID00 bigint primary key,
  ZYID00 bigint,
  YPMC00 varchar(100),
  YPGG00 varchar(60),
  YPZSL0 numeric(14, 4) default 0,
  LSDJ00 numeric(14, 4) default 0,
  CXBZ00 varchar(1) default 'Z',
  FYBZ00 varchar(1) default '0',
  QLZT00 varchar(1) default '0'
);
create index YF_YZYPSQ_ZY on YF_YZYPSQ (ZYID00);

-- The wards' running drug orders (YZZT00 '1' running) that an extraction
-- turns into requests.
create table BQ_YPYZ00 (
  YZID00 bigint primary key,
  ZYID00 bigint,
  YPMC00 varchar(100),
  YPGG00 varchar(60),
  YPZSL0 numeric(14, 4) default 0,
  LSDJ00 numeric(14, 4) default 0,
  YZZT00 varchar(1) default '1'
);
create index BQ_YPYZ00_ZY on BQ_YPYZ00 (ZYID00);

-- Extracted drug orders: one batch (ID0000) per extraction, its requested
-- drugs and the orders it took (SJBZ00 '1' extracted).
create table BQ_YZYPSQ (
  ID0000 bigint not null,
  ZYID00 bigint,
  YZID00 bigint,
  YPMC00 varchar(100),
  YPGG00 varchar(60),
  YPZSL0 numeric(14, 4) default 0,
  LSDJ00 numeric(14, 4) default 0
);
create index BQ_YZYPSQ_ID on BQ_YZYPSQ (ID0000);
create table BQ_ZBTQYZ (
  ID0000 bigint not null,
  YZID00 bigint,
  SJBZ00 varchar(1) default '1'
);
create index BQ_ZBTQYZ_ID on BQ_ZBTQYZ (ID0000);
create sequence SQ_BQ_YZYPSQ_ID0000 start with 1000;

-- Extra fees that go with an order (a fee SFJE00 times CS0000).
create table BQ_YZFJXM (
  YZID00 bigint not null,
  ZYID00 bigint,
  SFJE00 numeric(14, 4) default 0,
  CS0000 numeric(14, 4) default 0
);
create index BQ_YZFJXM_YZ on BQ_YZFJXM (YZID00);
create view VW_BQ_YXFJXM as select YZID00, ZYID00, SFJE00, CS0000 from BQ_YZFJXM;

-- Order executions; JZBZ00 '0' not yet charged.
create table BQ_YZZXJL (
  ZXID00 bigint primary key,
  YZID00 bigint,
  ZYID00 bigint,
  JZBZ00 varchar(1) default '0'
);
create view VW_BQ_YZZXJL_WZX as select ZXID00, YZID00, ZYID00 from BQ_YZZXJL where JZBZ00 = '0';

-- Running bed-side items charged day by day (XMLB00 '0'), from QSRQ00 until
-- TZRQ00, last charged on GZRQ00.
create table BQ_BRJZXM (
  JZXMID bigint primary key,
  ZYID00 bigint,
  XMMC00 varchar(100),
  DW0000 varchar(20),
  XMLB00 varchar(1) default '0',
  QSRQ00 varchar(8),
  TZRQ00 varchar(8),
  GZRQ00 varchar(8),
  CS0000 numeric(14, 4) default 1,
  SFJE00 numeric(14, 4) default 0
);
create view VW_BQ_BRJZXM as
select JZXMID, ZYID00, XMMC00, DW0000, XMLB00, QSRQ00, TZRQ00, GZRQ00, CS0000, SFJE00 from BQ_BRJZXM;

-- Medical-tech orders of the wards (YZZT00 '1' running, TQRQ00 set once
-- extracted; CLBZ00 '0' a daily order counted from QYRQ00) and the prices of
-- the treatment items they order.
create table BQ_YJYZ00 (
  YZID00 bigint primary key,
  ZYID00 bigint,
  ZLXMID bigint,
  MCSL00 numeric(14, 4) default 1,
  CLBZ00 varchar(1) default '1',
  QYRQ00 varchar(8),
  YZZT00 varchar(1) default '1',
  TQRQ00 varchar(8)
);
create table ZS_ZLXMSF (
  ZLXMID bigint not null,
  SFXMID bigint not null,
  SFJE00 numeric(14, 4) default 0,
  primary key (ZLXMID, SFXMID)
);
create view VW_ZS_ZLXMSF as select ZLXMID, SFXMID, SFJE00 from ZS_ZLXMSF;

-- Medical-tech documents not yet charged (SFDJH0 0) nor reversed (CXDJH0 null).
create table if not exists YJ_YW0000 (
  YJDJH0 bigint primary key,
  ZYID00 bigint,
  XMMC00 varchar(100),
  DW0000 varchar(20),
  SL0000 numeric(14, 4) default 1,
  ZJE000 numeric(14, 4) default 0,
  CXDJH0 bigint,
  SFDJH0 bigint default 0
);
create view VW_ZY_YJYW00 as select YJDJH0, ZYID00, XMMC00, DW0000, SL0000, ZJE000, CXDJH0, SFDJH0 from YJ_YW0000;

-- The pending items of a stay by name: running bed-side items and
-- medical-tech documents not yet charged.
create view VW_ZY_DJZXMJE as
select ZYID00, XMMC00, DW0000, CS0000 as SL0000, CS0000 * SFJE00 as HJJE00
  from BQ_BRJZXM where TZRQ00 is null and XMLB00 = '0'
union all
select ZYID00, XMMC00, DW0000, SL0000, ZJE000 as HJJE00
  from YJ_YW0000 where CXDJH0 is null and SFDJH0 = 0;
