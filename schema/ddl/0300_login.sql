-- The login and the session's life: the login log, registered workstations,
-- cashier windows and their operation log, the operators' groups and the
-- department rights the login dialog reads, and the columns of the operator,
-- department and hospital rows it needs.
-- Tables other modules may define too are created only when missing.

-- The login log: one row per login, stamped when the operator leaves.
create table XT_XTRZ00 (
  LSH000 bigint primary key,
  YGBH00 integer,
  DLJSJ0 varchar(100),
  XTDM00 varchar(10),
  JCID00 varchar(40),
  BZ0000 varchar(100),
  DLKS00 integer,
  DLRQ00 varchar(8),
  DLSJ00 varchar(8),
  TCRQ00 varchar(8),
  TCSJ00 varchar(8)
);
create index XT_XTRZ00_YG on XT_XTRZ00 (YGBH00, DLRQ00);
create sequence SQ_XT_XTRZ00_LSH000;

-- Registered workstations: ZT0000 '1' logged in, '0' free.
create table if not exists XT_SQIPDZ (
  JQBH00 integer primary key,
  IP0000 varchar(40),
  JQMC00 varchar(60),
  ZT0000 varchar(1) default '0'
);

-- Cashier windows: ZT0000 '0' in use, '2' released, other values free.
create table if not exists BM_CKBM00 (
  CKBH00 integer primary key,
  CKMC00 varchar(40),
  BMBH00 integer,
  FLAG00 varchar(1) default '1',
  JQBH00 integer,
  ZT0000 varchar(1) default '1',
  CZY000 integer
);

-- The operation log.
create table if not exists XT_XTCZRZ (
  CZID00 bigint primary key,
  CZTable varchar(40),
  CZLX00 integer,
  CZRYBM integer,
  CZNR00 varchar(500),
  DATAID bigint,
  CZRQ00 varchar(8),
  CZSJ00 varchar(8)
);
create sequence SQ_XT_XTCZRZ_ID0000;

-- Groups of operators, the modules of each group (a group holding a module
-- of a system holds the system), department rights.
create table XT_XTZB00 (
  ZBDM00 varchar(20) not null,
  ZBMC00 varchar(60),
  ZBJB00 varchar(10)
);
create table XT_YHZB00 (
  YGBH00 integer not null,
  ZBDM00 varchar(20) not null
);
create table XT_ZBQX00 (
  ZBDM00 varchar(20) not null,
  XTDM00 varchar(10) not null,
  MKDM00 varchar(40) not null
);
create table XT_YHBMQX (
  XTDM00 varchar(10) not null,
  YGBH00 integer not null,
  BMBH00 integer not null,
  PLXH00 integer default 0
);

-- Person records; CZRQ00 of an operator's record is the operator's creation date.
create table if not exists BM_BRXXB0 (
  BRID00 bigint primary key,
  CZRQ00 varchar(8)
);

alter table BM_YGBM00 add column ZWXM00 varchar(40);
alter table BM_YGBM00 add column YHKL01 varchar(40);
alter table BM_YGBM00 add column MMQRRQ varchar(8);
alter table BM_YGBM00 add column BRID00 bigint;

alter table BM_BMBM00 add column FLAG00 varchar(1) default '1';
alter table BM_BMBM00 add column BH0000 varchar(20);

alter table XT_YYXX00 add column FLAG00 varchar(1) default '1';
alter table XT_YYXX00 add column YYQC00 varchar(100);
alter table XT_YYXX00 add column YYBZ10 varchar(40);
alter table XT_YYXX00 add column YYBZ20 varchar(40);
