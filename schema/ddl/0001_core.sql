-- The system tables of the application core: systems, database users,
-- operators, cards, connection and error logs, named counters.
-- Dates are 'YYYYMMDD' texts and times 'HH24:MI:SS' texts throughout.

create table DUAL (DUMMY varchar(1));
insert into DUAL (DUMMY) values ('X');

-- One row per system of the hospital information system.
create table XT_YYXT00 (
  XTDM00 varchar(10) primary key,
  XTMC00 varchar(60),
  DLFS00 varchar(1) default '0',
  MMXSF0 varchar(2) default '1',
  XTBB00 varchar(40),
  BBXH00 varchar(40),
  BMXZ00 varchar(100)
);

-- Database accounts the second connection stage reads its password from.
create table XT_DBMS00 (
  SJKYH0 varchar(30) not null,
  SYZT00 varchar(1) default '1',
  SJKKL0 varchar(200),
  SJKMM0 varchar(200),
  DBBB00 varchar(40)
);

create table XT_YYXX00 (
  YYID00 varchar(20) primary key,
  YYMC00 varchar(100),
  YYJC00 varchar(40)
);

create table BM_BMBM00 (
  BMBH00 integer primary key,
  BMMC00 varchar(60) not null,
  YYID00 varchar(20),
  BMXZ00 varchar(10),
  PYSM00 varchar(30),
  WBSM00 varchar(30),
  ZFPB00 varchar(1) default '0'
);

-- Employees; CZBZ00 '1' marks an active operator.
create table BM_YGBM00 (
  YGBH00 integer primary key,
  XKH000 varchar(20),
  XM0000 varchar(40),
  BMBH00 integer,
  CZBZ00 varchar(1) default '1',
  YHKL00 varchar(40),
  DLMM00 varchar(100),
  PYSM00 varchar(30),
  WBSM00 varchar(30)
);
create index BM_YGBM00_XKH on BM_YGBM00 (XKH000);

-- Cards of patients and employees; ZT0000 '1' marks a valid card.
create table IC_YHXX00 (
  ICKH00 varchar(40) not null,
  YGBH00 integer,
  BRID00 bigint,
  ICKMM0 varchar(100),
  ZT0000 varchar(1) default '1'
);
create index IC_YHXX00_KH on IC_YHXX00 (ICKH00);
create index IC_YHXX00_YG on IC_YHXX00 (YGBH00);

-- Connection log: two rows per successful connection (one per stage).
create table XT_XTLJ00 (
  IP0000 varchar(40),
  XTDM00 varchar(10),
  PROGRAM varchar(200),
  SID000 varchar(40),
  SERIAL varchar(40),
  LJRQ00 varchar(8),
  LJSJ00 varchar(8),
  BZ0000 varchar(200)
);

create table XT_ERROR0 (
  E_ID00 bigint primary key,
  E_YGBH integer,
  E_NAME varchar(40),
  E_JSJ0 varchar(100),
  E_XTDM varchar(10),
  E_MSG0 text
);
create sequence SQ_XT_ERROR0_E_ID00;

-- Named counters behind SP_XT_SEQ000: the last value issued and the width
-- the number is written in. Numbers given back wait in XT_SEQHS0.
create table XT_SEQ000 (
  NAME00 varchar(30) primary key,
  VALUE0 bigint not null default 0,
  CDDU00 integer not null default 0,
  QZ0000 varchar(10) default ''
);
create table XT_SEQHS0 (
  NAME00 varchar(30) not null,
  VALUE0 varchar(40) not null,
  primary key (NAME00, VALUE0)
);
insert into XT_SEQ000 (NAME00, VALUE0, CDDU00) values ('ZYH000', 0, 8);
insert into XT_SEQ000 (NAME00, VALUE0, CDDU00) values ('MRN000', 0, 8);
