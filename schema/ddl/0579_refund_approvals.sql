-- Refund items of settled stays confirmed for the next re-settlement: a
-- reversing prescription (CFZT00 '7'), a reversing medical-tech order
-- (XMZT00 '8'), a ward drug return (QLZT00 '9') and a charge line of an
-- invoiced settlement (CXBZ00 '#'). CXDJH0 is the document the refund goes
-- back to (the reversed prescription or order, the return batch, the charge
-- line), DJH000 the reversing document itself and JZDH00 the settlement the
-- reversed charges were settled in.
create view VW_ZY_TKSPXM as
select C.ZYID00, C.BCCFH0 as CXDJH0,
       (select max(F.JZDH00) from YF_ZYCF00 R, ZY_BRFY00 F where R.CFLSH0 = C.BCCFH0 and F.DJH000 = R.DJH000) as JZDH00,
       C.CFLSH0 as DJH000, C.ZYH000, C.BRXM00, C.SRRQ00 as CZRQ00, C.SRSJ00 as CZSJ00, C.CFZJE0 as HJJE00,
       '处方退款' as SPLBMC
  from YF_ZYCF00 C where C.CFZT00 = '7'
union all
select Y.ZYID00, Y.CXDJH0,
       (select max(F.JZDH00) from YJ_YW0000 R, ZY_BRFY00 F where R.YJDJH0 = Y.CXDJH0 and F.DJH000 = R.SFDJH0) as JZDH00,
       Y.YJDJH0 as DJH000, Z.ZYH000, Z.XM0000 as BRXM00, Y.KDRQ00 as CZRQ00, Y.KDSJ00 as CZSJ00, Y.ZJE000 as HJJE00,
       '医技项目退款' as SPLBMC
  from YJ_YW0000 Y join ZY_BRXXB0 Z on Z.ZYID00 = Y.ZYID00 where Y.XMZT00 = '8'
union all
select Q.ZYID00, Q.YPQLPC as CXDJH0,
       (select max(F.JZDH00) from YF_YZYPSQ R, ZY_BRFY00 F where R.YPQLPC = Q.CXPCID and F.DJH000 = R.DJH000) as JZDH00,
       Q.TQDJH0 as DJH000, Q.ZYH000, Q.BRXM00, Q.SRRQ00 as CZRQ00, Q.SRSJ00 as CZSJ00, Q.YPZSL0 * Q.LSDJ00 as HJJE00,
       '医嘱退款' as SPLBMC
  from YF_YZYPSQ Q where Q.QLZT00 = '9'
union all
select M.ZYID00, M.MXID00 as CXDJH0, F.JZDH00, M.DJH000, F.ZYH000, F.XM0000 as BRXM00, F.CZRQ00, F.CZSJ00,
       -M.HJJE00 as HJJE00, M.XMMC00 as SPLBMC
  from ZY_FYMX00 M join ZY_BRFY00 F on F.DJH000 = M.DJH000 where M.CXBZ00 = '#';
