-- The daily itemised bill and what it is read from.
--
-- A bill is one stay (ZYID00) and one charge day: QDH000 is the day of its
-- charge lines, "YYYYMMDD" (the line's own CZRQ00, as the bill figures of the
-- stored functions count it). QDHZYH is QDH000 || '_' || ZYH000, the key a
-- listing groups its bills by. YEXM00 is '全部' on the mother's own lines and
-- the infant's name on an infant's lines. JZDH00 is the settlement that took a
-- line (the charge document's), 0 while it is unsettled. Reductions are lines
-- of their own (negative amounts), so every total already includes them.
--
-- Ratios, one scale per view column:
--   VW_ZY_RQDMX0 and its _ZFFK form: ZFBL00 a fraction (0.3), as stored on
--     the charge line;
--   every other line view: ZFBL00 a percentage (30);
--   VW_ZY_BRZFBL.YBZFBL and vw_bm_ybsfdy.ZFBL00: percentages.

-- The insurance item catalogue: for one chargeable item or drug (SFXMID with
-- SFYP00 'Y' drug / 'N' item), fee category FBBH00 and insurance centre
-- YBZXLB (optionally narrowed to an insurance category YBLB00 / YBBRLB):
-- whether it is insured (SFYBXM 'Y'/'N'), its self-paid ratio ZFBL00 (a
-- percentage), the price ceiling SFSX00, the centre's own code and invoice
-- category of the item (YBXMBH, YBFPMC, YBFPXM), the catalogue amount XMJE00
-- and first self-paid amount SCZFJE; YBZYFP and BZ0000 the rural scheme's
-- invoice category and ratio.
create table BM_YBSFDY (
  SFXMID bigint not null,
  SFYP00 varchar(1) not null default 'N',
  FBBH00 integer not null,
  YBZXLB varchar(10),
  YBLB00 varchar(10),
  YBBRLB varchar(10),
  SFYBXM varchar(2) default 'Y',
  ZFBL00 numeric(10, 4),
  SFSX00 numeric(14, 4),
  YBXMBH varchar(40),
  YBFPMC varchar(60),
  YBFPXM varchar(20),
  XMJE00 numeric(14, 4),
  SCZFJE numeric(14, 4),
  YBZYFP varchar(20),
  BZ0000 numeric(10, 4)
);
create index BM_YBSFDY_XM on BM_YBSFDY (SFXMID, SFYP00, YBZXLB, FBBH00);

create view vw_bm_ybsfdy as
select SFXMID, SFYP00, FBBH00, YBZXLB, YBLB00, YBBRLB, SFYBXM, ZFBL00, SFSX00, XMJE00, SCZFJE,
       YBXMBH, YBFPMC, YBFPXM
  from BM_YBSFDY;

-- The centre's self-paid ratio of an item, by item, drug flag (YPBZ00),
-- centre and fee category; readers take the first matching row.
create view VW_ZY_BRZFBL as
select SFXMID, SFYP00 as YPBZ00, YBZXLB, FBBH00, ZFBL00 as YBZFBL, YBXMBH, YBLB00, YBBRLB
  from BM_YBSFDY;

-- One row per charge line with its bill keys. BH0000 is the code of the
-- invoice item the line prints under (the bill's sort key and the key of the
-- invoice-item totals); GJBM00 the item's national code; GJBM01 the ward
-- layouts' sort key (the national code, else the invoice item's code). Drug
-- lines carry their own name, strength and unit; the item catalogue
-- applies to chargeable items only.
create view VW_ZY_RQDMX0 as
select B.CZRQ00 as QDH000, B.CZRQ00, B.CZSJ00, A.ZYID00, S.ZYH000, A.JZDH00, B.MXID00, B.DJH000,
       B.XMBH00, B.XMBH00 as SFXMID, NVL(B.SFYP00, 'N') as SFYP00,
       F.BH0000, D.GJBM00, NVL(D.GJBM00, F.BH0000) as GJBM01,
       B.XMMC00, B.XMGG00, B.XMDW00, B.XMDJ00 as XMDJ01, B.XMDJ00, B.XMSL00,
       B.HJJE00, B.ZFJE00, B.JZJE00, B.GFJE00, B.ZFBL00, B.JMBZ00, B.JMJE00,
       F.XMMC00 as FPXMMC, F.FPXMID, F.BH0000 as FPXMBH, F.XSXH00 as FPXSXH,
       NVL(B.YEXM00, '全部') as YEXM00, B.CZYXM0, B.ZXKS00, B.ZXYS00
  from ZY_FYMX00 B
  join ZY_BRFY00 A on A.DJH000 = B.DJH000
  join ZY_BRXXB0 S on S.ZYID00 = A.ZYID00
  left join BM_YYSFXM D on D.SFXMID = B.XMBH00 and NVL(B.SFYP00, 'N') <> 'Y'
  left join BM_FPXM00 F on F.FPXMID = D.ZYFPID;

-- The same lines for the ward layouts, the ratio as a percentage.
create view VW_ZY_RQDMX1 as
select QDH000, CZRQ00, CZSJ00, ZYID00, ZYH000, JZDH00, MXID00, DJH000, XMBH00, SFXMID, SFYP00,
       BH0000, GJBM00, GJBM01, XMMC00, XMGG00, XMDW00, XMDJ01, XMDJ00, XMSL00,
       HJJE00, ZFJE00, JZJE00, GFJE00, round(ZFBL00 * 100, 2) as ZFBL00, JMBZ00,
       FPXMMC, FPXMID, FPXMBH, YEXM00, CZYXM0
  from VW_ZY_RQDMX0;

-- The bill's lines of one item merged, but every self-paid ratio, price and
-- settlement of the item kept on a row of its own: quantities and amounts
-- summed, the last charge time.
create view VW_ZY_RQDMX0_ZFFK as
select QDH000, CZRQ00, max(CZSJ00) as CZSJ00, ZYID00, ZYH000, JZDH00, XMBH00, SFXMID, SFYP00,
       BH0000, GJBM00, GJBM01, XMMC00, XMGG00, XMDW00, XMDJ01, XMDJ00,
       round(sum(XMSL00), 4) as XMSL00, round(sum(HJJE00), 4) as HJJE00,
       round(sum(ZFJE00), 4) as ZFJE00, round(sum(JZJE00), 4) as JZJE00,
       round(sum(GFJE00), 4) as GFJE00, ZFBL00, FPXMMC, FPXMID, FPXMBH, YEXM00
  from VW_ZY_RQDMX0
 group by QDH000, CZRQ00, ZYID00, ZYH000, JZDH00, XMBH00, SFXMID, SFYP00, BH0000, GJBM00, GJBM01,
          XMMC00, XMGG00, XMDW00, XMDJ01, XMDJ00, ZFBL00, FPXMMC, FPXMID, FPXMBH, YEXM00;

create view VW_ZY_RQDMX1_ZFFK as
select QDH000, CZRQ00, CZSJ00, ZYID00, ZYH000, JZDH00, XMBH00, SFXMID, SFYP00,
       BH0000, GJBM00, GJBM01, XMMC00, XMGG00, XMDW00, XMDJ01, XMDJ00, XMSL00,
       HJJE00, ZFJE00, JZJE00, GFJE00, round(ZFBL00 * 100, 2) as ZFBL00,
       FPXMMC, FPXMID, FPXMBH, YEXM00
  from VW_ZY_RQDMX0_ZFFK;

-- The lines of the all-patient print, as VW_ZY_RQDMX1.
create view VW_ZY_RQDMX2 as
select * from VW_ZY_RQDMX1;

-- The lines with the patient's insurance category YBLB00.
create view VW_ZY_RQDMX5 as
select L.*, P.YBLB00
  from VW_ZY_RQDMX1 L
  join ZY_BRXXB0 S on S.ZYID00 = L.ZYID00
  left join BM_BRXXB0 P on P.BRID00 = S.BRID00;

-- The lines per charge time, with YBZFBL, the ratio of the stay's own
-- insurance centre and fee category.
create view VW_ZY_RQDMX1_BVNRK as
select L.*,
       (select Z.YBZFBL from VW_ZY_BRZFBL Z
         where Z.SFXMID = L.SFXMID and Z.YPBZ00 = L.SFYP00 and Z.YBZXLB = S.YBZXLB and Z.FBBH00 = S.FBBH00
         order by Z.YBZFBL limit 1) as YBZFBL
  from VW_ZY_RQDMX1 L
  join ZY_BRXXB0 S on S.ZYID00 = L.ZYID00;

-- The lines of the bill templates, keyed by the list day QDRQ00: the
-- executing department ZXKSMC, the insurance self-paid amount YBZFJE (the
-- amount at the stay's centre ratio, else at the line's own) and ORDER0, the
-- invoice item's print order.
create view VW_ZY_RQDMX8 as
select L.QDH000 as QDRQ00, L.QDH000, L.CZSJ00, L.MXID00, L.ZYID00, L.ZYH000, L.JZDH00, L.XMBH00, L.SFXMID, L.SFYP00,
       L.BH0000, L.GJBM00, L.GJBM01, L.XMMC00, L.XMGG00, L.XMDW00, L.XMDJ00, L.XMSL00,
       L.HJJE00, L.ZFJE00, L.JZJE00, L.GFJE00, round(L.ZFBL00 * 100, 2) as ZFBL00,
       round(L.HJJE00 * coalesce(
         (select Z.YBZFBL from VW_ZY_BRZFBL Z
           where Z.SFXMID = L.SFXMID and Z.YPBZ00 = L.SFYP00 and Z.YBZXLB = S.YBZXLB and Z.FBBH00 = S.FBBH00
           order by Z.YBZFBL limit 1) / 100.0, L.ZFBL00, 0), 2) as YBZFJE,
       L.FPXMMC, L.FPXMBH, coalesce(L.FPXSXH, 0) as ORDER0, K.BMMC00 as ZXKSMC, L.YEXM00
  from VW_ZY_RQDMX0 L
  join ZY_BRXXB0 S on S.ZYID00 = L.ZYID00
  left join BM_BMBM00 K on K.BMBH00 = L.ZXKS00;

-- A bill's lines summed per item and day for the period summaries (QDRQ00
-- the list day), the ratio as a percentage.
create view VW_ZY_RQDMX_HZ as
select ZYID00, QDH000 as QDRQ00, JZDH00, YEXM00, GJBM00, XMMC00, XMGG00, XMDW00, XMDJ00,
       round(sum(XMSL00), 4) as XMSL00, round(sum(HJJE00), 4) as HJJE00,
       FPXMMC, FPXMBH, ZFBL00, SFXMID, SFYP00
  from VW_ZY_RQDMX1
 group by ZYID00, QDH000, JZDH00, YEXM00, GJBM00, XMMC00, XMGG00, XMDW00, XMDJ00,
          FPXMMC, FPXMBH, ZFBL00, SFXMID, SFYP00;

-- A bill's lines summed per item for the two-column summaries.
create view vw_bq_rqdmx1_zlxmhz as
select ZYID00, QDH000, ZYH000, JZDH00, YEXM00, XMMC00, XMDJ00, XMGG00, XMDW00, BH0000,
       round(sum(XMSL00), 4) as XMSL00, round(sum(HJJE00), 4) as HJJE00, ZFBL00
  from VW_ZY_RQDMX1
 group by ZYID00, QDH000, ZYH000, JZDH00, YEXM00, XMMC00, XMDJ00, XMGG00, XMDW00, BH0000, ZFBL00;

-- Per bill and invoice item: the self-paid total FPZFHJ and the amount
-- FPHJJE. JZDH00 is 0 while any of the item's lines is unsettled.
create view VW_ZY_RQDFPXMHZ as
select QDH000, ZYID00, ZYH000, BH0000, FPXMMC,
       round(sum(ZFJE00), 4) as FPZFHJ, round(sum(HJJE00), 4) as FPHJJE,
       case when min(JZDH00) = 0 then 0 else max(JZDH00) end as JZDH00
  from VW_ZY_RQDMX0
 group by QDH000, ZYID00, ZYH000, BH0000, FPXMMC;

-- The reductions of a stay, one row per reduction line, HJJE00 the amount
-- taken off as a positive figure: the reduction and discount records and the
-- reductions after charging (their negative amounts), and the reductions
-- made before charging that a line carries in JMJE00.
create view VW_ZY_JMJETJ as
select ZYID00, QDH000 as QDRQ00, ZYH000, JZDH00, MXID00,
       case when JMBZ00 = '4' then coalesce(JMJE00, 0) else -HJJE00 end as HJJE00
  from VW_ZY_RQDMX0
 where JMBZ00 in ('1', '2', '3', '4');

-- The stay's columns every bill row carries: the current ward and
-- department (the admitting ones until a transfer), the bed, the insurance
-- centre, fee category and the rural-scheme mark of the stay's insurance
-- category. PXXH00, the bed's sort number, is 0: the bed register keeps none.
create view VW_ZY_RQDBR0 as
select S.ZYID00, S.ZYH000, S.MRN000, S.XM0000, S.XB0000, S.CSRQ00,
       NVL(S.DQBQ00, S.RYBQ00) as RYBQ00, W.BH0000 as RYBQBH, W.BMMC00 as RYBQMC,
       NVL(S.DQKS00, S.RZKS00) as RZKS00, K.BH0000 as RZKSBH, K.BMMC00 as RZKSMC,
       S.RYCWH0, S.CYRQ00, S.RYRQ00, 0 as PXXH00, S.YBZXLB, S.FBBH00,
       NVL(Y.SFXNH0, '0') as SFXNH0
  from ZY_BRXXB0 S
  left join BM_BMBM00 W on W.BMBH00 = NVL(S.DQBQ00, S.RYBQ00)
  left join BM_BMBM00 K on K.BMBH00 = NVL(S.DQKS00, S.RZKS00)
  left join IC_YBBRLB Y on Y.YBLB00 = S.YBLB00 and Y.FBBH00 = S.FBBH00;

-- Bill lists, one row per bill: the totals of the bill's lines, its last
-- charge time CZSJ00, the last recording operator, and JZDH00 (0 while any
-- line is unsettled).
create view VW_ZY_RQD000 as
select L.QDH000, H.ZYID00, H.ZYH000, L.QDH000 || '_' || NVL(H.ZYH000, '') as QDHZYH,
       H.MRN000, H.XM0000, H.XB0000, H.CSRQ00, H.RYBQ00, H.RYBQBH, H.RYBQMC,
       H.RZKS00, H.RZKSBH, H.RZKSMC, H.RYCWH0,
       L.HJJE00, L.ZFJE00, L.JZJE00, L.GFJE00, L.QDH000 as CZRQ00, L.CZSJ00, L.CZYXM0,
       H.CYRQ00, H.RYRQ00, H.PXXH00, H.YBZXLB, H.FBBH00, H.SFXNH0, '全部' as YEXM00, L.JZDH00
  from (select QDH000, ZYID00, round(sum(HJJE00), 4) as HJJE00, round(sum(ZFJE00), 4) as ZFJE00,
               round(sum(JZJE00), 4) as JZJE00, round(sum(GFJE00), 4) as GFJE00,
               max(CZSJ00) as CZSJ00, max(CZYXM0) as CZYXM0,
               case when min(JZDH00) = 0 then 0 else max(JZDH00) end as JZDH00
          from VW_ZY_RQDMX0
         group by QDH000, ZYID00) L
  join VW_ZY_RQDBR0 H on H.ZYID00 = L.ZYID00;

-- Mother and infants billed apart: one row per bill and YEXM00; an infant's
-- QDHZYH ends in '_' and the infant's name.
create view VW_ZY_RQD000_MY as
select L.QDH000, H.ZYID00, H.ZYH000,
       L.QDH000 || '_' || NVL(H.ZYH000, '') || case when L.YEXM00 = '全部' then '' else '_' || L.YEXM00 end as QDHZYH,
       H.MRN000, H.XM0000, H.XB0000, H.CSRQ00, H.RYBQ00, H.RYBQBH, H.RYBQMC,
       H.RZKS00, H.RZKSBH, H.RZKSMC, H.RYCWH0,
       L.HJJE00, L.ZFJE00, L.JZJE00, L.GFJE00, L.QDH000 as CZRQ00, L.CZSJ00, L.CZYXM0,
       H.CYRQ00, H.RYRQ00, H.PXXH00, H.YBZXLB, H.FBBH00, H.SFXNH0, L.YEXM00, L.JZDH00
  from (select QDH000, ZYID00, YEXM00, round(sum(HJJE00), 4) as HJJE00, round(sum(ZFJE00), 4) as ZFJE00,
               round(sum(JZJE00), 4) as JZJE00, round(sum(GFJE00), 4) as GFJE00,
               max(CZSJ00) as CZSJ00, max(CZYXM0) as CZYXM0,
               case when min(JZDH00) = 0 then 0 else max(JZDH00) end as JZDH00
          from VW_ZY_RQDMX0
         group by QDH000, ZYID00, YEXM00) L
  join VW_ZY_RQDBR0 H on H.ZYID00 = L.ZYID00;

-- Several rows per bill, one per charge time; listings sum them.
create view VW_ZY_RQD000_BVNRK as
select L.QDH000, H.ZYID00, H.ZYH000, L.QDH000 || '_' || NVL(H.ZYH000, '') as QDHZYH,
       H.MRN000, H.XM0000, H.XB0000, H.CSRQ00, H.RYBQ00, H.RYBQBH, H.RYBQMC,
       H.RZKS00, H.RZKSBH, H.RZKSMC, H.RYCWH0,
       L.HJJE00, L.ZFJE00, L.JZJE00, L.GFJE00, L.QDH000 as CZRQ00, L.CZSJ00, L.CZYXM0,
       H.CYRQ00, H.RYRQ00, H.PXXH00, H.YBZXLB, H.FBBH00, H.SFXNH0, '全部' as YEXM00, L.JZDH00
  from (select QDH000, ZYID00, CZSJ00, round(sum(HJJE00), 4) as HJJE00, round(sum(ZFJE00), 4) as ZFJE00,
               round(sum(JZJE00), 4) as JZJE00, round(sum(GFJE00), 4) as GFJE00, max(CZYXM0) as CZYXM0,
               case when min(JZDH00) = 0 then 0 else max(JZDH00) end as JZDH00
          from VW_ZY_RQDMX0
         group by QDH000, ZYID00, CZSJ00) L
  join VW_ZY_RQDBR0 H on H.ZYID00 = L.ZYID00;

-- As VW_ZY_RQD000, from the lines not yet settled only.
create view VW_ZY_RQDWJZ as
select L.QDH000, H.ZYID00, H.ZYH000, L.QDH000 || '_' || NVL(H.ZYH000, '') as QDHZYH,
       H.MRN000, H.XM0000, H.XB0000, H.CSRQ00, H.RYBQ00, H.RYBQBH, H.RYBQMC,
       H.RZKS00, H.RZKSBH, H.RZKSMC, H.RYCWH0,
       L.HJJE00, L.ZFJE00, L.JZJE00, L.GFJE00, L.QDH000 as CZRQ00, L.CZSJ00, L.CZYXM0,
       H.CYRQ00, H.RYRQ00, H.PXXH00, H.YBZXLB, H.FBBH00, H.SFXNH0, '全部' as YEXM00, 0 as JZDH00
  from (select QDH000, ZYID00, round(sum(HJJE00), 4) as HJJE00, round(sum(ZFJE00), 4) as ZFJE00,
               round(sum(JZJE00), 4) as JZJE00, round(sum(GFJE00), 4) as GFJE00,
               max(CZSJ00) as CZSJ00, max(CZYXM0) as CZYXM0
          from VW_ZY_RQDMX0
         where JZDH00 = 0
         group by QDH000, ZYID00) L
  join VW_ZY_RQDBR0 H on H.ZYID00 = L.ZYID00;
