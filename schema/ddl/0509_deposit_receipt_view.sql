-- The deposit payment rows as a stored receipt template prints them: the
-- payment with its patient, ward, bed, receipt paper and the account's
-- balance now (ZYE000 of the payment's account).
create view VW_ZY_BRJFPJ as
select A.DJH000, A.BRID00, A.ZYID00, A.JFLBID, B.ZYH000, B.XM0000 BRXM00, C.BMMC00 BQMC00,
       B.RYCWH0 CWH000, A.ZFFS00, A.ZFFSMC, A.JFJE00, A.JFBZ00, A.ZPDWMC, A.ZPKHYH, A.ZPH000,
       A.PJH000, D.PJXH00, A.JFRQ00, A.JFSJ00, A.JFCZY0, A.CZYXM0, E.ZYE000 BRYE00
  from ZY_BRJFB0 A
  left join ZY_BRXXB0 B on B.ZYID00 = A.ZYID00
  left join BM_BMBM00 C on C.BMBH00 = B.DQBQ00
  left join ZY_PJSYQK D on D.PJH000 = A.PJH000
  left join ZY_BRZHXX E on E.BRID00 = A.BRID00 and E.JFLBID = A.JFLBID;
