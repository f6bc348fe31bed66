-- The stays discharged in arrears, a row a discharge settlement that left
-- the patient owing (ZY_JZB000.CYQFJE, its arrears money row ZFFS00 9) and
-- stands (a cancelled one, QXBZ00 '1', is owed no more: its charges are
-- open again). FYHJJE the settlement's charge total, YJZJE0 the deposits it
-- took (cash and transfer), QFJE00 what is owed; CYRQ00/CYSJ00 the
-- settlement's day and time, JZY000 the operator who settled; DQBQMC and
-- DQKS00 the stay's ward and department.
create view VW_ZY_BRQFXX as
  select J.JZDH00, J.ZYID00, S.ZYH000, S.XM0000, P.BRJTDZ, W.BMMC00 as DQBQMC, S.DQBQ00, S.DQKS00,
         S.RYRQ00, S.CYDJRQ,
         coalesce(J.BRZJE0, 0) as FYHJJE,
         coalesce(J.YSZJE0, 0) + coalesce(J.ZZZJE0, 0) as YJZJE0,
         coalesce(J.CYQFJE, 0) as QFJE00,
         J.JZRQ00 as CYRQ00, J.JZSJ00 as CYSJ00, J.JZY000
    from ZY_JZB000 J
    join ZY_BRXXB0 S on S.ZYID00 = J.ZYID00
    left join BM_BRXXB0 P on P.BRID00 = J.BRID00
    left join BM_BMBM00 W on W.BMBH00 = S.DQBQ00
   where coalesce(J.CYQFJE, 0) <> 0 and coalesce(J.QXBZ00, '0') <> '1';
