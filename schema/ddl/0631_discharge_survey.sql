-- The discharged-patient survey form of the national health statistics.

-- The case-record department's coding of a stay for the form: the payment
-- method (YLFKFS, the form's codes 1-9), whether the admission and the
-- discharge diagnoses agree (RYCYBM), the pre- and post-operative ones
-- (SQSHBM) and the clinical and the pathological ones (LCBLBM), each coded
-- 0 not done, 1 agree, 2 disagree, 3 uncertain; the rescues (QJCS00) and
-- the successful ones (CGCS00); the record's quality (BAZL00: 1 good, 2
-- fair, 3 poor).
alter table BA_BRZYXX add column YLFKFS varchar(2);
alter table BA_BRZYXX add column RYCYBM varchar(2);
alter table BA_BRZYXX add column SQSHBM varchar(2);
alter table BA_BRZYXX add column LCBLBM varchar(2);
alter table BA_BRZYXX add column QJCS00 integer;
alter table BA_BRZYXX add column CGCS00 integer;
alter table BA_BRZYXX add column BAZL00 varchar(2);

-- Which of the form's 21 charge categories an invoice item's charges fall
-- in: 1 western drugs, 2 patent drugs, 3 herbal drugs, 4 registration, 5
-- beds, 6 consultation, 7 nursing, 8 examinations, 9 laboratory tests, 10
-- treatment, 11 operations, 12 monitoring, 13 other medical, 14 MRI, 15 CT,
-- 16 colour ultrasound, 17 oxygen, 18 blood, 19 anaesthesia, 20
-- anaesthesia-related, 21 other. An item not listed goes by its class
-- (drugs 'XY', 'ZCY', 'CY' to 1-3), else to 21, so the categories always
-- add up to the stay's charges.
create table BM_CYDCXM (
  FPXMID integer not null primary key,
  DCLB00 integer not null check (DCLB00 between 1 and 21)
);

-- A stay's items of the form beside its charges. The dates split into
-- year, month and day (…NF, …YF, …RF); BRNL00 the age in whole years at
-- admission; XBBH00 the sex coded (1 male, 2 female, 9 other, 0 unknown),
-- HYZKBH the marital status (1 unmarried, 2 married, 3 widowed, 4
-- divorced, 9 other), RYQKBH the state on admission (1 critical, 2 urgent,
-- 3 ordinary). The diagnoses: the first main discharge diagnosis (kind '3':
-- CYZYZD its name, ZYZDZB its ICD-10 code, ZYZDZZ its additional code,
-- CYZLJG its outcome, QZRQ.. the day it was made), the first two other
-- diagnoses (kind '4': CYZY0n, CYBM0n the code, CYZL0n the outcome) and the
-- first hospital infection (kind '6': YYGLZD, YYGLZL the outcome). The
-- operations the case-record department coded: the first by day (SSM000
-- its ICD-9-CM3 code, SSRQ.. its day, QKYHBM its incision and healing) and
-- the second (QTSSM0).
create view VW_ZY_BRXXDC as
  select a.ZYID00, a.BRID00, a.XM0000, a.MRN000, a.ZYH000, a.BRRYCS as ZYCS00, z.YLFKFS,
         case when a.XB0000 = '男' then '1' when a.XB0000 = '女' then '2'
              when coalesce(trim(a.XB0000), '') = '' then '0' else '9' end as XBBH00,
         substr(a.CSRQ00, 1, 4) as CSRQNF, substr(a.CSRQ00, 5, 2) as CSRQYF, substr(a.CSRQ00, 7, 2) as CSRQRF,
         case when length(coalesce(a.CSRQ00, '')) = 8 and length(coalesce(a.RYRQ00, '')) >= 8 then
           (cast(substr(a.RYRQ00, 1, 8) as integer) - cast(a.CSRQ00 as integer)) / 10000 end as BRNL00,
         case when b.BRHYZK = '未婚' then '1' when b.BRHYZK = '已婚' then '2' when b.BRHYZK = '丧偶' then '3'
              when b.BRHYZK = '离婚' then '4' when coalesce(trim(b.BRHYZK), '') = '' then null else '9' end as HYZKBH,
         b.BRZY00 as ZY0000,
         substr(a.RYRQ00, 1, 4) as RYRQNF, substr(a.RYRQ00, 5, 2) as RYRQYF, substr(a.RYRQ00, 7, 2) as RYRQRF,
         a.RZKS00, rk.BMMC00 as RZKSMC,
         substr(a.CYRQ00, 1, 4) as CYRQNF, substr(a.CYRQ00, 5, 2) as CYRQYF, substr(a.CYRQ00, 7, 2) as CYRQRF,
         a.DQKS00, dk.BMMC00 as DQKSMC,
         case when a.RYSQK0 like '%危%' then '1' when a.RYSQK0 like '%急%' then '2' else '3' end as RYQKBH,
         substr(d3.ZDRQ00, 1, 4) as QZRQNF, substr(d3.ZDRQ00, 5, 2) as QZRQYF, substr(d3.ZDRQ00, 7, 2) as QZRQRF,
         d3.ZDMC00 as CYZYZD, d3.ZLXG00 as CYZLJG, d3.ZDM000 as ZYZDZB, d3.FZBM00 as ZYZDZZ,
         d41.ZDMC00 as CYZY01, d41.ZDM000 as CYBM01, d41.ZLXG00 as CYZL01,
         d42.ZDMC00 as CYZY02, d42.ZDM000 as CYBM02, d42.ZLXG00 as CYZL02,
         d6.ZDMC00 as YYGLZD, d6.ZLXG00 as YYGLZL,
         z.SSZDWY, z.RYCYBM, z.SQSHBM, z.LCBLBM, z.QJCS00, z.CGCS00,
         s1.SSM000, substr(s1.SSRQ00, 1, 4) as SSRQNF, substr(s1.SSRQ00, 5, 2) as SSRQYF,
         substr(s1.SSRQ00, 7, 2) as SSRQRF, s2.SSM000 as QTSSM0, s1.QKYHDJ as QKYHBM, z.BAZL00
    from ZY_BRXXB0 a
    left join BM_BRXXB0 b on b.BRID00 = a.BRID00
    left join BM_BMBM00 rk on rk.BMBH00 = a.RZKS00
    left join BM_BMBM00 dk on dk.BMBH00 = a.DQKS00
    left join BA_BRZYXX z on z.LSH000 = a.ZYID00
    left join BQ_BRZDXX d3 on d3.ID0000 = (select min(x.ID0000) from BQ_BRZDXX x where x.ZYID00 = a.ZYID00 and x.ZDLB00 = '3')
    left join BQ_BRZDXX d41 on d41.ID0000 = (select min(x.ID0000) from BQ_BRZDXX x where x.ZYID00 = a.ZYID00 and x.ZDLB00 = '4')
    left join BQ_BRZDXX d42 on d42.ID0000 = (select min(x.ID0000) from BQ_BRZDXX x where x.ZYID00 = a.ZYID00 and x.ZDLB00 = '4'
                                                and x.ID0000 > d41.ID0000)
    left join BQ_BRZDXX d6 on d6.ID0000 = (select min(x.ID0000) from BQ_BRZDXX x where x.ZYID00 = a.ZYID00 and x.ZDLB00 = '6')
    left join BA_BRSSXX s1 on s1.ID0000 = (select x.ID0000 from BA_BRSSXX x where x.LSH000 = a.ZYID00 and x.SSBRID = a.BRID00
                                            order by x.SSRQ00, x.ID0000 limit 1)
    left join BA_BRSSXX s2 on s2.ID0000 = (select x.ID0000 from BA_BRSSXX x where x.LSH000 = a.ZYID00 and x.SSBRID = a.BRID00
                                            order by x.SSRQ00, x.ID0000 limit 1 offset 1);
