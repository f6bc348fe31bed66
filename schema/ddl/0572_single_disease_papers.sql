-- The invoice papers of the parts of a single-disease settlement: the
-- papers (ZY_PJSYQK, kind 3) the parts' settlement numbers carry, filed under
-- the main settlement's invoice (ZCPJH0), with the part's single-disease
-- code (blank for the part outside the quota); and their invoice lines. One
-- record each, read through these views.
create view ZY_PJSYQK_DBZ000 as
select P.PJH000, P.PJXH00, coalesce(P.XJJE00, 0) XJJE00, P.PJZT00, P.PLBH00, D.JZDH00, D.ZYID00, D.BRID00,
       coalesce(trim(D.DBZBM0), '') DBZBM0, D.ZCJZDH, M.PJH000 ZCPJH0
  from ZY_JZB000_DBZ000 D
  join ZY_PJSYQK P on P.JZDH00 = D.JZDH00 and P.PLBH00 = 3
  join ZY_JZB000 M on M.JZDH00 = D.ZCJZDH;

create view ZY_PJSYMX_DBZ000 as
select X.PJH000, X.XMBH00, X.XMMC00, X.XMJE00
  from ZY_PJSYMX X
 where X.PJH000 in (select S.PJH000 from ZY_PJSYQK_DBZ000 S);

-- The daily-bill lines of a part of a single-disease settlement: the lines
-- of the part's charge document, by stay and part.
create view VW_ZY_RQDMX0_DBZ000 as
select D.ZYID00, D.JZDH00, F.MXID00, F.XMMC00, F.XMGG00, F.XMDW00, F.XMDJ00, F.XMSL00, F.HJJE00, F.ZFJE00
  from ZY_JZB000_DBZ000 D
  join ZY_FYMX00_DBZ000 F on F.DJH000 = D.DJH000;
