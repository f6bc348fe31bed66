-- The class of an invoice item, which the income and settlement reports read
-- instead of fixed item numbers: 'XY' western, 'ZCY' patent and 'CY' herbal
-- drugs (a drug is any of the three), 'JC' examinations, 'CL' materials,
-- 'SS' operation fees, empty for every other item.
alter table BM_FPXM00 add column TJLB00 varchar(4) default '';

-- The income review: one row a charge line, by its invoice item (FPXMBH and
-- the item's class TJLB00), what it charged (JE0000) and what of it a
-- settlement took in (SRJE00: the same amount once the line belongs to a
-- settlement that still stands, else 0). CZRQ00 and CZSJ00 are the charge
-- document's date and time, so a period cuts at times of day.
create view VW_ZY_SFFHB0 as
  select trim(C.BH0000) as FPXMBH, coalesce(C.TJLB00, '') as TJLB00,
         A.HJJE00 as JE0000,
         case when J.JZDH00 is not null then A.HJJE00 else 0 end as SRJE00,
         H.CZRQ00, H.CZSJ00
    from ZY_FYMX00 A
    join ZY_BRFY00 H on H.DJH000 = A.DJH000
    join BM_YYSFXM B on B.SFXMID = A.XMBH00
    join BM_FPXM00 C on C.FPXMID = B.ZYFPID
    left join ZY_JZB000 J on J.JZDH00 = A.JZDH00 and A.JZDH00 > 2;
