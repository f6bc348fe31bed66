-- The medical-record front page a stay's insurer is sent.

-- The case-record department's summary of a stay (LSH000 the stay): the
-- admission route, the external cause of an injury, drug allergies, a planned
-- readmission within 31 days and the pathology diagnosis.
create table BA_BRZYXX (
  LSH000 bigint not null primary key,
  RYTJ00 varchar(20),
  SSZDWY varchar(200),
  SFYWGM varchar(10),
  GMYW00 varchar(200),
  ZZYJH0 varchar(10),
  ZZYMD0 varchar(200),
  BLZDBM varchar(20),
  BLH000 varchar(40)
);

-- The case-record department's coded operations of a stay (SSBRID the
-- patient, LSH000 the stay): code, name, date, anaesthesia with its
-- case-summary code, grade ('一级手术' .. '四级手术'), the surgeon, the two
-- assistants and the anaesthetist (employee numbers, ";"-separated lists)
-- and the incision and healing grade ('Ⅰ甲' .. 'Ⅲ丙').
create table BA_BRSSXX (
  ID0000 bigint not null primary key,
  LSH000 bigint not null,
  SSBRID bigint not null,
  SSM000 varchar(20),
  SSMC00 varchar(100),
  SSRQ00 varchar(8),
  MZFS00 varchar(40),
  MZBABH varchar(20),
  SSZL00 varchar(20),
  SSYS00 varchar(60),
  IYS000 varchar(60),
  IIYS00 varchar(60),
  MZYS00 varchar(60),
  QKYHDJ varchar(10)
);
create index BA_BRSSXX_BR on BA_BRSSXX (SSBRID, LSH000);
create view VW_ZY_BASSXX as
  select ID0000, LSH000, SSBRID, SSM000, SSMC00, SSRQ00, MZFS00, MZBABH, SSZL00, SSYS00, IYS000, IIYS00, MZYS00,
         QKYHDJ
    from BA_BRSSXX;

-- The insurer's operation codes (CM-3) by operation name.
create table XT_CM3000 (
  CM3000 varchar(20) not null,
  SSMC00 varchar(100) not null
);
create index XT_CM3000_MC on XT_CM3000 (SSMC00);

-- An anaesthesia method's code on the case summary.
alter table BM_MZZD00 add column MZBABH varchar(20);

-- A diagnosis's additional code (the external cause of an injury).
alter table BQ_BRZDXX add column FZBM00 varchar(20);
create view VW_ZY_BRZDXX as
  select ID0000, BRID00, ZYID00, ZDLB00, ZDM000, ZDMC00, ZDRQ00, ZLXG00, FZBM00 from BQ_BRZDXX;

-- The operating theatre's operations (SSDH00 its order number; MZZYBZ '1'
-- an inpatient's; SSZT00 '2' and '4' finished), the staff as employee
-- numbers and the incision and healing grade as the theatre writes it
-- ('Ⅰ/甲' .. 'Ⅲ/丙'). A stay's operation record copied from one keeps its
-- order number.
create table SS_YW0000 (
  SSDH00 varchar(20) not null primary key,
  BRID00 bigint,
  ZYGHID bigint,
  MZZYBZ varchar(1),
  SSZT00 varchar(1),
  CM3000 varchar(20),
  SSMC00 varchar(100),
  MZBH00 varchar(40),
  MZMC00 varchar(40),
  SSQSRQ varchar(8),
  CZY000 integer,
  SSZL00 varchar(20),
  SSYS00 varchar(60),
  IYS000 varchar(60),
  IIYS00 varchar(60),
  MZYS00 varchar(60),
  QKYHDJ varchar(10)
);
create index SS_YW0000_ZY on SS_YW0000 (ZYGHID);
alter table BQ_SSMZXX add column SSDH00 varchar(20);
create index BQ_SSMZXX_SSDH on BQ_SSMZXX (SSDH00);
create view VW_SS_YW0001 as
  select SSDH00, BRID00, ZYGHID, MZZYBZ, SSZT00, CM3000, SSMC00, MZBH00, MZMC00, SSQSRQ, CZY000
    from SS_YW0000;
-- A stay's finished inpatient operations as the theatre recorded them.
create view VW_ZS_SSYW00_BRSSXX as
  select s.ZYGHID as LSH000, s.SSDH00, s.CM3000 as SSBH00, s.SSMC00, s.SSQSRQ as SSRQ00, s.SSZL00, s.SSYS00,
         s.IYS000, s.IIYS00, s.MZYS00, s.QKYHDJ, m.MZBABH
    from SS_YW0000 s
    left join BM_MZZD00 m on m.MZBH00 = s.MZBH00
   where s.MZZYBZ = '1' and s.SSZT00 in ('2', '4');
