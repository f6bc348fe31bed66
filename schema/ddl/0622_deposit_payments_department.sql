-- The deposit payments with the department of the cashier who took each
-- (CZYKS0), by which the receipt reports keep to a branch.
drop view VW_ZY_BRJFXX;
create view VW_ZY_BRJFXX as
  select A.DJH000, A.BRID00, A.ZYID00, A.JFLBID, A.PJH000, A.JFRQ00, A.JFSJ00, A.ZFFS00, A.ZFFSMC, A.JFJE00,
         A.JFBZ00, A.ZPH000, A.ZPDWMC, A.JFCZY0, A.CZYXM0, A.JKBID0, A.JZDH00, A.HSRQ00, A.HSSJ00, A.HSCZY0,
         A.HSCZXM, B.MRN000, B.BRXM00, B.BRXB00, C.PJXH00, C.PLBH00, 0 as YTPOS0, L.PLMC00, A.CZYKS0
    from ZY_BRJFB0 A
    left join BM_BRXXB0 B on B.BRID00 = A.BRID00
    left join ZY_PJSYQK C on C.PJH000 = A.PJH000
    left join BM_PJLXB0 L on L.PLBH00 = C.PLBH00;
