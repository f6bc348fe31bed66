-- Reductions of medical-tech items before they are charged: the pending
-- item's pricing row (YJ_YWMX00) keeps the reduced unit price in XMDJ00 and
-- the reduction in JMJE00; once charged, its line carries JMBZ00 '4' and
-- that JMJE00.
alter table YJ_YWMX00 add column JMJE00 numeric(14, 4) default 0;

-- The medical-tech items as charging sees them, now with their state
-- (XMZT00 '1': ordered and not yet charged), patient, invoice item, ordering
-- department and day, and reduction.
drop view VW_ZY_YJYWMX;
create view VW_ZY_YJYWMX as
  select m.YJMXID as ID0000, m.YJDJH0, d.ZYID00, z.ZYH000, m.SFXMID as SFDM00, a.XMMC00 as SFXMMC, p.BH0000,
         d.YJFZH0, NVL(p.SFYLXM, 'Y') as SFYLXM, a.XMGG00, a.DW0000 as XMDW00,
         COALESCE(m.XMDJ00, a.SFJE00, 0) as XMDJ00, m.XMSL00, m.XMSL00 as SFCS00,
         round(COALESCE(m.XMDJ00, a.SFJE00, 0) * m.XMSL00, 2) as AMOUNT,
         round(COALESCE(m.XMDJ00, a.SFJE00, 0) * m.XMSL00, 2) as ZFJE00, 0 as JZJE00, 0 as GFJE00,
         yk.BMMC00 as YJKSMC, d.YJKS00, zr.XM0000 as ZXRXM0, d.ZXR000, d.KDYS00 as KDYSBH, ky.XM0000 as KDYSXM,
         case when d.CXDJH0 is null then 'Z' else '-' end as CXBZ00,
         case when coalesce(d.SFDJH0, 0) = 0 and d.CXDJH0 is null then coalesce(d.XMZT00, '1') else '2' end as XMZT00,
         z.BRID00, a.ZYFPID as FPXMID, p.XMMC00 as FPXMMC, coalesce(m.JMJE00, 0) as JMJE00, kk.BMMC00,
         d.KDRQ00, d.KDSJ00
    from YJ_YWMX00 m
    join YJ_YW0000 d on d.YJDJH0 = m.YJDJH0
    join ZY_BRXXB0 z on z.ZYID00 = d.ZYID00
    join BM_YYSFXM a on a.SFXMID = m.SFXMID
    left join BM_FPXM00 p on p.FPXMID = a.ZYFPID
    left join BM_BMBM00 yk on yk.BMBH00 = d.YJKS00
    left join BM_BMBM00 kk on kk.BMBH00 = d.KDKS00
    left join BM_YGBM00 zr on zr.YGBH00 = d.ZXR000
    left join BM_YGBM00 ky on ky.YGBH00 = d.KDYS00;
