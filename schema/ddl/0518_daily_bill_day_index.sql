-- The bed's sort number, and the charge lines found by their day.
--
-- PXXH00 is the bed's place in the bill listings' bed order (the listing
-- order "4" sorts by it): a number, because bed codes sort as texts ("10"
-- before "9"). A bill row carries the sort number of its stay's bed RYCWH0
-- in the bed register, 0 when the bed is not registered or has no number
-- (so that both engines put such rows first, nulls sorting apart on them).
alter table BM_CWK000 add column PXXH00 integer;

-- A ward's bills of one day are found by the day of their charge lines; the
-- document number rides along so that one bill's lines of a day are found by
-- the stay's documents and the day together.
create index ZY_FYMX00_RQ on ZY_FYMX00 (CZRQ00, DJH000);

-- One bill's lines are read by the stay (or the settlement) and the day. The
-- documents come first, joined to their lines as a cross join with the
-- condition below it: SQLite keeps that order (its planner, without
-- statistics, would otherwise read the whole day's lines of the hospital and
-- keep the stay's few); PostgreSQL plans it as any join.
create or replace view VW_ZY_RQDMX0 as
select B.CZRQ00 as QDH000, B.CZRQ00, B.CZSJ00, A.ZYID00, S.ZYH000, A.JZDH00, B.MXID00, B.DJH000,
       B.XMBH00, B.XMBH00 as SFXMID, NVL(B.SFYP00, 'N') as SFYP00,
       F.BH0000, D.GJBM00, NVL(D.GJBM00, F.BH0000) as GJBM01,
       B.XMMC00, B.XMGG00, B.XMDW00, B.XMDJ00 as XMDJ01, B.XMDJ00, B.XMSL00,
       B.HJJE00, B.ZFJE00, B.JZJE00, B.GFJE00, B.ZFBL00, B.JMBZ00, B.JMJE00,
       F.XMMC00 as FPXMMC, F.FPXMID, F.BH0000 as FPXMBH, F.XSXH00 as FPXSXH,
       NVL(B.YEXM00, '全部') as YEXM00, B.CZYXM0, B.ZXKS00, B.ZXYS00
  from ZY_BRFY00 A
  cross join ZY_FYMX00 B
  join ZY_BRXXB0 S on S.ZYID00 = A.ZYID00
  left join BM_YYSFXM D on D.SFXMID = B.XMBH00 and NVL(B.SFYP00, 'N') <> 'Y'
  left join BM_FPXM00 F on F.FPXMID = D.ZYFPID
 where B.DJH000 = A.DJH000;

-- What the bill lists total, per charge line: only the line and its
-- document, so that a ward's list of a day starts from the day's lines and a
-- stay's list from the stay's documents, whichever the reader gives.
create view VW_ZY_RQDFY0 as
select B.CZRQ00 as QDH000, A.ZYID00, NVL(B.YEXM00, '全部') as YEXM00, B.CZSJ00,
       B.HJJE00, B.ZFJE00, B.JZJE00, B.GFJE00, B.CZYXM0, A.JZDH00
  from ZY_FYMX00 B
  join ZY_BRFY00 A on A.DJH000 = B.DJH000;

create or replace view VW_ZY_RQDBR0 as
select S.ZYID00, S.ZYH000, S.MRN000, S.XM0000, S.XB0000, S.CSRQ00,
       NVL(S.DQBQ00, S.RYBQ00) as RYBQ00, W.BH0000 as RYBQBH, W.BMMC00 as RYBQMC,
       NVL(S.DQKS00, S.RZKS00) as RZKS00, K.BH0000 as RZKSBH, K.BMMC00 as RZKSMC,
       S.RYCWH0, S.CYRQ00, S.RYRQ00, coalesce(C.PXXH00, 0) as PXXH00, S.YBZXLB, S.FBBH00,
       NVL(Y.SFXNH0, '0') as SFXNH0
  from ZY_BRXXB0 S
  left join BM_BMBM00 W on W.BMBH00 = NVL(S.DQBQ00, S.RYBQ00)
  left join BM_BMBM00 K on K.BMBH00 = NVL(S.DQKS00, S.RZKS00)
  left join IC_YBBRLB Y on Y.YBLB00 = S.YBLB00 and Y.FBBH00 = S.FBBH00
  left join BM_CWK000 C on C.CH0000 = S.RYCWH0;

create or replace view VW_ZY_RQD000 as
select L.QDH000, H.ZYID00, H.ZYH000, L.QDH000 || '_' || NVL(H.ZYH000, '') as QDHZYH,
       H.MRN000, H.XM0000, H.XB0000, H.CSRQ00, H.RYBQ00, H.RYBQBH, H.RYBQMC,
       H.RZKS00, H.RZKSBH, H.RZKSMC, H.RYCWH0,
       L.HJJE00, L.ZFJE00, L.JZJE00, L.GFJE00, L.QDH000 as CZRQ00, L.CZSJ00, L.CZYXM0,
       H.CYRQ00, H.RYRQ00, H.PXXH00, H.YBZXLB, H.FBBH00, H.SFXNH0, '全部' as YEXM00, L.JZDH00
  from (select QDH000, ZYID00, round(sum(HJJE00), 4) as HJJE00, round(sum(ZFJE00), 4) as ZFJE00,
               round(sum(JZJE00), 4) as JZJE00, round(sum(GFJE00), 4) as GFJE00,
               max(CZSJ00) as CZSJ00, max(CZYXM0) as CZYXM0,
               case when min(JZDH00) = 0 then 0 else max(JZDH00) end as JZDH00
          from VW_ZY_RQDFY0
         group by QDH000, ZYID00) L
  join VW_ZY_RQDBR0 H on H.ZYID00 = L.ZYID00;

create or replace view VW_ZY_RQD000_MY as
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
          from VW_ZY_RQDFY0
         group by QDH000, ZYID00, YEXM00) L
  join VW_ZY_RQDBR0 H on H.ZYID00 = L.ZYID00;

create or replace view VW_ZY_RQD000_BVNRK as
select L.QDH000, H.ZYID00, H.ZYH000, L.QDH000 || '_' || NVL(H.ZYH000, '') as QDHZYH,
       H.MRN000, H.XM0000, H.XB0000, H.CSRQ00, H.RYBQ00, H.RYBQBH, H.RYBQMC,
       H.RZKS00, H.RZKSBH, H.RZKSMC, H.RYCWH0,
       L.HJJE00, L.ZFJE00, L.JZJE00, L.GFJE00, L.QDH000 as CZRQ00, L.CZSJ00, L.CZYXM0,
       H.CYRQ00, H.RYRQ00, H.PXXH00, H.YBZXLB, H.FBBH00, H.SFXNH0, '全部' as YEXM00, L.JZDH00
  from (select QDH000, ZYID00, CZSJ00, round(sum(HJJE00), 4) as HJJE00, round(sum(ZFJE00), 4) as ZFJE00,
               round(sum(JZJE00), 4) as JZJE00, round(sum(GFJE00), 4) as GFJE00, max(CZYXM0) as CZYXM0,
               case when min(JZDH00) = 0 then 0 else max(JZDH00) end as JZDH00
          from VW_ZY_RQDFY0
         group by QDH000, ZYID00, CZSJ00) L
  join VW_ZY_RQDBR0 H on H.ZYID00 = L.ZYID00;

create or replace view VW_ZY_RQDWJZ as
select L.QDH000, H.ZYID00, H.ZYH000, L.QDH000 || '_' || NVL(H.ZYH000, '') as QDHZYH,
       H.MRN000, H.XM0000, H.XB0000, H.CSRQ00, H.RYBQ00, H.RYBQBH, H.RYBQMC,
       H.RZKS00, H.RZKSBH, H.RZKSMC, H.RYCWH0,
       L.HJJE00, L.ZFJE00, L.JZJE00, L.GFJE00, L.QDH000 as CZRQ00, L.CZSJ00, L.CZYXM0,
       H.CYRQ00, H.RYRQ00, H.PXXH00, H.YBZXLB, H.FBBH00, H.SFXNH0, '全部' as YEXM00, 0 as JZDH00
  from (select QDH000, ZYID00, round(sum(HJJE00), 4) as HJJE00, round(sum(ZFJE00), 4) as ZFJE00,
               round(sum(JZJE00), 4) as JZJE00, round(sum(GFJE00), 4) as GFJE00,
               max(CZSJ00) as CZSJ00, max(CZYXM0) as CZYXM0
          from VW_ZY_RQDFY0
         where JZDH00 = 0
         group by QDH000, ZYID00) L
  join VW_ZY_RQDBR0 H on H.ZYID00 = L.ZYID00;
