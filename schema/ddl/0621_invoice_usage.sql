-- The invoices printed (ZY_PJSYQK, PLBH00 3), a row a paper: the cashier
-- who printed it (CZY000, CZYXM0 his name), its serial PJXH00 and print
-- time DYRQ00/DYSJ00, the stock range PJLYID it was drawn from (the
-- cashier's range of the kind whose first and last serials, of the same
-- width, hold it), and whether it counts as used (valid: YXPJS0 1, YXPJJE
-- its amount) or voided (ZFPJS0 1, ZFPJJE). A paper's amount is its cash,
-- transfer and bank-card parts, as the stock keeping counts it.
create view VW_ZY_FPSYQK_TJ0000 as
  select P.PJH000, P.PLBH00, P.CZY000, coalesce(Y.ZWXM00, Y.XM0000, P.CZYXM0) as CZYXM0, P.PJXH00, P.DYRQ00, P.DYSJ00,
         (select min(L.PJLYID) from BM_PJLYQK L
           where L.PJLXBM = P.PLBH00 and L.PJSYR0 = P.CZY000 and length(L.PJQSH0) = length(P.PJXH00)
             and P.PJXH00 >= L.PJQSH0 and P.PJXH00 <= L.PJZZH0) as PJLYID,
         case when coalesce(P.PJZT00, '0') = '1' then 0 else 1 end as YXPJS0,
         case when coalesce(P.PJZT00, '0') = '1' then 0
              else coalesce(P.XJJE00, 0) + coalesce(P.ZZJE00, 0) + coalesce(P.YHKJE0, 0) end as YXPJJE,
         case when coalesce(P.PJZT00, '0') = '1' then 1 else 0 end as ZFPJS0,
         case when coalesce(P.PJZT00, '0') = '1' then coalesce(P.XJJE00, 0) + coalesce(P.ZZJE00, 0) + coalesce(P.YHKJE0, 0)
              else 0 end as ZFPJJE
    from ZY_PJSYQK P
    left join BM_YGBM00 Y on Y.YGBH00 = P.CZY000
   where P.PLBH00 = 3;
