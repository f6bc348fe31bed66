-- The discharged patients' charges as their report reads a batch of
-- BM_YYSFTJ: a row per stay (BMBH00 the stay) or the total row (999999999,
-- "合   计" in ZYH000); the ward's name, or the total row's own text
-- (BZSM01); the days of stay (SFXM100), the settling cashier of the stay's
-- last settlement, the stay's fee category and whether its insurance
-- category is the rural cooperative scheme (SFXNH0 '1').
create view vw_zy_brjsbb_0000001 as
  select T.ID0000, case when T.BMBH00 = 999999999 then '合   计' else S.ZYH000 end as ZYH000, T.BMBH00 as ZYID00,
         S.XM0000, coalesce(W.BMMC00, T.BZSM01) as BMMC00, F.FBMC00, S.FBBH00, coalesce(Y.SFXNH0, '0') as SFXNH0, S.RYCWH0,
         P.BRGFZH, S.ZZYSXM as CYDJYS,
         (select J.JZYXM0 from ZY_JZB000 J where J.ZYID00 = T.BMBH00 order by J.JZDH00 desc limit 1) as JZY000,
         S.CYRQ00, T.SFXM100 as ZYTS00, T.XMHJ00, T.YPHJ00, T.SFXM01, T.SFXM02, T.SFXM03, T.SFXM04, T.SFXM05, T.SFXM06, T.SFXM07, T.SFXM08, T.SFXM09, T.SFXM10, T.SFXM11, T.SFXM12, T.SFXM13, T.SFXM14, T.SFXM15, T.SFXM16, T.SFXM17, T.SFXM18, T.SFXM19, T.SFXM20, T.SFXM21, T.SFXM22, T.SFXM23, T.SFXM24, T.SFXM25, T.SFXM26, T.SFXM27, T.SFXM28, T.SFXM29, T.SFXM30, T.SFXM31, T.SFXM32, T.SFXM33, T.SFXM34, T.SFXM35, T.SFXM36, T.SFXM37, T.SFXM38, T.SFXM39, T.SFXM40, T.SFXM41, T.SFXM42, T.SFXM43, T.SFXM44, T.SFXM45, T.SFXM46, T.SFXM47, T.SFXM48, T.SFXM49, T.SFXM50,
         T.SFXM97, T.SFXM98, T.SFXM99
    from BM_YYSFTJ T
    left join ZY_BRXXB0 S on S.ZYID00 = T.BMBH00
    left join BM_BMBM00 W on W.BMBH00 = S.DQBQ00
    left join BM_BRFBB0 F on F.FBBH00 = S.FBBH00
    left join IC_YBBRLB Y on Y.FBBH00 = S.FBBH00 and Y.YBLB00 = S.YBLB00
    left join BM_BRXXB0 P on P.BRID00 = S.BRID00;
