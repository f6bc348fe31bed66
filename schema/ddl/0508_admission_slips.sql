-- The wristband code and the views the admission slips print from.
--
-- Wristband codes: one row per code made for a stay (ID0000, numbered from
-- SQ_BQ_BRBSM0_ID0000). BRBSM0 is the code text the band carries (plain ASCII,
-- never two rows alike), CZY000 the operator who printed it, ZFYY00 why it
-- was printed again, CZRQ00/CZSJ00 when.
create table BQ_BRBSM0 (
  ID0000 bigint primary key,
  ZYID00 bigint not null,
  BRBSM0 varchar(60) not null,
  CZY000 integer,
  ZFYY00 varchar(200),
  CZRQ00 varchar(8),
  CZSJ00 varchar(8)
);
create unique index BQ_BRBSM0_BSM on BQ_BRBSM0 (BRBSM0);
create index BQ_BRBSM0_ZY on BQ_BRBSM0 (ZYID00);
create sequence SQ_BQ_BRBSM0_ID0000 start with 1000;

-- Patients as the front page and the other identity prints read them.
create view VW_SF_BRXX00 as
select BRID00, MRN000, BRBLH0, BRXM00, BRXB00, BRCSRQ, FBBH00, YBLB00, YBBRLB, YBKH00, YBID00, BRZJLX, BRZJBH,
       BRMZ00, BRGJ00, BRHYZK, BRZY00, BRDYFW, JG0000, TYDWID, TYDWMC, BRYB00, BRDH00, BRJTDZ, BRYB01, BRLXXM,
       BRLXDH, BRLXGX, BRLXDZ, SFYX00
from BM_BRXXB0;

-- Charge lines with their accounting item (through the chargeable item's
-- HSXMID), the stay's inpatient number, name and current ward: the rows the
-- treatment slips of a charge document are grouped from.
create view VW_ZY_YYHSXM as
select f.MXID00, f.DJH000 as SFDJH0, f.BRID00, f.ZYID00, h.HSXMID, h.BH0000, h.HSXMMC as HXXMMC, h.XMXLH0,
       z.XM0000 as BRXM00, z.ZYH000 as ZYHGHH, b.BMMC00 as DQBQMC, f.HJJE00 as JE0000
from ZY_FYMX00 f
join BM_YYSFXM s on s.SFXMID = f.XMBH00
join BM_YYHSXM h on h.HSXMID = s.HSXMID
left join ZY_BRXXB0 z on z.ZYID00 = f.ZYID00
left join BM_BMBM00 b on b.BMBH00 = z.DQBQ00;

-- The patient header of a charge document: the stay with its admitting ward
-- and department names.
create view VW_ZY_JZDBRX as
select z.ZYID00, z.BRID00, z.ZYH000, z.MRN000, z.XM0000, z.XB0000, z.CSRQ00, z.RYCWH0,
       q.BMMC00 as RYBQMC, k.BMMC00 as RZKSMC
from ZY_BRXXB0 z
left join BM_BMBM00 q on q.BMBH00 = z.RYBQ00
left join BM_BMBM00 k on k.BMBH00 = z.RZKS00;

-- The lines of a charge document with the executing department's name.
create view VW_ZY_JZDMX0 as
select f.MXID00, f.DJH000, f.BRID00, f.ZYID00, f.XMBH00, f.XMMC00, f.XMGG00, f.XMDW00, f.XMDJ00, f.XMSL00,
       f.HJJE00, f.ZFBL00, f.ZXKS00, k.BMMC00 as ZXKSMC
from ZY_FYMX00 f
left join BM_BMBM00 k on k.BMBH00 = f.ZXKS00;
