-- An invoice paper carries the lines it was printed with; the papers of
-- settlements made before get their settlement's items.
insert into ZY_PJSYMX (PJH000, XMBH00, XMMC00, XMJE00)
select P.PJH000, M.XMBH00, M.XMMC00, M.XMJE00
  from ZY_PJSYQK P
  join ZY_JZB000 J on J.PJH000 = P.PJH000
  join ZY_JZMX00 M on M.JZDH00 = J.JZDH00
 where P.PLBH00 = 3
   and not exists (select 1 from ZY_PJSYMX X where X.PJH000 = P.PJH000);
