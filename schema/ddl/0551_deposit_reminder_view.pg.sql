-- The reminder list's view sums the uncharged prescriptions, medical-tech
-- documents and running drug orders once per refresh, grouped by stay,
-- instead of once per listed stay: those tables are small, so the server
-- scanned each of them whole for every stay of the batch. The deposits and
-- charges stay per stay, where their indexes serve. SQLite keeps the
-- per-stay sums, which it looks up by index. Same columns as before.
drop view VW_ZY_BRZHCJ;
create view VW_ZY_BRZHCJ as
  select l.ID0000, l.ZYID00, l.BRID00, l.MRN000, l.ZYH000, NVL(l.YBZYH0, '0') as YBZYH0, l.XM0000, l.XB0000,
         l.DQBQ00, w.BMMC00 as DQBQMC, l.RYCWH0, l.FBBH00, f.FBMC00, l.RYLB00, l.RYRQ00, l.RYSJ00, j.JFLBMC,
         a.ZYE000, a.YBYJS0, a.YBYZF0, a.YXQFJE, a.BJJE00, a.TYJE00, NVL(a.ZYE000, 0) as SJZYE0,
         COALESCE((select sum(p.JFJE00) from ZY_BRJFB0 p where p.ZYID00 = l.ZYID00 and p.JZDH00 = 0), 0) as YJZJE0,
         COALESCE((select sum(c.HJJE00) from ZY_BRFY00 c where c.ZYID00 = l.ZYID00 and c.JZDH00 = 0), 0) as WJSJE0,
         COALESCE(r.CFZJE0, 0) as WSFCFE,
         COALESCE(y.ZJE000, 0) as WSFYJE,
         COALESCE(o.YZJE00, 0) as YJYZFY
    from ZY_BRXXB0_LS l
    join ZY_BRZHXX a on a.BRID00 = l.BRID00 and cast(a.JFLBID as varchar(10)) = NVL(l.LBBH00, '2')
    left join BM_BMBM00 w on w.BMBH00 = l.DQBQ00
    left join BM_BRFBB0 f on f.FBBH00 = l.FBBH00
    left join BM_BRJFLB j on j.JFLBID = a.JFLBID
    left join (select ZYID00, sum(CFZJE0) as CFZJE0 from YF_ZYCF00 where CFZT00 = '0' group by ZYID00) r
      on r.ZYID00 = l.ZYID00
    left join (select ZYID00, sum(ZJE000) as ZJE000 from YJ_YW0000 where CXDJH0 is null and SFDJH0 = 0
                group by ZYID00) y
      on y.ZYID00 = l.ZYID00
    left join (select ZYID00, sum(YPZSL0 * LSDJ00) as YZJE00 from BQ_YPYZ00 where YZZT00 = '1' group by ZYID00) o
      on o.ZYID00 = l.ZYID00;
