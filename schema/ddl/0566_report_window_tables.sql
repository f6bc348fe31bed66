-- The report windows' scratch tables and look-up views beyond those the
-- cashier and settlement reports already made.
--
-- BM_MZSRTJ: a two-level list (item and department) or an item list with
-- amounts side by side, one batch (ID0000) a run; ORDER0, XMBH01 and XMBH02
-- order it, XMMC00 to XMMC02 name it, XMJE01 to XMJE04 are its amounts and
-- BZ0000 marks a row kind.
create table BM_MZSRTJ (
  ID0000 bigint not null,
  ORDER0 varchar(20),
  XMBH01 varchar(20),
  XMBH02 varchar(20),
  XMMC00 varchar(100),
  XMMC01 varchar(100),
  XMMC02 varchar(100),
  XMJE01 numeric(18, 4),
  XMJE02 numeric(18, 4),
  XMJE03 numeric(18, 4),
  XMJE04 numeric(18, 4),
  BZ0000 varchar(10)
);
create index BM_MZSRTJ_ID on BM_MZSRTJ (ID0000);
create sequence SQ_BM_MZSRTJ_ID0000 start with 1;

-- The summary lines of a settlement report: a name, five figures and a flag.
create table BM_ZHTJ00_TEMP00 (
  BMMC00 varchar(100),
  TEMP01 numeric(18, 4),
  TEMP02 numeric(18, 4),
  TEMP03 numeric(18, 4),
  TEMP04 numeric(18, 4),
  TEMP05 numeric(18, 4),
  FLAG00 varchar(10)
);

-- Accounting items by level: a first-level item has a code of two
-- characters; every item is second-level under the first two characters of
-- its code.
create view VW_BM_YJHSXM as
  select HSXMID, trim(BH0000) as YJHSBH, HSXMMC
    from BM_YYHSXM
   where length(trim(BH0000)) <= 2;
create view VW_BM_EJHSXM as
  select HSXMID, substr(trim(BH0000), 1, 2) as YJHSBH, trim(BH0000) as EJHSBH, HSXMMC
    from BM_YYHSXM;

-- The staff a report's operator look-up lists (every employee in service,
-- cashier or not).
create view VW_SF_YGBM00 as
  select y.YGBH00, y.XKH000, NVL(y.ZWXM00, y.XM0000) as ZWXM00, y.PYSM00, y.WBSM00, y.BMBH00, b.BMMC00
    from BM_YGBM00 y left join BM_BMBM00 b on b.BMBH00 = y.BMBH00
   where NVL(y.CZBZ00, '1') = '1';
