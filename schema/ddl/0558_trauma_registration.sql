-- The stays as the trauma registration lists them: the patient, the ward
-- (BQMC00 its name), the admission day, the discharge day ('20991231' while
-- in hospital), the fee category, and the stay's injury registration
-- (ZY_RYDJB0 of kind '1': the injury text TSJCJG and who changed it last).
create view VW_ZS_RYDJXX as
  select a.ZYID00, a.BRID00, a.ZYH000, a.XM0000 as BRXM00, a.XB0000 as BRXB00, a.CSRQ00 as BRCSRQ,
         a.DQBQ00, w.BMMC00 as BQMC00, a.RYRQ00, NVL(a.CYRQ00, '20991231') as CYRQ00, a.FBBH00, a.BRZT00,
         r.TSJCJG, r.XGR000
    from ZY_BRXXB0 a
    left join BM_BMBM00 w on w.BMBH00 = a.DQBQ00
    left join ZY_RYDJB0 r on r.ZYID00 = a.ZYID00 and r.JLLB00 = '1';
