-- The records an inpatient stay is made of and the master data they point to:
-- stays and patients, deposit accounts and payments, charge documents and
-- their lines, settlements with their invoice-item amounts, the receipt and
-- invoice papers with their lines, the receipt stock, the cashiers' hand-in
-- slips, and the fee categories, insurance categories, chargeable items,
-- invoice items and accounting items.
--
-- Conventions: dates are 'YYYYMMDD' and times 'HH24:MI:SS' texts; amounts,
-- prices and quantities are numeric(14,4) (Money's four decimals; rounding to
-- the fen is the business rule's task, so both engines keep the same value);
-- ratios are numeric(10,4); ids and document numbers are bigint, employee and
-- department numbers integer as in BM_YGBM00 and BM_BMBM00. Code columns
-- hold their values without trailing blanks.

-- Fee categories (费别): one row per category a patient or a stay is charged
-- under; FBBH00 3 is the insured category. SFYX00 'Y' offered, XH0000 orders
-- the list, PY0000/WB0000 the pinyin and wubi initials, SFDYFP/SFCFFP whether
-- the category prints an invoice and splits it.
create table BM_BRFBB0 (
  FBBH00 integer primary key,
  FBMC00 varchar(40) not null,
  PY0000 varchar(20),
  WB0000 varchar(20),
  SFDYFP varchar(1) default 'Y',
  SFCFFP varchar(1) default 'N',
  XH0000 integer,
  SFYX00 varchar(1) default 'Y'
);

-- Insurance categories: one row per insurance category (YBLB00) within a fee
-- category (FBBH00). YBLB00 '0' is "no insurance"; YBZXLB names the category's
-- insurance centre ('@' the rural cooperative scheme, whose rows carry SFXNH0
-- '1'); YBBHSB is a comma list of the reply amounts the category counts;
-- SFJSDW 'N' when the personal-account payment is not counted as paid;
-- PXH000 orders the centre lists. The table exists already (parameter load);
-- here it gets the rest of its columns and its key.
alter table IC_YBBRLB add column FBBH00 integer;
alter table IC_YBBRLB add column YBZXLB varchar(10);
alter table IC_YBBRLB add column YBBHSB varchar(200);
alter table IC_YBBRLB add column SFJSDW varchar(1) default 'Y';
alter table IC_YBBRLB add column PXH000 integer;
create unique index IC_YBBRLB_PK on IC_YBBRLB (YBLB00, FBBH00);
create index IC_YBBRLB_ZX on IC_YBBRLB (YBZXLB);

-- Invoice items (发票项目): one row per line an inpatient invoice prints.
-- BH0000 is the two-digit code the item-by-column reports use (SFXMnn);
-- SYBZ00 '1' marks an item no longer used; SFYLXM 'Y' a medical item printed
-- on the invoice, 'N' an item printed on the second receipt; KPXMMC the item's
-- code at the invoicing platform.
create table BM_FPXM00 (
  FPXMID integer primary key,
  BH0000 varchar(10) not null,
  XMMC00 varchar(60) not null,
  SYBZ00 varchar(1) default '0',
  SFYLXM varchar(1) default 'Y',
  KPXMMC varchar(60),
  XSXH00 integer
);
create index BM_FPXM00_BH on BM_FPXM00 (BH0000);

-- Accounting items (核算项目): one row per item the income reports group
-- charges by. BH0000 the item's code, XSXLH0 its column number in the
-- second-level reports, XMXLH0 the running serial of its treatment slips.
create table BM_YYHSXM (
  HSXMID integer primary key,
  BH0000 varchar(10) not null,
  HSXMMC varchar(60) not null,
  XSXLH0 varchar(10),
  XMXLH0 bigint default 0
);
create index BM_YYHSXM_BH on BM_YYHSXM (BH0000);

-- Chargeable items (收费项目): one row per item a charge line can carry.
-- BH0000 the hospital's code, SFJE00 the price, ZYFPID/MZFPID the inpatient
-- and outpatient invoice items, HSXMID the accounting item, BAXMID the
-- front-page item, FLAG00 '1' in use; JSXM00/GJBM00/LSCL00 the restricted-use
-- class, national code and the materials it goes with; JMJE00 the largest
-- reduction allowed.
create table BM_YYSFXM (
  SFXMID bigint primary key,
  BH0000 varchar(20) not null,
  XMMC00 varchar(200) not null,
  XMGG00 varchar(100),
  DW0000 varchar(20),
  SFJE00 numeric(14, 4),
  PYSM00 varchar(40),
  WBSM00 varchar(40),
  ZYFPID integer,
  MZFPID integer,
  HSXMID integer,
  BAXMID integer,
  FLAG00 varchar(1) default '1',
  JSXM00 varchar(1) default '0',
  GJBM00 varchar(40),
  LSCL00 varchar(200),
  JMJE00 numeric(14, 4)
);
-- The item lookup searches code, pinyin and wubi: one index on the compared
-- expression for the search, one on the column for the order.
create index BM_YYSFXM_LBH on BM_YYSFXM (lower(cast(BH0000 as varchar(400))));
create index BM_YYSFXM_BH on BM_YYSFXM (BH0000);
create index BM_YYSFXM_LPY on BM_YYSFXM (lower(cast(PYSM00 as varchar(400))));
create index BM_YYSFXM_PY on BM_YYSFXM (PYSM00);
create index BM_YYSFXM_LWB on BM_YYSFXM (lower(cast(WBSM00 as varchar(400))));
create index BM_YYSFXM_WB on BM_YYSFXM (WBSM00);
create index BM_YYSFXM_FP on BM_YYSFXM (ZYFPID);

-- Patients: one row per person the hospital knows (BRID00). The table exists
-- already (operators' person records; CZRQ00 the day the row was made); here
-- it gets the patient's columns: identity, insurance, contact and address,
-- the registering operator, the contracted unit (TYDWID),
-- the group a patient belongs to (TTBRID, TTLX00) and ZYZT00 '1' while in
-- hospital. SFYX00 'N' marks a deleted patient.
alter table BM_BRXXB0 add column MRN000 varchar(20);
alter table BM_BRXXB0 add column BRBLH0 varchar(20);
alter table BM_BRXXB0 add column BRXM00 varchar(40);
alter table BM_BRXXB0 add column BRXB00 varchar(4);
alter table BM_BRXXB0 add column BRCSRQ varchar(8);
alter table BM_BRXXB0 add column FBBH00 integer;
alter table BM_BRXXB0 add column YBLB00 varchar(10);
alter table BM_BRXXB0 add column YBBRLB varchar(10);
alter table BM_BRXXB0 add column YBKH00 varchar(40);
alter table BM_BRXXB0 add column YBID00 varchar(30);
alter table BM_BRXXB0 add column YBZYH0 varchar(40);
alter table BM_BRXXB0 add column GSDJH0 varchar(40);
alter table BM_BRXXB0 add column BRZTQK varchar(20);
alter table BM_BRXXB0 add column BRGFZH varchar(40);
alter table BM_BRXXB0 add column BRZJLX varchar(20);
alter table BM_BRXXB0 add column BRZJBH varchar(40);
alter table BM_BRXXB0 add column ZJXXLY varchar(1);
alter table BM_BRXXB0 add column BRMZ00 varchar(20);
alter table BM_BRXXB0 add column BRGJ00 varchar(40);
alter table BM_BRXXB0 add column TSSXMC varchar(40);
alter table BM_BRXXB0 add column BRLXXM varchar(40);
alter table BM_BRXXB0 add column BRLXDH varchar(40);
alter table BM_BRXXB0 add column GZDWDH varchar(40);
alter table BM_BRXXB0 add column BRGRDH varchar(40);
alter table BM_BRXXB0 add column BRJTDZ varchar(200);
alter table BM_BRXXB0 add column BRXZDZ varchar(200);
alter table BM_BRXXB0 add column BRSZSF varchar(60);
alter table BM_BRXXB0 add column BRSZS0 varchar(60);
alter table BM_BRXXB0 add column BRSZZ0 varchar(60);
alter table BM_BRXXB0 add column BRSZC0 varchar(60);
alter table BM_BRXXB0 add column BRXZSF varchar(60);
alter table BM_BRXXB0 add column BRXZS0 varchar(60);
alter table BM_BRXXB0 add column BRXZZ0 varchar(60);
alter table BM_BRXXB0 add column BRXZC0 varchar(60);
alter table BM_BRXXB0 add column BRYB00 varchar(10);
alter table BM_BRXXB0 add column TYDWID varchar(20);
alter table BM_BRXXB0 add column TYDWMC varchar(100);
alter table BM_BRXXB0 add column BRXX00 varchar(10);
alter table BM_BRXXB0 add column BRHYZK varchar(20);
alter table BM_BRXXB0 add column BRZY00 varchar(60);
alter table BM_BRXXB0 add column BRDYFW varchar(200);
alter table BM_BRXXB0 add column JG0000 varchar(100);
alter table BM_BRXXB0 add column BRDH00 varchar(40);
alter table BM_BRXXB0 add column BRYB01 varchar(10);
alter table BM_BRXXB0 add column BRLXGX varchar(20);
alter table BM_BRXXB0 add column BRLXDZ varchar(200);
alter table BM_BRXXB0 add column BRJKQK varchar(40);
alter table BM_BRXXB0 add column BRLX00 varchar(10);
alter table BM_BRXXB0 add column FWBJ00 varchar(40);
alter table BM_BRXXB0 add column XZQH00 varchar(20);
alter table BM_BRXXB0 add column BJJBIE varchar(40);
alter table BM_BRXXB0 add column SFYB00 varchar(1);
alter table BM_BRXXB0 add column HZDWMC varchar(100);
alter table BM_BRXXB0 add column CZY000 integer;
alter table BM_BRXXB0 add column CZYXM0 varchar(40);
alter table BM_BRXXB0 add column TTBRID bigint;
alter table BM_BRXXB0 add column TTLX00 varchar(1);
alter table BM_BRXXB0 add column SFSY00 varchar(1);
alter table BM_BRXXB0 add column SFBJ00 varchar(1);
alter table BM_BRXXB0 add column ZYZT00 varchar(1) default '0';
alter table BM_BRXXB0 add column SFYX00 varchar(1) default 'Y';
create index BM_BRXXB0_MRN on BM_BRXXB0 (MRN000);
create index BM_BRXXB0_YBID on BM_BRXXB0 (YBID00);
create index BM_BRXXB0_XM on BM_BRXXB0 (BRXM00);
create index BM_BRXXB0_TYDW on BM_BRXXB0 (TYDWID);
create sequence SQ_BM_BRXXB0_BRID00 start with 100000;

-- Stays: one row per inpatient stay (ZYID00) of a patient. BRZT00 is the
-- stay's state ('0' reserved, '1' registered, '2'/'20' in the ward, '3'
-- discharged by the ward, '4' discharged, '5' absconded, '8' discharge
-- audited, '9' cancelled); CYRQ00 stays null while in hospital. RYBQ00/RZKS00
-- the admitting ward and department, DQBQ00/DQKS00 the current ones, RYCWH0
-- the bed (ward prefix + number). YBZYH0 the insurer's stay serial ('0' none),
-- ZYHBAK the base inpatient number, TTZYH0/TTZYID/DWID00 the group stay.
-- The table exists already (main window); here it gets the rest of its columns.
alter table ZY_BRXXB0 add column MRN000 varchar(20);
alter table ZY_BRXXB0 add column ZYHBAK varchar(12);
alter table ZY_BRXXB0 add column XM0000 varchar(40);
alter table ZY_BRXXB0 add column XB0000 varchar(4);
alter table ZY_BRXXB0 add column CSRQ00 varchar(8);
alter table ZY_BRXXB0 add column FBBH00 integer;
alter table ZY_BRXXB0 add column YBLB00 varchar(10);
alter table ZY_BRXXB0 add column YBBRLB varchar(10);
alter table ZY_BRXXB0 add column YBZXLB varchar(10);
alter table ZY_BRXXB0 add column YBKH00 varchar(40);
alter table ZY_BRXXB0 add column YBZYH0 varchar(40) default '0';
alter table ZY_BRXXB0 add column YBZYCS varchar(20);
alter table ZY_BRXXB0 add column SYZYH0 varchar(40);
alter table ZY_BRXXB0 add column BJZYH0 varchar(40);
alter table ZY_BRXXB0 add column GSDJH0 varchar(40);
alter table ZY_BRXXB0 add column CSLX00 varchar(10);
alter table ZY_BRXXB0 add column DBLB00 varchar(20);
alter table ZY_BRXXB0 add column DBLBMC varchar(100);
alter table ZY_BRXXB0 add column DBZBM0 varchar(40);
alter table ZY_BRXXB0 add column DBZMC0 varchar(200);
alter table ZY_BRXXB0 add column FYHDBZ varchar(1) default '0';
alter table ZY_BRXXB0 add column RYRQ00 varchar(8);
alter table ZY_BRXXB0 add column RYSJ00 varchar(8);
alter table ZY_BRXXB0 add column SJRYRQ varchar(8);
alter table ZY_BRXXB0 add column RYCZY0 integer;
alter table ZY_BRXXB0 add column CZYXM0 varchar(40);
alter table ZY_BRXXB0 add column RYZD00 varchar(20);
alter table ZY_BRXXB0 add column RYZDMC varchar(200);
alter table ZY_BRXXB0 add column RYSQK0 varchar(20);
alter table ZY_BRXXB0 add column RYLB00 varchar(40);
alter table ZY_BRXXB0 add column RYTJ00 varchar(40);
alter table ZY_BRXXB0 add column ZLLB00 varchar(40);
alter table ZY_BRXXB0 add column LBBH00 varchar(10);
alter table ZY_BRXXB0 add column RYBQ00 integer;
alter table ZY_BRXXB0 add column RZKS00 integer;
alter table ZY_BRXXB0 add column RYCWH0 varchar(10);
alter table ZY_BRXXB0 add column DQBQ00 integer;
alter table ZY_BRXXB0 add column DQKS00 integer;
alter table ZY_BRXXB0 add column ZZYS00 integer;
alter table ZY_BRXXB0 add column ZZYSXM varchar(40);
alter table ZY_BRXXB0 add column ZRYS00 integer;
alter table ZY_BRXXB0 add column ZRYSXM varchar(40);
alter table ZY_BRXXB0 add column SXYS00 integer;
alter table ZY_BRXXB0 add column SXYSXM varchar(40);
alter table ZY_BRXXB0 add column SZYS00 integer;
alter table ZY_BRXXB0 add column SZYSXM varchar(40);
alter table ZY_BRXXB0 add column BRRYCS integer;
alter table ZY_BRXXB0 add column BRZT00 varchar(2);
alter table ZY_BRXXB0 add column CYRQ00 varchar(8);
alter table ZY_BRXXB0 add column CYSJ00 varchar(8);
alter table ZY_BRXXB0 add column CYDJRQ varchar(8);
alter table ZY_BRXXB0 add column CYDJSJ varchar(8);
alter table ZY_BRXXB0 add column SJCYRQ varchar(8);
alter table ZY_BRXXB0 add column SJCYSJ varchar(8);
alter table ZY_BRXXB0 add column CYXJ00 varchar(2000);
alter table ZY_BRXXB0 add column TTLX00 varchar(1);
alter table ZY_BRXXB0 add column TTZYH0 varchar(12);
alter table ZY_BRXXB0 add column TTZYID bigint;
alter table ZY_BRXXB0 add column DWID00 varchar(20);
alter table ZY_BRXXB0 add column YYID00 varchar(20);
create index ZY_BRXXB0_BR on ZY_BRXXB0 (BRID00);
create index ZY_BRXXB0_ZYH on ZY_BRXXB0 (ZYH000);
create index ZY_BRXXB0_BQ on ZY_BRXXB0 (DQBQ00, BRZT00);
create index ZY_BRXXB0_ZT on ZY_BRXXB0 (BRZT00, CYRQ00);
create index ZY_BRXXB0_YBZYH on ZY_BRXXB0 (YBZYH0);
create index ZY_BRXXB0_TTZYH on ZY_BRXXB0 (TTZYH0);
create sequence SQ_ZY_BRXXB0_ZYID00 start with 1000;

-- Patient accounts: one row per patient (BRID00) and account category
-- (JFLBID; 2 the inpatient deposit account). SFDJ00 '0' valid, '1' frozen,
-- other values stopped; XJYE00 + ZZYE00 = ZYE000 (cash and transfer balance);
-- BJJE00/TYJE00/YXQFJE the alarm limit, stop limit and allowed arrears;
-- YBYJS0/YBYZF0 the insurer's pre-settled and prepaid amounts; TTDJJE/TTXFJE
-- a group account's frozen and spent amounts; KL0000 the account password in
-- its stored form.
create table ZY_BRZHXX (
  BRID00 bigint not null,
  JFLBID integer not null,
  SFDJ00 varchar(1) default '0',
  KL0000 varchar(100),
  XJYE00 numeric(14, 4) default 0,
  ZZYE00 numeric(14, 4) default 0,
  ZYE000 numeric(14, 4) default 0,
  BJJE00 numeric(14, 4) default 0,
  TYJE00 numeric(14, 4) default 0,
  YXQFJE numeric(14, 4) default 0,
  YBYJS0 numeric(14, 4) default 0,
  YBYZF0 numeric(14, 4) default 0,
  YBZHYE numeric(14, 4),
  YKZYE0 numeric(14, 4),
  WJSJE0 numeric(14, 4),
  TTDJJE numeric(14, 4),
  TTXFJE numeric(14, 4),
  YZCS00 numeric(14, 4),
  YZYBJE numeric(14, 4),
  primary key (BRID00, JFLBID)
);

-- Deposit payments: one row per deposit collection, refund or void (DJH000,
-- numbered from SQ_ZY_BRJFB0_DJH000). JFJE00 is negative for a refund; JFBZ00
-- '0' payment, '1' refund, '2' void; JZDH00 0 open, 1 voided, 2 refunded,
-- larger the settlement that consumed it; JKBID0 the hand-in slip that took it
-- (0 not yet); PJH000 the receipt paper; ZPH000/ZPKHYH/ZPDWMC cheque or
-- terminal reference, bank, paying unit; ZPZH00 the insurance category of an
-- insurer's payment; CZLX00 '1' moved out, '2' moved in; HS* when the receipt
-- was taken back. The table existed as a stub with another key; it is built
-- again with its real one.
create table ZY_BRJFB0_NEW (
  DJH000 bigint primary key,
  BRID00 bigint,
  ZYID00 bigint,
  JFLBID integer,
  PJH000 bigint,
  JFRQ00 varchar(8),
  JFSJ00 varchar(8),
  ZFFS00 integer,
  ZFFSMC varchar(40),
  JFJE00 numeric(14, 4) default 0,
  JFBZ00 varchar(1) default '0',
  ZPH000 varchar(60),
  ZPKHYH varchar(100),
  ZPDWMC varchar(100),
  ZPZH00 varchar(40),
  JFCZY0 integer,
  CZYXM0 varchar(40),
  CZYKS0 integer,
  CZLX00 varchar(1),
  TTBRID bigint,
  ZRZYLS bigint,
  JKBID0 bigint default 0,
  JZDH00 bigint default 0,
  HSRQ00 varchar(8),
  HSSJ00 varchar(8),
  HSCZY0 integer,
  HSCZXM varchar(40),
  CZRQ00 varchar(8),
  CZSJ00 varchar(8)
);
insert into ZY_BRJFB0_NEW (DJH000, ZYID00, JFJE00, CZRQ00, CZSJ00)
  select JFID00, ZYID00, JE0000, CZRQ00, CZSJ00 from ZY_BRJFB0;
drop table ZY_BRJFB0;
alter table ZY_BRJFB0_NEW rename to ZY_BRJFB0;
create index ZY_BRJFB0_ZY on ZY_BRJFB0 (ZYID00);
create index ZY_BRJFB0_BR on ZY_BRJFB0 (BRID00, JFLBID);
create index ZY_BRJFB0_PJ on ZY_BRJFB0 (PJH000);
create index ZY_BRJFB0_JK on ZY_BRJFB0 (JKBID0, JFCZY0);
create index ZY_BRJFB0_JZ on ZY_BRJFB0 (JZDH00);
create sequence SQ_ZY_BRJFB0_DJH000 start with 1000;

-- Charge documents: one row per save of charge entry (DJH000, numbered from
-- SQ_ZY_BRJFB0_DJH000 like the deposits). JZDH00 0 until a settlement takes
-- it; YBFSDH the insurance upload that carried it ('0' not uploaded); YBDJH0
-- the insurer's registration number ('0' none); HJJE00 = ZFJE00 + JZJE00 +
-- GFJE00 summed from the lines; QDRQ00 the daily bill's day; YEXM00 the
-- newborn it belongs to; CX* the document it corrects and why. The table
-- exists already (main window); here it gets the rest of its columns.
alter table ZY_BRFY00 add column BRID00 bigint;
alter table ZY_BRFY00 add column ZYH000 varchar(12);
alter table ZY_BRFY00 add column XM0000 varchar(40);
alter table ZY_BRFY00 add column JFLBID integer;
alter table ZY_BRFY00 add column FBBH00 integer;
alter table ZY_BRFY00 add column JZDH00 bigint default 0;
alter table ZY_BRFY00 add column YBDJH0 varchar(40) default '0';
alter table ZY_BRFY00 add column YBFSDH varchar(40) default '0';
alter table ZY_BRFY00 add column HJJE00 numeric(14, 4) default 0;
alter table ZY_BRFY00 add column ZFJE00 numeric(14, 4) default 0;
alter table ZY_BRFY00 add column JZJE00 numeric(14, 4) default 0;
alter table ZY_BRFY00 add column GFJE00 numeric(14, 4) default 0;
alter table ZY_BRFY00 add column CZYXM0 varchar(40);
alter table ZY_BRFY00 add column CZY000 integer;
alter table ZY_BRFY00 add column CZYKS0 integer;
alter table ZY_BRFY00 add column BMBH00 integer;
alter table ZY_BRFY00 add column DQBQ00 integer;
alter table ZY_BRFY00 add column QDRQ00 varchar(8);
alter table ZY_BRFY00 add column YEXM00 varchar(40);
alter table ZY_BRFY00 add column CXBZ00 varchar(1);
alter table ZY_BRFY00 add column CXDJH0 bigint;
alter table ZY_BRFY00 add column CXPJR0 varchar(40);
alter table ZY_BRFY00 add column CXYY00 varchar(200);
create unique index ZY_BRFY00_PK on ZY_BRFY00 (DJH000);
create index ZY_BRFY00_ZY on ZY_BRFY00 (ZYID00, JZDH00);
create index ZY_BRFY00_JZ on ZY_BRFY00 (JZDH00);
create index ZY_BRFY00_BR on ZY_BRFY00 (BRID00, JFLBID);

-- Charge lines: one row per chargeable item of a charge document (MXID00).
-- XMBH00 is the item (BM_YYSFXM.SFXMID); XMMC00/XMGG00/XMDW00 as shown at
-- entry; XMDJ00 price and XMSL00 quantity; HJJE00 = ZFJE00 + JZJE00 + GFJE00;
-- ZFBL00 the self-pay ratio; KD*/ZX* ordering and executing department and
-- doctor; SFYDJ0 '1' a registered line; CXBZ00 'Z' an uncorrected line;
-- JMBZ00/JMJE00 the reduction of the line; JZDH00 copies the document's.
create table ZY_FYMX00 (
  MXID00 bigint primary key,
  DJH000 bigint not null,
  ZYID00 bigint,
  BRID00 bigint,
  ZYH000 varchar(12),
  XMBH00 bigint,
  XMMC00 varchar(200),
  XMGG00 varchar(100),
  XMDW00 varchar(20),
  XMDJ00 numeric(14, 4) default 0,
  XMSL00 numeric(14, 4) default 0,
  HJJE00 numeric(14, 4) default 0,
  ZFJE00 numeric(14, 4) default 0,
  JZJE00 numeric(14, 4) default 0,
  GFJE00 numeric(14, 4) default 0,
  ZFBL00 numeric(10, 4),
  KDKS00 integer,
  KDYS00 integer,
  KDBQ00 integer,
  ZXKS00 integer,
  ZXYS00 integer,
  SFYDJ0 varchar(1) default '1',
  CXBZ00 varchar(1) default 'Z',
  CXDJH0 bigint,
  CXPJR0 varchar(40),
  CXYY00 varchar(200),
  JMBZ00 varchar(1) default '0',
  JMJE00 numeric(14, 4) default 0,
  JMYY00 varchar(200),
  JMSHR0 varchar(40),
  DBZCWF numeric(14, 4),
  DBZHCF numeric(14, 4),
  JZDH00 bigint default 0,
  YEXM00 varchar(40),
  CZRQ00 varchar(8),
  CZSJ00 varchar(8),
  CZYXM0 varchar(40)
);
create index ZY_FYMX00_DJ on ZY_FYMX00 (DJH000);
create index ZY_FYMX00_ZY on ZY_FYMX00 (ZYID00, JZDH00);
create index ZY_FYMX00_JZ on ZY_FYMX00 (JZDH00);
create index ZY_FYMX00_XM on ZY_FYMX00 (XMBH00);
create sequence SQ_ZY_FYMX00_MXID00 start with 1000;

-- Settlements: one row per settlement of a stay (JZDH00, numbered from
-- SQ_ZY_JZB000_JZDH00 above the deposit marks 0-2). QSDJH0..ZZDJH0 the charge
-- documents it took; BRZJE0 the charge total; HJJE00 the patient's part;
-- ZFJE00 self-paid, GRZHZF personal insurance account, TCJJZF pooled fund,
-- SB* commercial insurance, the other insurer amounts as the insurer replied
-- (YBYL01..YBYL49, YBSM01..YBSM08); PJH000 the invoice paper; CXJZDH the
-- settlement this one replaced; YEXM00 the newborn it belongs to; CYYSK0/CYYTK0
-- what the patient still paid or got back at discharge.
create table ZY_JZB000 (
  JZDH00 bigint primary key,
  ZYID00 bigint,
  BRID00 bigint,
  ZYH000 varchar(12),
  XM0000 varchar(40),
  XB0000 varchar(4),
  JFLBID integer,
  FBBH00 integer,
  YBLB00 varchar(10),
  ZPZH00 varchar(40),
  YEXM00 varchar(40),
  QSDJH0 bigint,
  ZZDJH0 bigint,
  BRZJE0 numeric(14, 4) default 0,
  HJJE00 numeric(14, 4) default 0,
  JZJE00 numeric(14, 4) default 0,
  GFJE00 numeric(14, 4) default 0,
  JMJE00 numeric(14, 4) default 0,
  JMYY00 varchar(200),
  ZFJE00 numeric(14, 4) default 0,
  GRZHZF numeric(14, 4) default 0,
  TCJJZF numeric(14, 4) default 0,
  SBGRZH numeric(14, 4) default 0,
  SBTCJJ numeric(14, 4) default 0,
  SBZFE0 numeric(14, 4),
  JJZFE0 numeric(14, 4),
  SYBXZF numeric(14, 4),
  GWYBZ0 numeric(14, 4),
  BJZFE0 numeric(14, 4),
  BCBXF0 numeric(14, 4),
  CFXMS0 numeric(14, 4),
  YPWQZF numeric(14, 4),
  XMWQZF numeric(14, 4),
  YPBFZF numeric(14, 4),
  XMBFZF numeric(14, 4),
  YBQFJE numeric(14, 4),
  YBZHYE numeric(14, 4),
  YBXJZF numeric(14, 4),
  FYBFY0 numeric(14, 4),
  YLZFJE numeric(14, 4),
  CFDXJE numeric(14, 4),
  MXZJE0 numeric(14, 4),
  XFBXJE numeric(14, 4),
  XFBXID varchar(40),
  XJFKJE numeric(14, 4) default 0,
  ZZFKJE numeric(14, 4) default 0,
  XJJE00 numeric(14, 4),
  YSZJE0 numeric(14, 4) default 0,
  ZZZJE0 numeric(14, 4) default 0,
  CYYSK0 numeric(14, 4) default 0,
  CYYTK0 numeric(14, 4) default 0,
  PJH000 bigint,
  FZPJH0 bigint,
  JZRQ00 varchar(8),
  JZSJ00 varchar(8),
  JZY000 integer,
  JZYXM0 varchar(40),
  JZYKS0 integer,
  JZBQH0 integer,
  JZFS00 varchar(40),
  CZBZ00 varchar(10),
  SFYB00 varchar(1),
  JSZZRQ varchar(8),
  FYQSRQ varchar(8),
  FYJZRQ varchar(8),
  NDJSRQ varchar(8),
  TSBZBH varchar(200),
  CXJZDH bigint default 0,
  FPHSBZ varchar(1) default '0',
  YBDJH0 varchar(40) default '0',
  YBJKLX varchar(10),
  YBJZRQ varchar(8),
  YBJZSJ varchar(8),
  YBCYRQ varchar(8),
  YBCYSJ varchar(8),
  BJJBIE varchar(40),
  BCKBCS integer,
  DBZBM0 varchar(40),
  SYZYH0 varchar(40),
  BJZYH0 varchar(40),
  SYLSH0 varchar(40),
  BJLSH0 varchar(40),
  TJDJH0 bigint,
  GZDJH0 bigint,
  SBZHDH bigint,
  SBTJDH bigint,
  XJDJH0 bigint,
  JJDJH0 bigint,
  SYDJH0 bigint,
  SBDJH0 bigint,
  BJDJH0 bigint,
  GWYDJH bigint,
  YYZFDH bigint,
  YBYL01 numeric(14, 4), YBYL02 numeric(14, 4), YBYL03 numeric(14, 4), YBYL04 numeric(14, 4),
  YBYL05 numeric(14, 4), YBYL06 numeric(14, 4), YBYL07 numeric(14, 4), YBYL08 numeric(14, 4),
  YBYL09 numeric(14, 4), YBYL10 numeric(14, 4), YBYL11 numeric(14, 4), YBYL12 numeric(14, 4),
  YBYL13 numeric(14, 4), YBYL14 numeric(14, 4), YBYL15 numeric(14, 4), YBYL16 numeric(14, 4),
  YBYL17 numeric(14, 4), YBYL18 numeric(14, 4), YBYL19 numeric(14, 4), YBYL20 numeric(14, 4),
  YBYL21 numeric(14, 4), YBYL22 numeric(14, 4), YBYL23 numeric(14, 4), YBYL24 numeric(14, 4),
  YBYL25 numeric(14, 4), YBYL26 numeric(14, 4), YBYL27 numeric(14, 4), YBYL28 numeric(14, 4),
  YBYL29 numeric(14, 4), YBYL30 numeric(14, 4), YBYL31 numeric(14, 4), YBYL32 numeric(14, 4),
  YBYL33 numeric(14, 4), YBYL34 numeric(14, 4), YBYL35 numeric(14, 4), YBYL36 numeric(14, 4),
  YBYL37 numeric(14, 4), YBYL38 numeric(14, 4), YBYL39 numeric(14, 4), YBYL40 numeric(14, 4),
  YBYL41 numeric(14, 4), YBYL42 numeric(14, 4), YBYL43 numeric(14, 4), YBYL44 numeric(14, 4),
  YBYL45 numeric(14, 4), YBYL46 numeric(14, 4), YBYL47 numeric(14, 4), YBYL48 numeric(14, 4),
  YBYL49 numeric(14, 4),
  YBSM01 varchar(200), YBSM02 varchar(200), YBSM03 varchar(200), YBSM04 varchar(200),
  YBSM05 varchar(200), YBSM06 varchar(200), YBSM07 varchar(200), YBSM08 varchar(200)
);
create index ZY_JZB000_ZY on ZY_JZB000 (ZYID00);
create index ZY_JZB000_PJ on ZY_JZB000 (PJH000);
create index ZY_JZB000_RQ on ZY_JZB000 (JZRQ00, JZY000);
create index ZY_JZB000_CX on ZY_JZB000 (CXJZDH);
create sequence SQ_ZY_JZB000_JZDH00 start with 1000;

-- Settlement amounts by invoice item: one row per invoice item (XMBH00, the
-- item's two-digit code) and self-pay ratio of a settlement. SFYLXM 'Y' a
-- medical item printed on the invoice, 'N' an item for the second receipt.
create table ZY_JZMX00 (
  JZDH00 bigint not null,
  XMBH00 varchar(10) not null,
  XMMC00 varchar(60),
  XMJE00 numeric(14, 4) default 0,
  ZFJE00 numeric(14, 4) default 0,
  ZFBL00 numeric(10, 4) default 0,
  SFYLXM varchar(1) default 'Y'
);
create index ZY_JZMX00_JZ on ZY_JZMX00 (JZDH00, XMBH00);

-- Receipt stock: one row per range of pre-numbered paper issued to one
-- holder (PJSYR0) for one receipt kind (PJLXBM: 3 inpatient invoice, 4
-- deposit-refund slip, 6 hand-in slip, 8 deposit receipt, 10 second receipt).
-- PJDQH0 is the next number to use; SYBZ00 'Y' the range in use (at most one
-- per holder and kind); PJTZRQ set once the range is used up or stopped;
-- FS* the range at the electronic-bill service.
create table BM_PJLYQK (
  PJLYID bigint primary key,
  SLPJID bigint,
  PJLXBM integer not null,
  PJSYR0 integer not null,
  PJQZMC varchar(20) default ' ',
  PJQSH0 varchar(30),
  PJZZH0 varchar(30),
  PJDQH0 varchar(30),
  SYBZ00 varchar(1) default 'N',
  PJFFRQ varchar(8),
  PJTZRQ varchar(8),
  CZY000 integer,
  PJZT00 varchar(10),
  FSJKBZ varchar(1) default '0',
  FSPJLX varchar(40),
  FSPJMC varchar(100),
  FSZCH0 varchar(60)
);
create index BM_PJLYQK_SY on BM_PJLYQK (PJSYR0, PJLXBM, SYBZ00);
create sequence SQ_BM_PJLYQK_PJLYID start with 1000;

-- Used papers: one row per receipt or invoice printed (PJH000, numbered from
-- SQ_ZY_PJSYQK_PJH000). PLBH00 the receipt kind, PJXH00 the printed serial,
-- FZPJH0 the main paper of a split invoice, OLDPJH the settlement of a voided
-- invoice, NEWPJH the paper that replaced it; PJZT00 '0' valid, '1' voided,
-- '2' reversing paper; JKDID0 the hand-in slip that took it (0 not yet);
-- SFDY00 'Y' printed, SFBD00 reprinted, BDBZ00 '8'/'9' a split set;
-- XJJE00/ZZJE00/YHKJE0 cash, transfer and bank-card amounts; HS* when a
-- deposit receipt was taken back; JDPH00/PJHM00/SZZW00/FPQTXX/FSJKBZ the
-- non-tax bill and electronic-bill data. The table existed as a stub with a
-- text key; it is built again with its real one.
create table ZY_PJSYQK_NEW (
  PJH000 bigint primary key,
  PLBH00 integer,
  PLMC00 varchar(40),
  PJBH00 varchar(30),
  PJLSH0 varchar(30),
  PJXH00 varchar(30),
  FZPJH0 bigint,
  OLDPJH bigint,
  NEWPJH bigint default 0,
  PJZT00 varchar(1) default '0',
  CZY000 integer,
  CZYXM0 varchar(40),
  CZYKS0 integer,
  DYRQ00 varchar(8),
  DYSJ00 varchar(8),
  BRID00 bigint,
  ZYID00 bigint,
  ZYH000 varchar(12),
  XM0000 varchar(40),
  XB0000 varchar(4),
  JZDH00 bigint,
  JFLBID integer,
  ZFFS00 integer,
  XJJE00 numeric(14, 4) default 0,
  ZZJE00 numeric(14, 4) default 0,
  YHKJE0 numeric(14, 4) default 0,
  YHTKJE numeric(14, 4) default 0,
  JKDID0 bigint default 0,
  SFDY00 varchar(1) default 'N',
  SFBD00 varchar(1) default 'N',
  BDBZ00 varchar(1),
  SFYBBZ varchar(1),
  HSBZ00 varchar(1),
  HSRQ00 varchar(8),
  HSSJ00 varchar(8),
  HSCZY0 integer,
  HSCZXM varchar(40),
  JDPH00 varchar(60),
  PJHM00 varchar(60),
  SZZW00 varchar(200),
  FPQTXX varchar(500),
  FSJKBZ varchar(1) default '0'
);
insert into ZY_PJSYQK_NEW (PJH000, CZY000, DYRQ00, DYSJ00)
  select cast(PJH000 as bigint), YGBH00, SYRQ00, SYSJ00 from ZY_PJSYQK;
drop table ZY_PJSYQK;
alter table ZY_PJSYQK_NEW rename to ZY_PJSYQK;
create index ZY_PJSYQK_FZ on ZY_PJSYQK (FZPJH0);
create index ZY_PJSYQK_JZ on ZY_PJSYQK (JZDH00);
create index ZY_PJSYQK_JK on ZY_PJSYQK (JKDID0, CZY000);
create index ZY_PJSYQK_DY on ZY_PJSYQK (DYRQ00, PLBH00);
create sequence SQ_ZY_PJSYQK_PJH000 start with 1000;

-- Invoice lines: one row per invoice item (XMBH00, the two-digit code) a
-- printed paper carries, with its amount.
create table ZY_PJSYMX (
  PJH000 bigint not null,
  XMBH00 varchar(10) not null,
  XMMC00 varchar(60),
  XMJE00 numeric(14, 4) default 0
);
create index ZY_PJSYMX_PJ on ZY_PJSYMX (PJH000, XMBH00);

-- Cashier hand-in slips: one row per hand-in (JKDH00) of a cashier (SFY000)
-- registered by an operator (CZY000) up to a cut-off (JSRQ00/JSSJ00).
-- MZBZ00 1 the inpatient side; PJH000/PJXH00 the slip's paper; the amounts
-- per payment way; QR* the finance office's audit mark ('1' audited).
create table BM_JKB000 (
  JKDH00 bigint primary key,
  JKRQ00 varchar(8),
  JKSJ00 varchar(8),
  JSRQ00 varchar(8),
  JSSJ00 varchar(8),
  SFY000 integer,
  SFYXM0 varchar(40),
  CZY000 integer,
  CZYXM0 varchar(40),
  MZBZ00 integer default 1,
  PJH000 bigint,
  PJXH00 varchar(30),
  XJJE00 numeric(14, 4) default 0,
  ZZJE00 numeric(14, 4) default 0,
  YHKJE0 numeric(14, 4) default 0,
  WXZF00 numeric(14, 4) default 0,
  ZFBZF0 numeric(14, 4) default 0,
  GRZHZF numeric(14, 4) default 0,
  TJJJZF numeric(14, 4) default 0,
  SBGRZH numeric(14, 4) default 0,
  SBTCJJ numeric(14, 4) default 0,
  QRBZ00 varchar(1) default '0',
  QRRQ00 varchar(8),
  QRSJ00 varchar(8),
  QRRY00 varchar(20)
);
create index BM_JKB000_SFY on BM_JKB000 (SFY000, MZBZ00, JKRQ00);
create sequence SQ_BM_JKB000_JKDH00 start with 1000;

-- Departments and wards: CZBZ00 '2' marks one no longer in use (the ward and
-- department lists leave it out), PXXH00 orders the lists, YYKSBM is the
-- department's code at the insurer. Wards are of kind (BMXZ00) '9'.
alter table BM_BMBM00 add column CZBZ00 varchar(1) default '0';
alter table BM_BMBM00 add column PXXH00 integer;
alter table BM_BMBM00 add column YYKSBM varchar(40);

-- Ward-to-department links: one row per department a ward admits to;
-- YXBZ00 '1' a valid link.
create table BM_BQKS00 (
  BQH000 integer not null,
  KSH000 integer not null,
  YXBZ00 varchar(1) default '1',
  primary key (BQH000, KSH000)
);

-- Employees: YSZJHM a doctor's identity number (sent to the insurer),
-- YGXZ00 the employee's kinds ('3' among them for a cashier), FPUSER/FPPWD0
-- the cashier's account at the invoicing platform.
alter table BM_YGBM00 add column YSZJHM varchar(40);
alter table BM_YGBM00 add column YGXZ00 varchar(20);
alter table BM_YGBM00 add column FPUSER varchar(60);
alter table BM_YGBM00 add column FPPWD0 varchar(200);

-- Cards: ICKNBH the card's inner number, ICKLB0 its kind, KMH000 the
-- password the card lookup compares, KLDH00 the value admission reads with
-- the patient's fee category when a card is swiped.
alter table IC_YHXX00 add column ICKNBH varchar(40);
alter table IC_YHXX00 add column ICKLB0 varchar(10);
alter table IC_YHXX00 add column KMH000 varchar(100);
alter table IC_YHXX00 add column KLDH00 varchar(40);
create index IC_YHXX00_BR on IC_YHXX00 (BRID00);
