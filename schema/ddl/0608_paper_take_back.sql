-- A deposit payment taken back (by a settlement, a refund, a void or a
-- cancelled admission) is recorded on its paper too, where the hand-in's
-- withdrawal list and the receipt reports look for it; the papers of payments
-- taken back before get it from their payment.
update ZY_PJSYQK set
  HSRQ00 = (select max(A.HSRQ00) from ZY_BRJFB0 A
             where A.PJH000 = ZY_PJSYQK.PJH000 and A.HSRQ00 is not null and A.JFJE00 > 0),
  HSSJ00 = (select max(A.HSSJ00) from ZY_BRJFB0 A
             where A.PJH000 = ZY_PJSYQK.PJH000 and A.HSRQ00 is not null and A.JFJE00 > 0),
  HSCZY0 = (select max(A.HSCZY0) from ZY_BRJFB0 A
             where A.PJH000 = ZY_PJSYQK.PJH000 and A.HSRQ00 is not null and A.JFJE00 > 0),
  HSCZXM = (select max(A.HSCZXM) from ZY_BRJFB0 A
             where A.PJH000 = ZY_PJSYQK.PJH000 and A.HSRQ00 is not null and A.JFJE00 > 0)
where PLBH00 in (4, 8) and HSRQ00 is null
  and exists (select 1 from ZY_BRJFB0 A
               where A.PJH000 = ZY_PJSYQK.PJH000 and A.HSRQ00 is not null and A.JFJE00 > 0);
