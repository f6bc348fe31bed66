-- What the upload of a chosen period reads: the insured stays' charge lines
-- with their stay's header, for the list of stays; the lines for the detail
-- panel; and the lines as the insurer's batch takes them, with the stay's
-- insurance centre.

-- One row per charge line of an insured stay (fee category 3): the line's
-- day and time, document and amount, the operator who entered it, and the
-- stay's header (current ward and department).
create view VW_ZY_RQD000_YBFS as
select S.BRID00, S.ZYID00, S.ZYH000, S.MRN000, S.FBBH00, S.YBLB00, S.YBBRLB, S.XM0000, S.XB0000, S.CSRQ00,
       H.RYBQ00, H.RYBQBH, H.RYBQMC, H.RZKS00, H.RZKSBH, H.RZKSMC, S.RYCWH0, S.CYRQ00,
       B.CZRQ00, B.CZSJ00, B.DJH000, B.HJJE00, B.CZYXM0
  from ZY_FYMX00 B
  join ZY_BRFY00 A on A.DJH000 = B.DJH000
  join ZY_BRXXB0 S on S.ZYID00 = A.ZYID00
  join VW_ZY_RQDBR0 H on H.ZYID00 = S.ZYID00
 where S.FBBH00 = 3;

-- The lines of the detail panel, as the daily bill shows them.
create view VW_ZY_RQDMX1_YBFS as
select CZRQ00, CZSJ00, ZYID00, ZYH000, XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, XMSL00, HJJE00, BH0000,
       ZFBL00, ZFJE00, JZJE00, FPXMMC, GJBM00, JZDH00, GJBM01
  from VW_ZY_RQDMX0;

-- The lines as an insurer's batch carries them (the settlement's batch
-- takes the same values): the item's catalogue code, whether its invoice
-- item is a medical one, the invoice item's name, the ordering doctor, and
-- the stay's insurance centre (its own, else its category's). An empty
-- strength or unit is null, so that the batch's default applies to it.
create view VW_ZY_RQDMX1_TS_2 as
select D.ZYID00, D.DJH000, coalesce(nullif(S.YBZXLB, ''), I.YBZXLB) as YBZXLB,
       coalesce(nullif(C.BH0000, ''), cast(L.XMBH00 as varchar(40))) as XMBH00,
       case when F.SFYLXM = 'Y' then 'Y' else 'N' end as SFYB00,
       coalesce(nullif(F.XMMC00, ''), '其他费') as FPXMMC,
       L.XMMC00, nullif(L.XMGG00, '') as XMGG00, nullif(L.XMDW00, '') as XMDW00, L.XMDJ00, L.XMSL00,
       L.HJJE00 as XMJE00, Y.ZWXM00 as YSXM00
  from ZY_FYMX00 L
  join ZY_BRFY00 D on D.DJH000 = L.DJH000
  join ZY_BRXXB0 S on S.ZYID00 = D.ZYID00
  left join IC_YBBRLB I on I.YBLB00 = S.YBLB00 and I.FBBH00 = S.FBBH00
  left join BM_YYSFXM C on C.SFXMID = L.XMBH00
  left join BM_FPXM00 F on F.FPXMID = C.ZYFPID
  left join BM_YGBM00 Y on Y.YGBH00 = L.KDYS00;
