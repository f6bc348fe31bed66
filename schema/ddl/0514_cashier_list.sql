-- Cashiers as the query windows' cashier lookups list them: active
-- employees whose kinds include cashier ('3'), and those whose kinds were
-- never recorded. ZWXM00 the name shown and compared with the operator
-- names that charges, deposits and terminal rows record; YWXM00 and XB0000
-- are not kept for employees and stay empty.
create view VW_ZY_SFY000 as
  select y.YGBH00, y.XKH000, NVL(y.ZWXM00, y.XM0000) as ZWXM00, '' as YWXM00, '' as XB0000, y.PYSM00, y.WBSM00,
         y.BMBH00, b.BMMC00
    from BM_YGBM00 y left join BM_BMBM00 b on b.BMBH00 = y.BMBH00
   where NVL(y.CZBZ00, '1') = '1'
     and NVL(y.YGXZ00, '3') like '%3%';
