-- The reminder notices per stay: BRMC00 the heading (ward, bed, name), CJXX00
-- the text; _FK also names the unsettled charges, 01 the long-term orders'
-- cost up to the end of tomorrow.
create view VW_ZY_CJXX00 as
  select s.ZYID00, w.BMMC00 || ' ' || NVL(s.RYCWH0, '') || '床 ' || NVL(s.XM0000, '') || ' 家属：' as BRMC00,
         '您的住院号为' || NVL(s.ZYH000, '') || ',截至' || to_char(now(), 'YYYY-MM-DD') || '预交金余额为'
           || trim(to_char(COALESCE(a.ZYE000, 0), 'FM9999999990.00')) || '元,已不足报警金额'
           || trim(to_char(COALESCE(a.BJJE00, 0), 'FM9999999990.00')) || '元,请及时交纳住院预交金。' as CJXX00
    from ZY_BRXXB0 s join ZY_BRZHXX a on a.BRID00 = s.BRID00 and cast(a.JFLBID as varchar(10)) = NVL(s.LBBH00, '2')
    left join BM_BMBM00 w on w.BMBH00 = s.DQBQ00;
create view VW_ZY_CJXX00_FK as
  select s.ZYID00, w.BMMC00 || ' ' || NVL(s.RYCWH0, '') || '床 ' || NVL(s.XM0000, '') || ' 家属：' as BRMC00,
         '您的住院号为' || NVL(s.ZYH000, '') || ',截至' || to_char(now(), 'YYYY-MM-DD') || '未结费用'
           || trim(to_char(COALESCE((select sum(c.HJJE00) from ZY_BRFY00 c where c.ZYID00 = s.ZYID00 and c.JZDH00 = 0), 0),
                           'FM9999999990.00'))
           || '元,预交金余额为' || trim(to_char(COALESCE(a.ZYE000, 0), 'FM9999999990.00'))
           || '元,请及时交纳住院预交金。' as CJXX00
    from ZY_BRXXB0 s join ZY_BRZHXX a on a.BRID00 = s.BRID00 and cast(a.JFLBID as varchar(10)) = NVL(s.LBBH00, '2')
    left join BM_BMBM00 w on w.BMBH00 = s.DQBQ00;
create view VW_ZY_CJXX01 as
  select s.ZYID00, w.BMMC00 || ' ' || NVL(s.RYCWH0, '') || '床 ' || NVL(s.XM0000, '') || ' 家属：' as BRMC00,
         '您的住院号为' || NVL(s.ZYH000, '') || ',预交金余额为' || trim(to_char(COALESCE(a.ZYE000, 0), 'FM9999999990.00'))
           || '元,预计到明天长期医嘱费用'
           || trim(to_char(COALESCE((select sum(o.YPZSL0 * o.LSDJ00) from BQ_YPYZ00 o where o.ZYID00 = s.ZYID00
                                      and o.YZZT00 = '1'), 0), 'FM9999999990.00'))
           || '元,请及时交纳住院预交金。' as CJXX00
    from ZY_BRXXB0 s join ZY_BRZHXX a on a.BRID00 = s.BRID00 and cast(a.JFLBID as varchar(10)) = NVL(s.LBBH00, '2')
    left join BM_BMBM00 w on w.BMBH00 = s.DQBQ00;
