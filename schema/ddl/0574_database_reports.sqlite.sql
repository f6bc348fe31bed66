-- Spreadsheet reports defined in the database: XT_BBMC00 one row a report
-- (its template workbook in BBMB00, the display SQL XSSJY0, where the data
-- starts QSHS00/QSLS00, how many columns XSLS00 shows, SYBZ00 "1" when the
-- stored template is in use), XT_BBCS00 its parameters (BBCSXH 0 to 20).
create table XT_BBMC00 (
  BBXH00 bigint primary key,
  BBMC00 varchar(40) not null,
  BBLX00 integer default 0,
  BBMB00 blob,
  MBMC00 varchar(60),
  SJLY00 varchar(40),
  XSSJY0 varchar(4000),
  PXZD00 varchar(30),
  QSBT00 integer default 1,
  QSHS00 integer default 1,
  QSLS00 integer default 1,
  XSLS00 integer default 0,
  SYBZ00 varchar(1) default '1'
);
create table XT_BBCS00 (
  BBXH00 bigint not null,
  BBCSXH integer not null,
  GCCSXH integer default 0,
  CSMC00 varchar(40),
  ZDDM00 varchar(40),
  CSLX00 varchar(20),
  MRZ000 varchar(100),
  SFGL00 varchar(1) default '0',
  XSZDDM varchar(40),
  XSZDMC varchar(40),
  SJLY00 varchar(2000),
  primary key (BBXH00, BBCSXH)
);
