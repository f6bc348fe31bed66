-- The single diseases the inpatient information form offers a stay.
--
-- The quotas of the single diseases (BM_DBZDEB) with the name of the insured
-- person's class they are kept for (BRLBMC, from BM_YBBRLB by centre and
-- class): one row per disease, centre (YBZXLB) and class (YBBRLB).
create view VW_ZY_DBZDEB as
select d.DBZBM0, d.DBZMC0, b.YBBRMC BRLBMC, d.YBHDJE, d.YYCDJE, d.YBZXLB, d.YBBRLB, d.BQBMID
  from BM_DBZDEB d
  left join BM_YBBRLB b on b.YBZXLB = d.YBZXLB and b.YBBRLB = d.YBBRLB;

-- The special diseases of a centre in the same columns (no class, no quota),
-- with their kind (TSBZFL).
create view vw_zy_tsdbz0 as
select BH0000 DBZBM0, MC0000 DBZMC0, cast('' as varchar(60)) BRLBMC, cast(0 as numeric(14, 4)) YBHDJE,
       YBZXLB, TSBZFL
  from BM_TSBZB0;
