-- Stays with charge lines awaiting correction: a prescription, medical-tech
-- document or drug request that returns or changes one already charged on a
-- document not yet settled, and is itself not yet charged. One row per such
-- document; readers take the distinct stays. The daily-bill summary window
-- marks these stays in its list.
create view VW_ZY_WGZFYMX as
select A.ZYID00, 'CF' as WGZLB0, A.CFLSH0 as WGZDJH
  from YF_ZYCF00 A
 where A.CFZT00 in ('0', '5')
   and A.BCCFH0 in (select E.CFLSH0 from YF_ZYCF00 E join ZY_BRFY00 F on F.DJH000 = E.DJH000
                     where F.JZDH00 = 0 and F.ZYID00 = A.ZYID00
                       and (A.CFZT00 = '0' and NVL(E.FYRQ00, '20991231') = '20991231' or A.CFZT00 <> '0'))
union all
select A.ZYID00, 'YJ' as WGZLB0, A.YJDJH0 as WGZDJH
  from YJ_YW0000 A
 where A.SFDJH0 = 0
   and A.CXDJH0 in (select E.YJDJH0 from YJ_YW0000 E
                     where COALESCE(E.ZYGHID, E.ZYID00) = A.ZYID00
                       and E.SFDJH0 in (select DJH000 from ZY_BRFY00 where ZYID00 = A.ZYID00 and JZDH00 = 0))
union all
select A.ZYID00, 'YP' as WGZLB0, A.YPQLPC as WGZDJH
  from YF_YZYPSQ A
 where A.QLZT00 in ('0', '5')
   and A.CXPCID in (select E.YPQLPC from YF_YZYPSQ E join ZY_BRFY00 F on F.DJH000 = E.DJH000
                     where F.JZDH00 = 0 and F.ZYID00 = A.ZYID00
                       and (A.QLZT00 = '0' and NVL(E.FYRQ00, '20991231') = '20991231' or A.QLZT00 <> '0'));
