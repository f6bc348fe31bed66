-- What the patient finder reads and the blood donations of a stay.
--
-- The patient view: every patient column with the fee category's name and,
-- for an insured patient, the insurance category's centre name (YBMC00) and
-- whether its personal account counts as paid (SFJSDW). The finder lists it,
-- the admission forms load a known patient from it.
create view VW_ZY_BRXX00 as
select a.BRID00, a.CZRQ00, a.MRN000, a.BRBLH0, a.BRXM00, a.BRXB00, a.BRCSRQ, a.FBBH00, f.FBMC00, a.YBLB00,
       a.YBBRLB, a.YBKH00, a.YBID00, a.YBZYH0, a.GSDJH0, a.BRZTQK, a.BRGFZH, a.BRZJLX, a.BRZJBH, a.ZJXXLY,
       a.BRMZ00, a.BRGJ00, a.TSSXMC, a.BRLXXM, a.BRLXDH, a.GZDWDH, a.BRGRDH, a.BRJTDZ, a.BRXZDZ, a.BRSZSF,
       a.BRSZS0, a.BRSZZ0, a.BRSZC0, a.BRXZSF, a.BRXZS0, a.BRXZZ0, a.BRXZC0, a.BRYB00, a.TYDWID, a.TYDWMC,
       a.BRXX00, a.BRHYZK, a.BRZY00, a.BRDYFW, a.JG0000, a.BRDH00, a.BRYB01, a.BRLXGX, a.BRLXDZ, a.BRJKQK,
       a.BRLX00, a.FWBJ00, a.XZQH00, a.BJJBIE, a.SFYB00, a.HZDWMC, a.CZY000, a.CZYXM0, a.TTBRID, a.TTLX00,
       a.SFSY00, a.SFBJ00, a.ZYZT00, a.SFYX00, l.YBMC00, l.SFJSDW
from BM_BRXXB0 a
  left join BM_BRFBB0 f on f.FBBH00 = a.FBBH00
  left join IC_YBBRLB l on l.YBLB00 = a.YBLB00 and l.FBBH00 = a.FBBH00;

-- Admission requests the doctors' module writes (住院申请): the patient, the
-- day of the request (SQRQ00), the ward (BQH000), department (KSH000) and bed
-- (CH0000) asked for, the diagnosis (ZDM000 code, ZDMC00 name) and the
-- requesting doctor (YSGZH0). JSBZ00 '0' while no admission has used it.
create table YS_BRZYSQ (
  BRID00 bigint not null,
  SQRQ00 varchar(8) not null,
  BQH000 integer,
  KSH000 integer,
  CH0000 varchar(10),
  ZDM000 varchar(20),
  ZDMC00 varchar(200),
  YSGZH0 integer,
  JSBZ00 varchar(1) default '0'
);
create index YS_BRZYSQ_BR on YS_BRZYSQ (BRID00, JSBZ00);
create index YS_BRZYSQ_RQ on YS_BRZYSQ (SQRQ00, JSBZ00);

-- Outpatient prescriptions the pharmacy module keeps (门诊处方): serial
-- CFLSH0, the patient and the outpatient visit (GHID00) with its department
-- (GHKS00), its state in the pharmacy's workflow (CFZT00), the day it was
-- entered (SRRQ00 'YYYYMMDD') and, for a prescription that takes back
-- another, the one it takes back (BCCFH0).
create table YF_MZCF00 (
  CFLSH0 bigint primary key,
  BRID00 bigint not null,
  GHID00 bigint,
  GHKS00 integer,
  CFZT00 varchar(1) not null,
  SRRQ00 varchar(8) not null,
  BCCFH0 bigint
);
create index YF_MZCF00_BR on YF_MZCF00 (BRID00, SRRQ00);
create index YF_MZCF00_BC on YF_MZCF00 (BCCFH0);

-- Outpatient charge documents (门诊收费单), whose lines are SF_FYMX00: the
-- patient, the outpatient visit (MZID00) and the settlement that paid it
-- (JZDH00, 0 while unsettled).
create table SF_BRFY00 (
  DJH000 bigint primary key,
  BRID00 bigint not null,
  MZID00 bigint,
  JZDH00 bigint default 0
);
create index SF_BRFY00_BR on SF_BRFY00 (BRID00, JZDH00);

-- Blood given for a stay (献血信息), by the patient or by relatives and
-- friends: row ID0000 (from SQ_ZY_XYBRXX_ID0000), the patient, the stay and
-- its inpatient number, the donor's name, identity number and telephone, the
-- relation to the patient (BRJSGX), the quantity with its unit and the
-- donation day (XXRQ00 'YYYYMMDD'); BXRQ00 the day it was reimbursed.
create table ZY_XYBRXX (
  ID0000 bigint primary key,
  BRID00 bigint,
  ZYID00 bigint,
  ZYH000 varchar(12),
  XM0000 varchar(40),
  BRZJBH varchar(40),
  BRLXDH varchar(40),
  BRJSGX varchar(20),
  XXSL00 numeric(14, 4),
  XXDW00 varchar(10),
  XXRQ00 varchar(8),
  BXRQ00 varchar(8)
);
create index ZY_XYBRXX_ZYH on ZY_XYBRXX (ZYH000);
create sequence SQ_ZY_XYBRXX_ID0000 start with 1000;
