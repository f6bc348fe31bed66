-- The ward-side records of a stay kept at the cashier's office: its
-- diagnoses with their category and suspected-diagnosis codes, its operations
-- with their anaesthesia, and what a bed change reads: the doctors and
-- nursing levels a ward offers and its free beds with the nurse and doctors
-- each is assigned to.

-- Diagnosis categories ('2' admission, '3' the main discharge diagnosis, '4'
-- other) and whether a diagnosis is only suspected.
create table XT_ZDLB00 (
  DM0000 varchar(2) not null primary key,
  MC0000 varchar(40)
);
create table XT_SFYZ00 (
  DM0000 varchar(2) not null primary key,
  MC0000 varchar(40)
);

-- A stay's diagnoses with the names of their codes and of the operator who
-- entered them (YGBH00 is that operator's number, LRR000). The outcome
-- table carries no key of its own, so its name is read by sub-query.
create view VW_BQ_BRZDXX as
  select a.ID0000, a.BRID00, a.ZYID00, a.ZDLB00,
         (select max(l.MC0000) from XT_ZDLB00 l where l.DM0000 = a.ZDLB00) as ZDLBMC,
         a.ZDM000, a.ZDMC00, a.ZDRQ00, a.ZDSJ00, a.ZLXG00,
         (select max(x.MC0000) from XT_ZLXG00 x where x.DM0000 = a.ZLXG00) as ZLXGMC,
         a.SFYZ00,
         (select max(s.MC0000) from XT_SFYZ00 s where s.DM0000 = a.SFYZ00) as SFYZMC,
         (select NVL(y.ZWXM00, y.XM0000) from BM_YGBM00 y where y.YGBH00 = a.LRR000) as ZWXM00,
         a.LRR000 as YGBH00
    from BQ_BRZDXX a;

-- The operation catalogue and the anaesthesia methods; YXBZ00 '1' in use.
create table BM_SSZD00 (
  SSBH00 varchar(20) not null primary key,
  SSMC00 varchar(100),
  PYSM00 varchar(30),
  WBSM00 varchar(30),
  YXBZ00 varchar(1) default '1'
);
create view VW_BQ_SSZD00 as
  select SSBH00, SSMC00, PYSM00, WBSM00 from BM_SSZD00 where NVL(YXBZ00, '1') = '1';
create table BM_MZZD00 (
  MZBH00 varchar(20) not null primary key,
  MZMC00 varchar(40),
  PYSM00 varchar(30),
  WBSM00 varchar(30)
);

-- The operations of a stay as the ward records them: each row keyed by
-- ID0000 (SQ_BQ_SSMZXX_ID0000, the same number as SSID00 for a row the
-- ward writes), the operation and anaesthesia codes with their names, and
-- the operator who entered it. Rows written before carry their SSID00.
alter table BQ_SSMZXX add column ID0000 bigint;
alter table BQ_SSMZXX add column BRID00 bigint;
alter table BQ_SSMZXX add column SSBH00 varchar(20);
alter table BQ_SSMZXX add column MZBH00 varchar(20);
alter table BQ_SSMZXX add column MZMC00 varchar(40);
alter table BQ_SSMZXX add column YGBH00 integer;
update BQ_SSMZXX set ID0000 = SSID00;
create unique index BQ_SSMZXX_ID on BQ_SSMZXX (ID0000);
create sequence SQ_BQ_SSMZXX_ID0000;

-- Doctors (employees whose kinds include '1'): a resident with his
-- department, and the doctors who lead the ward rounds (attending and
-- director). The lookups read the number as the fifth column.
create view VW_BQ_ZYYS00 as
  select NVL(y.ZWXM00, y.XM0000) as ZWXM00, y.XKH000, y.PYSM00, y.WBSM00, y.YGBH00, y.BMBH00
    from BM_YGBM00 y
   where NVL(y.CZBZ00, '1') = '1' and y.YGXZ00 like '%1%';
create view VW_BQ_CFYS00 as
  select NVL(y.ZWXM00, y.XM0000) as ZWXM00, y.XKH000, y.PYSM00, y.WBSM00, y.YGBH00
    from BM_YGBM00 y
   where NVL(y.CZBZ00, '1') = '1' and y.YGXZ00 like '%1%';

-- The nursing levels a ward orders for a placed patient.
create table BM_HLYZXM (
  ZLXMID bigint not null primary key,
  ZLXMJC varchar(40),
  YXBZ00 varchar(1) default '1'
);
create view VW_BQ_HLYZXM as
  select ZLXMID, ZLXMJC from BM_HLYZXM where NVL(YXBZ00, '1') = '1';

-- A bed's kind (CWXZ00: '编制' a regular bed, '加床' an extra one) and the
-- nurse and doctors it is assigned to: a patient placed in it gets them.
alter table BM_CWK000 add column CWXZ00 varchar(10);
alter table BM_CWK000 add column ZRHS00 integer;
alter table BM_CWK000 add column ZYYS00 integer;
alter table BM_CWK000 add column ZZYS00 integer;
alter table BM_CWK000 add column ZRYS00 integer;

-- The free beds of the wards, with their nurse and doctors by name.
create view VW_BQ_YXCW00 as
  select c.CH0000, c.BQH000, c.CWDJMC, c.FJH000, c.CWXZ00, c.CWF000, c.CWYJ00,
         c.ZRHS00, (select NVL(y.ZWXM00, y.XM0000) from BM_YGBM00 y where y.YGBH00 = c.ZRHS00) as ZRHSXM,
         c.ZYYS00, (select NVL(y.ZWXM00, y.XM0000) from BM_YGBM00 y where y.YGBH00 = c.ZYYS00) as ZYYSXM,
         c.ZZYS00, (select NVL(y.ZWXM00, y.XM0000) from BM_YGBM00 y where y.YGBH00 = c.ZZYS00) as ZZYSXM,
         c.ZRYS00, (select NVL(y.ZWXM00, y.XM0000) from BM_YGBM00 y where y.YGBH00 = c.ZRYS00) as ZRYSXM
    from BM_CWK000 c
   where NVL(c.CWZT00, '0') = '0';
