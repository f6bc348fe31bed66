-- What each settlement settled, by chargeable item (XMBH00), ordering
-- department and ward, executing department and ordering doctor: written
-- with the settlement and kept when it is cancelled (its charge lines are
-- then open again and say nothing of it), so that the settlement income
-- reports count a cancelled settlement on its day and back on its cancel's,
-- and a reported day never changes. KDBQ00 is the line's ward: the ward that
-- ordered it, else the stay's ward when it was settled. JMJE00 the reduced
-- part of reduced lines (JMBZ00 '1'); GFJE00 the other payment, reductions
-- included.
create table ZY_JZSRMX (
  JZDH00 bigint not null,
  XMBH00 bigint,
  KDKS00 integer,
  KDBQ00 integer,
  ZXKS00 integer,
  KDYS00 integer,
  HJJE00 numeric(14, 4) default 0,
  ZFJE00 numeric(14, 4) default 0,
  JZJE00 numeric(14, 4) default 0,
  GFJE00 numeric(14, 4) default 0,
  JMJE00 numeric(14, 4) default 0
);
create index ZY_JZSRMX_JZ on ZY_JZSRMX (JZDH00);

-- The settlements made so far, from the lines still under them.
insert into ZY_JZSRMX (JZDH00, XMBH00, KDKS00, KDBQ00, ZXKS00, KDYS00, HJJE00, ZFJE00, JZJE00, GFJE00, JMJE00)
  select M.JZDH00, M.XMBH00, M.KDKS00, coalesce(nullif(M.KDBQ00, 0), S.DQBQ00), M.ZXKS00, M.KDYS00,
         sum(M.HJJE00), sum(M.ZFJE00), sum(M.JZJE00), sum(M.GFJE00),
         sum(case when M.JMBZ00 = '1' then M.JMJE00 else 0 end)
    from ZY_FYMX00 M
    join ZY_JZB000 J on J.JZDH00 = M.JZDH00
    left join ZY_BRXXB0 S on S.ZYID00 = M.ZYID00
   where M.JZDH00 > 2
   group by M.JZDH00, M.XMBH00, M.KDKS00, coalesce(nullif(M.KDBQ00, 0), S.DQBQ00), M.ZXKS00, M.KDYS00;

-- What the patient left owing at a settlement (its arrears money row,
-- ZFFS00 9), kept on the settlement: its cancel removes the row.
alter table ZY_JZB000 add column CYQFJE numeric(14, 4) default 0;
update ZY_JZB000 set CYQFJE = (select sum(M.JFJE00) from ZY_BRJFB0 M where M.JZDH00 = ZY_JZB000.JZDH00 and M.JFLBID = 0
                                                                   and M.ZFFS00 = 9)
 where JZDH00 in (select JZDH00 from ZY_BRJFB0 where JFLBID = 0 and ZFFS00 = 9);

-- A settlement's payers, once for every settlement income report: a row a
-- settlement on its day (JZRQ00, JZSJ00), and a cancelled one (QXBZ00 '1')
-- again on its cancel's day with every amount negated (QXBZ00 '1' on that
-- row only). HJJE00 the patient's part, BRZJE0 the charge total.
--   CYQFJE  what the patient left owing at the settlement; CYYSK0/CYYTK0 what he still paid or got back at
--           his discharge
--   XNHZF0  the pooled fund's part of a rural-scheme category (SFXNH0 '1'),
--           TCJJZF the pooled fund's part of the others
--   JZZFJE  the patient's own part of a billed (公费) settlement: the
--           self-paid part where a part was billed to a payer of no
--           insurance category
--   YYZFJE  the part the hospital bears (YBYL05); YBYL18 the civil-affairs aid
create view VW_ZY_JSBBXX as
  select J.JZDH00, J.ZYID00, J.BRID00, J.FBBH00, J.YBLB00, J.JZRQ00, J.JZSJ00, '0' as QXBZ00,
         coalesce(J.BRZJE0, 0) as BRZJE0, coalesce(J.HJJE00, 0) as HJJE00, coalesce(J.ZFJE00, 0) as ZFJE00,
         coalesce(J.JZJE00, 0) as JZJE00, coalesce(J.GFJE00, 0) as GFJE00,
         coalesce(J.CYQFJE, 0) as CYQFJE,
         coalesce(J.GRZHZF, 0) as GRZHZF,
         case when Y.SFXNH0 = '1' then coalesce(J.TCJJZF, 0) else 0 end as XNHZF0,
         case when Y.SFXNH0 = '1' then 0 else coalesce(J.TCJJZF, 0) end as TCJJZF,
         coalesce(J.SBGRZH, 0) as SBGRZH, coalesce(J.SBTCJJ, 0) as SBTCJJ, coalesce(J.YBXJZF, 0) as YBXJZF,
         case when coalesce(J.JZJE00, 0) <> 0 and coalesce(trim(J.YBLB00), '0') in ('', '0') then coalesce(J.ZFJE00, 0)
              else 0 end as JZZFJE,
         coalesce(J.GWYBZ0, 0) as GWYBZ0, coalesce(J.YBYL18, 0) as YBYL18, coalesce(J.YBYL05, 0) as YYZFJE,
         coalesce(J.YBYL05, 0) as YBYL05, coalesce(J.CYYSK0, 0) as CYYSK0, coalesce(J.CYYTK0, 0) as CYYTK0
    from ZY_JZB000 J
    left join IC_YBBRLB Y on Y.YBLB00 = J.YBLB00 and Y.FBBH00 = J.FBBH00
  union all
  select J.JZDH00, J.ZYID00, J.BRID00, J.FBBH00, J.YBLB00, J.QXRQ00, J.QXSJ00, '1',
         0 - coalesce(J.BRZJE0, 0), 0 - coalesce(J.HJJE00, 0), 0 - coalesce(J.ZFJE00, 0),
         0 - coalesce(J.JZJE00, 0), 0 - coalesce(J.GFJE00, 0),
         0 - coalesce(J.CYQFJE, 0),
         0 - coalesce(J.GRZHZF, 0),
         case when Y.SFXNH0 = '1' then 0 - coalesce(J.TCJJZF, 0) else 0 end,
         case when Y.SFXNH0 = '1' then 0 else 0 - coalesce(J.TCJJZF, 0) end,
         0 - coalesce(J.SBGRZH, 0), 0 - coalesce(J.SBTCJJ, 0), 0 - coalesce(J.YBXJZF, 0),
         case when coalesce(J.JZJE00, 0) <> 0 and coalesce(trim(J.YBLB00), '0') in ('', '0') then 0 - coalesce(J.ZFJE00, 0)
              else 0 end,
         0 - coalesce(J.GWYBZ0, 0), 0 - coalesce(J.YBYL18, 0), 0 - coalesce(J.YBYL05, 0),
         0 - coalesce(J.YBYL05, 0), 0 - coalesce(J.CYYSK0, 0), 0 - coalesce(J.CYYTK0, 0)
    from ZY_JZB000 J
    left join IC_YBBRLB Y on Y.YBLB00 = J.YBLB00 and Y.FBBH00 = J.FBBH00
   where J.QXBZ00 = '1';

-- The settled lines as the settlement income reports count them: each
-- settlement's lines on its day, and a cancelled one's again on its cancel's
-- day, negated. FBBH00 and YBLB00 the settlement's; QFBZ00 '1' a settlement
-- that left arrears.
create view VW_ZY_JSSRMX as
  select L.JZDH00, J.ZYID00, J.FBBH00, J.YBLB00, J.JZRQ00, J.JZSJ00, '0' as QXBZ00,
         L.XMBH00, L.KDKS00, L.KDBQ00, L.ZXKS00, L.KDYS00,
         L.HJJE00, L.ZFJE00, L.JZJE00, L.GFJE00, L.JMJE00,
         case when coalesce(J.CYQFJE, 0) <> 0 then '1' else '0' end as QFBZ00
    from ZY_JZSRMX L
    join ZY_JZB000 J on J.JZDH00 = L.JZDH00
  union all
  select L.JZDH00, J.ZYID00, J.FBBH00, J.YBLB00, J.QXRQ00, J.QXSJ00, '1',
         L.XMBH00, L.KDKS00, L.KDBQ00, L.ZXKS00, L.KDYS00,
         0 - L.HJJE00, 0 - L.ZFJE00, 0 - L.JZJE00, 0 - L.GFJE00, 0 - L.JMJE00,
         case when coalesce(J.CYQFJE, 0) <> 0 then '1' else '0' end
    from ZY_JZSRMX L
    join ZY_JZB000 J on J.JZDH00 = L.JZDH00
   where J.QXBZ00 = '1';

-- The insurance schemes by name for the non-cash items: each category
-- (YBLB00 of its fee category FBBH00) under the name of its insurance
-- centre, the category of the same fee category whose YBLB00 is its YBZXLB,
-- else under its own.
create view VW_SF_ICYBBRLB as
  select A.YBLB00, A.FBBH00, coalesce(C.YBMC00, A.YBMC00) as YBMC00
    from IC_YBBRLB A
    left join IC_YBBRLB C on C.FBBH00 = A.FBBH00 and C.YBLB00 = A.YBZXLB and C.YBLB00 <> A.YBLB00;
