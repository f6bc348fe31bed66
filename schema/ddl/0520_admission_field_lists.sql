-- Two small lists the admission desk picks from by Space: the service
-- ranges kept in the general dictionary (list "服务半径"), and the system
-- dictionary whose list "LXRGX0" holds the relations a contact person may
-- have to the patient.
create view VW_BM_FWBJ00 as
  select BH0000 as QTLBBH, MC0000 as QTLBMC, PYSM00 as PY0000, WBSM00 as WB0000, XSXH00
    from BM_TYZD00
   where ZDMC00 = '服务半径' and YXBZ00 = '1';

-- The system dictionary: entries (BH0000, MC0000) of named lists (ZDBM00
-- the list's code, ZDMC00 its name).
create table XT_ZD0000 (
  ZDBM00 varchar(20) not null,
  ZDMC00 varchar(60) not null,
  BH0000 varchar(20) not null,
  MC0000 varchar(100) not null,
  PY0000 varchar(40),
  WB0000 varchar(40),
  XSXH00 integer,
  YXBZ00 varchar(1) default '1',
  primary key (ZDBM00, BH0000)
);

-- Insured-person classes by name (what the insurance account query matches
-- the insurer's work status to), whether the class may run into arrears, and
-- the fee category of the class.
alter table BM_YBBRLB add column BRLBMC varchar(60);
alter table BM_YBBRLB add column YBQFBZ varchar(1);
alter table BM_YBBRLB add column FBBH00 integer;
