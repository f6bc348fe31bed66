-- What the charge queries and the special prints of the daily bills read:
-- a stay's bill days with the day's totals, the lines with the patient's
-- insured class, with the identity number and the executing doctor, with the
-- ordering and executing department, with the charging and the entering
-- operator, a settlement's lines split into their insured and their
-- self-paid part, the printed invoices with their patient, and a centre's
-- ratio per item for the invoice lists.
--
-- Ratios: VW_ZY_RQDMX1_TS.ZFBL00 is a fraction (0.3), as the charge line
-- stores it; the split lists' ZFBL00 and VW_ZY_YBZFBL.YBZFBL percentages (30).

-- One row per stay and bill day (CZRQ00, the list number): the stay's header
-- and the day's charge total HJJE00, its self-paid part ZFJE00 and its
-- reductions GFJE00, settled or not.
create view VW_ZY_RQDt00 as
select ZYID00, ZYH000, MRN000, XM0000, XB0000, CSRQ00, CZYXM0, RYBQMC, RYCWH0, RZKSMC, CZRQ00,
       HJJE00, ZFJE00, GFJE00
  from VW_ZY_RQD000;

-- The lines of a bill day (QDRQ00) with the insured class of the patient's
-- stay: its fee category FBBH00, its insurance centre YBZXLB (the stay's own,
-- else the centre of its insurance category) and its class YBBRLB.
create view VW_ZY_RQDMX1_TS as
select L.ZYID00, L.QDH000 as QDRQ00, L.ZYH000, L.GJBM00, L.GJBM01, L.XMBH00, L.XMMC00, L.XMGG00, L.XMDW00,
       L.XMDJ00, L.ZFBL00, S.FBBH00, coalesce(S.YBZXLB, I.YBZXLB) as YBZXLB, S.YBBRLB,
       L.XMSL00, L.HJJE00, L.ZFJE00
  from VW_ZY_RQDMX0 L
  join ZY_BRXXB0 S on S.ZYID00 = L.ZYID00
  left join IC_YBBRLB I on I.YBLB00 = S.YBLB00 and I.FBBH00 = S.FBBH00;

-- The lines of a stay as its charge list for an insurer's program: the
-- patient's identity number BRZJBH, the charge time CZSJ00 and the executing
-- doctor ZXYS00 (a staff number of BM_YGBM00, null when none was named).
create view VW_ZY_RQDMX_1 as
select L.ZYID00, L.QDH000, L.ZYH000, L.XMBH00, L.BH0000, L.XMMC00, L.XMGG00, L.XMDW00, L.XMDJ00,
       P.BRZJBH, L.CZYXM0, L.CZSJ00, L.ZXYS00, L.XMSL00, L.HJJE00
  from VW_ZY_RQDMX0 L
  join ZY_BRXXB0 S on S.ZYID00 = L.ZYID00
  left join BM_BRXXB0 P on P.BRID00 = S.BRID00;

-- The lines of a bill day (CZRQ00, the list number) with their invoice item
-- FPXMMC, the ordering department KDKSMC and the executing department ZXKSMC.
create view VW_ZY_FYMXKS as
select L.QDH000 as CZRQ00, L.ZYH000, L.ZYID00, L.FPXMMC, L.XMMC00, L.XMGG00, L.XMDW00, L.XMDJ00,
       L.XMSL00, L.HJJE00, K.BMMC00 as KDKSMC, X.BMMC00 as ZXKSMC, L.YEXM00, L.MXID00
  from VW_ZY_RQDMX0 L
  join ZY_FYMX00 B on B.MXID00 = L.MXID00
  left join BM_BMBM00 K on K.BMBH00 = B.KDKS00
  left join BM_BMBM00 X on X.BMBH00 = B.ZXKS00;

-- The lines of a stay's charge documents with their invoice item FPXMID and
-- day (QDH000 = CZRQ00), JZRXM0 the operator who charged the document and
-- LRRXM0 the one who entered the line.
create view VW_ZY_BRZYFYMX as
select A.ZYID00, B.DJH000, F.FPXMID, B.CZRQ00 as QDH000, B.CZRQ00, B.XMBH00, B.XMMC00, B.XMGG00, B.XMDW00,
       B.XMSL00, B.HJJE00, A.CZYXM0 as JZRXM0, B.CZYXM0 as LRRXM0, B.MXID00
  from ZY_BRFY00 A
  cross join ZY_FYMX00 B
  left join BM_YYSFXM D on D.SFXMID = B.XMBH00 and NVL(B.SFYP00, 'N') <> 'Y'
  left join BM_FPXM00 F on F.FPXMID = D.ZYFPID
 where B.DJH000 = A.DJH000;

-- The inpatient invoices printed (receipt kind 3), with their settlement's
-- patient total BRZJE0 and newborn YEXM00 ('全部' the mother's), the stay's
-- current ward BQMC00 and department KSMC00, bed, inpatient number and fee
-- category. BDBZ00 marks the part a split invoice carries ('8' the insured
-- items, '9' the others).
create view VW_ZY_FPPJQD as
select P.ZYID00, P.PJH000, P.PLBH00, P.PLMC00, P.PJLSH0, P.PJXH00, S.XM0000, S.XB0000, J.BRZJE0,
       P.XJJE00, P.ZZJE00, P.YHKJE0, P.DYRQ00, P.DYSJ00, P.SFDY00, P.OLDPJH, P.JKDID0, P.PJZT00, P.JZDH00,
       P.SFYBBZ, P.FZPJH0, W.BMMC00 as BQMC00, K.BMMC00 as KSMC00, S.RYCWH0, S.ZYH000, S.FBBH00, P.BDBZ00,
       NVL(J.YEXM00, '全部') as YEXM00
  from ZY_PJSYQK P
  join ZY_BRXXB0 S on S.ZYID00 = P.ZYID00
  left join ZY_JZB000 J on J.JZDH00 = P.JZDH00
  left join BM_BMBM00 W on W.BMBH00 = NVL(S.DQBQ00, S.RYBQ00)
  left join BM_BMBM00 K on K.BMBH00 = NVL(S.DQKS00, S.RZKS00)
 where P.PLBH00 = 3;

-- A settlement's lines (JZDH00) split by what the insurer carries of them,
-- sfybxm: 'Y' a line without a self-paid part, 'N' a line paid by the
-- patient alone, 'YN' a line of both parts. Every line stands in both
-- lists; ZFJE00 is the line's amount of the list's part: the insured part
-- (HJJE00 - ZFJE00) in vw_zy_rqdmx_ybqd, the self-paid part in
-- vw_zy_rqdmx_fybqd, so that the two lists add up to the settlement.
create view vw_zy_rqdmx_ybqd as
select JZDH00, ZYID00, GJBM00, XMMC00, XMGG00, XMDW00, XMDJ00, XMSL00, HJJE00, HJJE00 - ZFJE00 as ZFJE00,
       round(ZFBL00 * 100, 2) as ZFBL00, SFXMID, SFYP00,
       case when ZFJE00 = 0 then 'Y' when ZFJE00 = HJJE00 then 'N' else 'YN' end as sfybxm
  from VW_ZY_RQDMX0;

create view vw_zy_rqdmx_fybqd as
select JZDH00, ZYID00, GJBM00, XMMC00, XMGG00, XMDW00, XMDJ00, XMSL00, HJJE00, ZFJE00,
       round(ZFBL00 * 100, 2) as ZFBL00, SFXMID, SFYP00,
       case when ZFJE00 = 0 then 'Y' when ZFJE00 = HJJE00 then 'N' else 'YN' end as sfybxm
  from VW_ZY_RQDMX0;

-- An insurance centre's self-paid ratio YBZFBL (a percentage) of a
-- chargeable item or drug (SFXMID, YPBZ00) for its insured patients (fee
-- category 3): one row per item, flag and centre, the lowest ratio the
-- catalogue holds, as the bill prints take the first of VW_ZY_BRZFBL.
create view VW_ZY_YBZFBL as
select SFXMID, SFYP00 as YPBZ00, YBZXLB, 3 as FBBH00, min(ZFBL00) as YBZFBL
  from BM_YBSFDY
 where FBBH00 = 3
 group by SFXMID, SFYP00, YBZXLB;
