-- The reminder list's view goes back to summing each listed stay's uncharged
-- prescriptions and medical-tech documents on its own, now through partial
-- indexes that hold just the uncharged rows with their amounts: the grouped
-- sums were joined row by row whenever the server took the batch for a
-- handful of stays (its scratch table is empty whenever it is measured), and
-- then read the whole sums once per stay. Same columns as before.
create index YF_ZYCF00_ZY_WSF on YF_ZYCF00 (ZYID00) include (CFZJE0) where CFZT00 = '0';
create index YJ_YW0000_ZY_WSF on YJ_YW0000 (ZYID00) include (ZJE000) where CXDJH0 is null and SFDJH0 = 0;
drop view VW_ZY_BRZHCJ;
create view VW_ZY_BRZHCJ as
  select l.ID0000, l.ZYID00, l.BRID00, l.MRN000, l.ZYH000, NVL(l.YBZYH0, '0') as YBZYH0, l.XM0000, l.XB0000,
         l.DQBQ00, w.BMMC00 as DQBQMC, l.RYCWH0, l.FBBH00, f.FBMC00, l.RYLB00, l.RYRQ00, l.RYSJ00, j.JFLBMC,
         a.ZYE000, a.YBYJS0, a.YBYZF0, a.YXQFJE, a.BJJE00, a.TYJE00, NVL(a.ZYE000, 0) as SJZYE0,
         COALESCE((select sum(p.JFJE00) from ZY_BRJFB0 p where p.ZYID00 = l.ZYID00 and p.JZDH00 = 0), 0) as YJZJE0,
         COALESCE((select sum(c.HJJE00) from ZY_BRFY00 c where c.ZYID00 = l.ZYID00 and c.JZDH00 = 0), 0) as WJSJE0,
         COALESCE((select sum(r.CFZJE0) from YF_ZYCF00 r where r.ZYID00 = l.ZYID00 and r.CFZT00 = '0'), 0) as WSFCFE,
         COALESCE((select sum(y.ZJE000) from YJ_YW0000 y where y.ZYID00 = l.ZYID00 and y.CXDJH0 is null
                    and y.SFDJH0 = 0), 0) as WSFYJE,
         COALESCE((select sum(o.YPZSL0 * o.LSDJ00) from BQ_YPYZ00 o where o.ZYID00 = l.ZYID00 and o.YZZT00 = '1'), 0)
           as YJYZFY
    from ZY_BRXXB0_LS l
    join ZY_BRZHXX a on a.BRID00 = l.BRID00 and cast(a.JFLBID as varchar(10)) = NVL(l.LBBH00, '2')
    left join BM_BMBM00 w on w.BMBH00 = l.DQBQ00
    left join BM_BRFBB0 f on f.FBBH00 = l.FBBH00
    left join BM_BRJFLB j on j.JFLBID = a.JFLBID;
