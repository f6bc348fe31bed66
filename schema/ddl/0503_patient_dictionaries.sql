-- Dictionaries of patient admission: the address dictionary, the contracted
-- units, what the outpatient module keeps of scheduled admissions, and the
-- ward list.

-- The address dictionary: provinces (ZDLB00 1), cities or counties (2),
-- towns (3) and villages (4), each under its parent entry FJDID0 (0 = an
-- entry without parent, offered under every parent). SFYX00 'Y' a valid
-- entry; SFMRZ0 '0' the default entry of its level. PY0000/WB0000 the
-- pinyin and wubi initials the lookup searches.
create table BM_BRXXZD (
  XXZDID bigint primary key,
  MC0000 varchar(100) not null,
  PY0000 varchar(40),
  WB0000 varchar(40),
  ZDLB00 integer not null,
  FJDID0 bigint default 0 not null,
  SFYX00 varchar(1) default 'Y',
  SFMRZ0 varchar(1) default '1'
);
create index BM_BRXXZD_LB on BM_BRXXZD (ZDLB00, FJDID0);
create sequence SQ_BM_BRXXZD_XXZDID start with 1000;

-- Contracted units (特约单位): employers and organisations whose patients the
-- hospital admits on the unit's account (BM_BRXXB0.TYDWID = DWID00). DWBH00
-- the unit's code, PY0000/WB0000 its pinyin and wubi initials, DWMC00 the
-- short and DWQC00 the full name, DWZH00/KHYH00 its bank account and bank,
-- DWZL00 the kind of unit; SFYX00 'Y' a unit in use.
create table BM_TYDWB0 (
  DWID00 varchar(20) primary key,
  DWBH00 varchar(20) not null,
  PY0000 varchar(40),
  WB0000 varchar(40),
  DWMC00 varchar(100) not null,
  DWQC00 varchar(200),
  DWZH00 varchar(60),
  KHYH00 varchar(100),
  DWZL00 varchar(40),
  SFYX00 varchar(1) default 'Y'
);
create index BM_TYDWB0_BH on BM_TYDWB0 (DWBH00);

-- What the outpatient module keeps of a scheduled admission (择日住院): the
-- outpatient registrations for it (GHID00, on GHRQ00, number GHH000 in
-- department GHKSMC) and the outpatient charge lines (SF_FYMX00, document
-- DJH000, item XMBH00/XMMC00, price, quantity and amount, ordering and
-- executing department and doctor). ZRZYLS is the serial of the move that
-- took a row over to the inpatient stay; 0 while not moved.
create table MZ_ZRZYGH (
  GHID00 bigint primary key,
  BRID00 bigint not null,
  GHRQ00 varchar(8) not null,
  GHH000 varchar(20),
  GHKSMC varchar(60),
  XM0000 varchar(40),
  XB0000 varchar(4),
  ZRZYLS bigint default 0
);
create index MZ_ZRZYGH_BR on MZ_ZRZYGH (BRID00);
create view VW_ZY_MZZRGH as
  select GHID00, BRID00, GHRQ00, GHH000, GHKSMC, XM0000, XB0000, ZRZYLS from MZ_ZRZYGH;

create table SF_FYMX00 (
  MXID00 bigint primary key,
  DJH000 bigint not null,
  BRID00 bigint not null,
  CZRQ00 varchar(8) not null,
  XMBH00 bigint,
  XMMC00 varchar(200),
  XMDJ00 numeric(14,4),
  XMSL00 numeric(14,4),
  HJJE00 numeric(14,4),
  KDKS00 integer,
  KDYS00 integer,
  ZXKS00 integer,
  ZXYS00 integer,
  ZRZYLS bigint default 0
);
create index SF_FYMX00_BR on SF_FYMX00 (BRID00, CZRQ00);
create index SF_FYMX00_DJ on SF_FYMX00 (DJH000);

-- The ward list of the admission and billing forms: the departments of kind
-- '9' with their codes and branch; CZBZ00 '2' marks a ward no longer in use
-- (the lists leave it out) and BH0000, the order of the lists, is the ward's
-- code (its number when it has none).
create view VW_ZY_BQMC00 as
  select BMBH00, BMMC00, PYSM00, WBSM00, BMXZ00, CZBZ00, YYID00, PXXH00,
         coalesce(BH0000, cast(BMBH00 as varchar(20))) BH0000
  from BM_BMBM00
  where BMXZ00 = '9';
