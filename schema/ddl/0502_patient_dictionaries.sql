-- Dictionaries of patient admission: the address dictionary and the
-- contracted units.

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
