-- Beds of the wards. CH0000 carries the ward's bed prefix; CWZT00 '0' free,
-- '1' taken, '2' reserved by a patient besides his own bed (ZYID00 the stay
-- holding it).
create table BM_CWK000 (
  CH0000 varchar(10) not null primary key,
  BQH000 integer not null,
  FJH000 varchar(10),
  CWDJMC varchar(20),
  CWF000 numeric(12, 2) default 0,
  CWYJ00 numeric(12, 2) default 0,
  CWZT00 varchar(1) default '0',
  ZYID00 bigint
);
create index BM_CWK000_BQ on BM_CWK000 (BQH000);
create view VW_BM_CWK000 as
  select CH0000, BQH000, FJH000, CWDJMC, CWF000, CWYJ00, CWZT00, ZYID00 from BM_CWK000;
-- The free beds an admission may choose, with their ward's name.
create view VW_ZY_CWK000 as
  select c.CH0000, c.BQH000, b.BMMC00 as BQMC00, c.FJH000, c.CWDJMC, c.CWF000
    from BM_CWK000 c join BM_BMBM00 b on b.BMBH00 = c.BQH000
   where NVL(c.CWZT00, '0') = '0';

-- Who may stand guarantor (BZ0000 '1') or approve allowed arrears ('2'), up
-- to which amount, with the password (EncodePassword) that confirms a
-- guarantee in their name.
create table ZY_DBQXB0 (
  YGBH00 integer not null,
  BZ0000 varchar(1) not null,
  DBJE00 numeric(12, 2) default 0,
  YYJE00 numeric(12, 2) default 0,
  DBKL00 varchar(100),
  primary key (YGBH00, BZ0000)
);
-- The guarantor lookup's columns first: name, badge, pinyin, wubi,
-- department, then the employee number.
create view VW_ZY_DBQXB0 as
  select y.XM0000 as ZWXM00, y.XKH000, y.PYSM00, y.WBSM00, b.BMMC00, q.YGBH00, q.DBKL00, q.BZ0000,
         '' as XB0000, q.DBJE00, q.YYJE00, q.DBJE00 - q.YYJE00 as SYJE00, y.XM0000 as ZWMC00
    from ZY_DBQXB0 q join BM_YGBM00 y on y.YGBH00 = q.YGBH00
    left join BM_BMBM00 b on b.BMBH00 = y.BMBH00;

-- The fee categories in use.
create view VW_BM_BRFBB0 as
  select FBBH00, FBMC00, SFDYFP, PY0000, WB0000, SFCFFP, XH0000, SFYX00 from BM_BRFBB0
   where NVL(SFYX00, 'Y') = 'Y';
