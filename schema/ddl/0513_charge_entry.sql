-- What charge entry reads and writes besides the stay tables: the account
-- categories, the stay view of the finders, the insurance patient categories,
-- newborns, the ward's prescriptions and the medical-technology documents as
-- charging sees them, the items' insurance terms and the item views of the
-- pickers, combined items, the departments' default items, and the stays'
-- eligible items of the restricted-use rule.

-- One row per stay with the names the finders and the working forms show.
-- LBBH00 the stay's account category (0 none); SFJSDW the insurance
-- category's flag the balance check tests; YBZXMC the insurance centre's name.
create view VW_ZY_BRZY00 as
  select a.ZYID00, a.BRID00, a.ZYH000, a.MRN000, a.XM0000, a.XB0000, a.CSRQ00, a.FBBH00, f.FBMC00,
         a.YBLB00, a.YBZYH0, y.YBMC00 as YBZXMC, NVL(y.SFJSDW, 'Y') as SFJSDW, a.LBBH00, j.JFLBMC,
         a.RYRQ00, a.RYSJ00, a.RYBQ00, a.RYCWH0, a.DQBQ00, w.BMMC00 as DQBQMC, a.DQKS00,
         d.BMMC00 as DQKSMC, a.SXYS00, a.CYRQ00, a.BRZT00, b.BRZJBH, b.BRDH00
    from ZY_BRXXB0 a
    left join BM_BRXXB0 b on b.BRID00 = a.BRID00
    left join BM_BRFBB0 f on f.FBBH00 = a.FBBH00
    left join IC_YBBRLB y on y.YBLB00 = a.YBLB00 and y.FBBH00 = a.FBBH00
    left join BM_BRJFLB j on cast(j.JFLBID as varchar(10)) = a.LBBH00
    left join BM_BMBM00 w on w.BMBH00 = a.DQBQ00
    left join BM_BMBM00 d on d.BMBH00 = a.DQKS00;

-- Insurance patient categories within an insurance centre: FBMGZ0 the code
-- prefix of items the insurer does not list, SFMLXZ 0 when every item counts
-- as covered.
create table BM_YBBRLB (
  YBZXLB varchar(10) not null,
  YBBRLB varchar(10) not null,
  YBBRMC varchar(60),
  FBMGZ0 varchar(20) default '990000000000',
  SFMLXZ integer default 1,
  primary key (YBZXLB, YBBRLB)
);

-- Newborns of a stay (the mother-and-newborn choice of charge entry).
create table BQ_JSXX00 (
  ZYID00 bigint not null,
  YEXM00 varchar(40) not null,
  YEXB00 varchar(4),
  CSRQ00 varchar(8)
);
create index BQ_JSXX00_ZY on BQ_JSXX00 (ZYID00);

-- Ward prescriptions as charging sees them (the table exists already):
-- DJH000 the charge document that charged it, the ordering department and
-- doctor, the pharmacy; its lines carry the drug (YPNM00), price, quantity
-- and amount.
alter table YF_ZYCF00 add column DJH000 bigint;
alter table YF_ZYCF00 add column KDKS00 integer;
alter table YF_ZYCF00 add column KDYS00 integer;
alter table YF_ZYCF00 add column YFBH00 integer;
create table YF_ZYCFMX (
  CFID00 bigint primary key,
  CFLSH0 bigint not null,
  YPNM00 bigint,
  YPMC00 varchar(200),
  YPGG00 varchar(100),
  YPDW00 varchar(20),
  YPDJ00 numeric(14, 4) default 0,
  YPSL00 numeric(14, 4) default 0,
  YPJE00 numeric(14, 4) default 0
);
create index YF_ZYCFMX_CF on YF_ZYCFMX (CFLSH0);

-- Medical-technology documents as charging sees them (the table exists
-- already): YJFZH0 the group, the ordering department and doctor; their
-- items are chargeable items with a count.
alter table YJ_YW0000 add column YJFZH0 varchar(20);
alter table YJ_YW0000 add column KDKS00 integer;
alter table YJ_YW0000 add column KDYS00 integer;
create table YJ_YWMX00 (
  YJMXID bigint primary key,
  YJDJH0 bigint not null,
  SFXMID bigint not null,
  XMSL00 numeric(14, 4) default 1
);
create index YJ_YWMX00_DJ on YJ_YWMX00 (YJDJH0);

-- The insurer's terms of an item within an insurance centre: its code at the
-- insurer, whether it is covered, the self-pay and reduction ratios. An item
-- without terms is wholly self-paid and not covered.
create table BM_YBXMDZ (
  SFXMID bigint not null,
  YBZXLB varchar(10) not null,
  YBXMBH varchar(40),
  SFYBXM varchar(1) default 'N',
  ZFBL00 numeric(10, 4) default 1,
  JMBL00 numeric(10, 4) default 0,
  primary key (SFXMID, YBZXLB)
);

-- The items a stay may be charged under the restricted-use rule.
create table BQ_YXJSXM (
  ZYID00 bigint not null,
  SFXMID bigint not null
);
create index BQ_YXJSXM_ZY on BQ_YXJSXM (ZYID00);

-- Item classes: a class covers the items whose code starts with its code.
create table BM_SFXMLB (
  BH0000 varchar(20) primary key,
  XMMC00 varchar(60) not null
);
create view VW_BM_SFXMLB as select BH0000, XMMC00 from BM_SFXMLB;
create view VW_BM_YYSFXM as
  select SFXMID, BH0000, XMMC00, XMGG00, DW0000, SFJE00, PYSM00, WBSM00, JSXM00, GJBM00, LSCL00, FLAG00
    from BM_YYSFXM;

-- The chargeable items as inpatient charging offers them: every item in use
-- under every insurance centre, insurance patient category and fee category,
-- with the insurer's terms of that centre and the invoice item.
create view VW_ZY_YYSFXM as
  select a.SFXMID, a.BH0000, a.XMMC00, a.XMGG00 as GG0000, a.DW0000, a.SFJE00, a.PYSM00, a.WBSM00,
         a.SFXMID as XH0000, a.JSXM00, a.GJBM00, a.LSCL00,
         c.YBZXLB, c.YBBRLB, f.FBBH00,
         NVL(t.YBXMBH, a.BH0000) as YBXMBH, NVL(t.SFYBXM, 'N') as SFYBXM,
         COALESCE(t.ZFBL00, 1) as ZFBL00, COALESCE(t.JMBL00, 0) as JMBL00,
         p.XMMC00 as YBFPMC, p.BH0000 as YBFPXM, NVL(p.SFYLXM, 'Y') as SFYLXM
    from BM_YYSFXM a
    cross join BM_YBBRLB c
    cross join BM_BRFBB0 f
    left join BM_YBXMDZ t on t.SFXMID = a.SFXMID and t.YBZXLB = c.YBZXLB
    left join BM_FPXM00 p on p.FPXMID = a.ZYFPID
   where a.FLAG00 = '1';

-- Combined items: a named set of chargeable items with their counts, and the
-- department each combination is done by by default.
create table BM_ZHSFXM (
  ZHXMID bigint primary key,
  ZHXMBH varchar(20) not null,
  ZHXMMC varchar(100) not null,
  PYSM00 varchar(40),
  WBSM00 varchar(40)
);
create table BM_ZHXMMX (
  ZHXMID bigint not null,
  SFXMID bigint not null,
  SFCS00 numeric(14, 4) default 1,
  PXXH00 integer
);
create index BM_ZHXMMX_ZH on BM_ZHXMMX (ZHXMID);
create table XT_KSZXXM (
  ZLXMID bigint not null,
  ZXKSBH integer not null
);
create index XT_KSZXXM_ZL on XT_KSZXXM (ZLXMID);
create view VW_ZY_ZHSFXM as select ZHXMID, ZHXMBH, ZHXMMC, PYSM00, WBSM00 from BM_ZHSFXM;
create view VW_ZY_ZHXMMX as
  select m.ZHXMID, m.PXXH00, a.SFXMID, a.XMMC00, a.XMGG00 as GG0000, a.DW0000, a.SFJE00, m.SFCS00,
         NVL(t.YBXMBH, a.BH0000) as YBXMBH, p.XMMC00 as YBFPMC, NVL(t.SFYBXM, 'N') as SFYBXM,
         p.BH0000 as YBFPXM, NVL(p.SFYLXM, 'Y') as SFYLXM, COALESCE(t.ZFBL00, 1) as ZFBL00, c.YBZXLB, c.YBBRLB
    from BM_ZHXMMX m
    join BM_YYSFXM a on a.SFXMID = m.SFXMID
    cross join BM_YBBRLB c
    left join BM_YBXMDZ t on t.SFXMID = a.SFXMID and t.YBZXLB = c.YBZXLB
    left join BM_FPXM00 p on p.FPXMID = a.ZYFPID;

-- Departments and doctors as the pickers list them. A department's BH0000 is
-- its place in the department tree (a sub-department's code starts with its
-- parent's).
create view VW_ZY_KSMC00 as
  select BMBH00, NVL(BH0000, cast(BMBH00 as varchar(20))) as BH0000, BMMC00, PYSM00, WBSM00, BMXZ00
    from BM_BMBM00 where NVL(CZBZ00, '0') <> '2';
create view VW_SF_MZGHKS as
  select BMBH00, BMMC00, PYSM00, WBSM00, BMXZ00 from BM_BMBM00 where BMXZ00 in ('1', '5');
create view VW_ZY_YSXX00 as
  select y.YGBH00, y.XKH000, y.PYSM00, y.WBSM00, NVL(y.ZWXM00, y.XM0000) as ZWXM00, '' as YWXM00,
         '' as XB0000, y.BMBH00, b.BMMC00
    from BM_YGBM00 y left join BM_BMBM00 b on b.BMBH00 = y.BMBH00
   where NVL(y.CZBZ00, '1') = '1';
create view VW_SF_YSXX00 as select ZWXM00, XKH000, PYSM00, WBSM00, YGBH00, BMMC00 from VW_ZY_YSXX00;
