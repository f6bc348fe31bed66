-- The patients of the contracted units with each of their stays, their
-- inpatient deposit account's balances and the unit's name.
create view VW_ZY_TYBRXX as
  select b.BRID00, b.TYDWID, t.DWMC00 as TYDWMC, NVL(b.SFYX00, 'Y') as SFYX00, s.ZYID00, s.ZYH000, s.XM0000,
         s.XB0000, COALESCE(a.ZYE000, 0) as ZYE000, COALESCE(a.ZZYE00, 0) as ZZYE00, COALESCE(a.XJYE00, 0) as XJYE00,
         s.RYRQ00, s.CYRQ00, s.YBZXMC as YBMC00, s.DQBQMC, s.DQKSMC, s.RYCWH0, s.BRZT00
    from BM_BRXXB0 b
    join VW_ZY_BRZY00 s on s.BRID00 = b.BRID00
    left join ZY_BRZHXX a on a.BRID00 = b.BRID00 and a.JFLBID = 2
    left join BM_TYDWB0 t on t.DWID00 = b.TYDWID
   where b.TYDWID is not null;
