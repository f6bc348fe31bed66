-- In-stay reductions and discounts of a stay's charge lines. A reduction
-- record is a charge line of its own (JMBZ00 '1' reduction, '2' discount)
-- with the reduced line's item and negative amounts, on a charge document of
-- its own; the reduced line keeps what was taken off it in JMJE00.

-- The charge lines of a stay summed per item and reduction mark, for desks
-- that reduce by item rather than by line. MXID00 the item's latest line,
-- CXBZ00 the documents' correction mark (a document without one counts as
-- uncorrected).
create view VW_ZY_DYFYMX as
  select a.ZYID00, coalesce(b.CXBZ00, 'Z') as CXBZ00, a.XMBH00, a.XMMC00, a.JMBZ00,
         max(a.MXID00) as MXID00, max(a.ZFBL00) as ZFBL00, sum(a.XMSL00) as XMSL00,
         sum(a.HJJE00) as HJJE00, sum(a.ZFJE00) as ZFJE00, sum(coalesce(a.JMJE00, 0)) as JMJE00,
         max(a.JMSHR0) as JMSHR0, max(a.JMYY00) as JMYY00
    from ZY_FYMX00 a join ZY_BRFY00 b on b.DJH000 = a.DJH000
   where a.CXBZ00 = 'Z'
   group by a.ZYID00, coalesce(b.CXBZ00, 'Z'), a.XMBH00, a.XMMC00, a.JMBZ00;

-- The lines of one item of a stay (the latest line an item-level reduction
-- takes).
create index ZY_FYMX00_ZYXM on ZY_FYMX00 (ZYID00, XMBH00);
