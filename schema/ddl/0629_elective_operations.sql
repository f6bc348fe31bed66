-- The elective operations the pre-operative days count: an inpatient's
-- operation the theatre finished (SSZT00 '4') that was no emergency (JZBZ00
-- 'N'), none of whose lines is a temporary charge ("临时费用[描述]"), with
-- its stay's number, name, days and resident doctor and the name of the
-- ward that asked for it.
create view VW_ZY_ZQSSPJSQZYTS as
  select e.SSDH00, e.ZYGHID as ZYID00, d.MRN000, d.XM0000, d.RYRQ00, d.CYRQ00, e.SSQSRQ, e.SSJSRQ, e.SQBQ00,
         b.BMMC00 as SQBQMC, e.SSMC00, e.MZMC00, e.YHDJMC, e.QKDJMC, e.SSYSXM, e.MZYSXM, d.SXYSXM
    from SS_YW0000 e
    join ZY_BRXXB0 d on d.ZYID00 = e.ZYGHID
    left join BM_BMBM00 b on b.BMBH00 = e.SQBQ00
   where e.JZBZ00 = 'N' and e.SSZT00 = '4'
     and not exists (select 1 from SS_YWMX00 x where x.SSDH00 = e.SSDH00 and x.SSXMJC like '%临时费用[描述]%');
