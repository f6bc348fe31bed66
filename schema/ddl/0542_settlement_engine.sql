-- What the settlement of a stay writes besides its settlement row: the ward
-- stays a cancelled admission closes, the lines a settlement took one by
-- one, and how the money due back left the hospital.

-- The wards a stay lay in: one row per ward (LDID00), from QSRQ00/QSSJ00
-- (moved in by QSR000) to JSRQ00/JSSJ00 (moved out, empty while there);
-- YXBZ00 '1' valid, '0' cancelled with the admission.
create table BQ_BRLDXX (
  LDID00 bigint primary key,
  ZYID00 bigint not null,
  BRID00 bigint,
  BQ0000 integer,
  KS0000 integer,
  CWH000 varchar(10),
  QSRQ00 varchar(8),
  QSSJ00 varchar(8),
  QSR000 integer,
  QSRXM0 varchar(40),
  JSRQ00 varchar(8),
  JSSJ00 varchar(8),
  YXBZ00 varchar(1) default '1'
);
create sequence SQ_BQ_BRLDXX_LDID00;
create index BQ_BRLDXX_ZY on BQ_BRLDXX (ZYID00, YXBZ00);

-- The charge lines a settlement took, one row per line (MXID00); JSBZ00 1
-- settled by it.
create table ZY_JZMXXM (
  JZDH00 bigint not null,
  MXID00 bigint not null,
  JSBZ00 integer default 1
);
create index ZY_JZMXXM_JZ on ZY_JZMXXM (JZDH00);
create index ZY_JZMXXM_MX on ZY_JZMXXM (MXID00);

-- The money due back of a settlement (XJYE00 cash, ZZYE00 transfer) and how
-- it went out: ZZTKDH the transfer document beside the cash one (XJDJH0);
-- YHKTKJ the part refunded to bank cards (YHKDJH its document, YHKMC0 the
-- card's bank, YHKLSH the terminal references), YHZZJE the part sent by bank
-- transfer (YHZZDH its document, YHZZYH the bank, YHZZLS its serial). What
-- is neither goes out in cash.
alter table ZY_JZB000 add column ZZTKDH bigint default 0;
alter table ZY_JZB000 add column YHKTKJ numeric(14, 4) default 0;
alter table ZY_JZB000 add column YHKDJH bigint default 0;
alter table ZY_JZB000 add column YHKMC0 varchar(100);
alter table ZY_JZB000 add column YHKLSH varchar(200);
alter table ZY_JZB000 add column YHZZJE numeric(14, 4) default 0;
alter table ZY_JZB000 add column YHZZDH bigint default 0;
alter table ZY_JZB000 add column YHZZYH varchar(100);
alter table ZY_JZB000 add column YHZZLS varchar(60);
create index ZY_JZB000_XJ on ZY_JZB000 (XJDJH0);
