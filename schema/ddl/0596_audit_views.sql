-- The finance office's audit views.

-- Every paper used, with its kind's name, state name, the hand-in slip's
-- audit mark (kind 6) and the amount to give back to a bank card.
create view VW_ZY_PJSYQK as
select A.PLBH00, NVL(nullif(trim(A.PLMC00), ''), L.PLMC00) as PLMC00, A.PJBH00, A.PJLSH0, A.PJXH00, A.PJH000,
       A.FZPJH0, A.OLDPJH, A.DYRQ00, A.DYSJ00, A.CZY000, A.CZYXM0, A.CZYKS0, A.ZYH000, A.XM0000,
       NVL(A.XJJE00, 0) as XJJE00, NVL(A.ZZJE00, 0) as ZZJE00, NVL(A.YHKJE0, 0) as YHKJE0, NVL(A.YHTKJE, 0) as YHTKJE,
       NVL(A.PJZT00, '0') as PJZT00,
       case NVL(A.PJZT00, '0') when '1' then '作废' when '2' then '虚拟' else '有效' end as PJZTMC,
       A.SFDY00, A.SFBD00, A.BDBZ00, NVL(A.SFYBBZ, '0') as SFYBBZ, NVL(A.JZDH00, 0) as JZDH00,
       A.HSRQ00, A.HSSJ00, A.HSCZXM, J.QRBZ00, J.JKDH00
  from ZY_PJSYQK A
  left join BM_PJLXB0 L on L.PLBH00 = A.PLBH00
  left join BM_JKB000 J on J.PJH000 = A.PJH000 and A.PLBH00 = 6;

-- A settlement's charge lines with its stay, as its bill summary reads them.
create view VW_ZY_JZQD00 as
select A.JZDH00, A.ZYID00, S.XM0000, S.ZYH000, B.CZYXM0, W.BMMC00 as RYBQMC, S.RYCWH0, K.BMMC00 as RZKSMC,
       B.CZRQ00, B.HJJE00
  from ZY_BRFY00 A
  join ZY_FYMX00 B on B.DJH000 = A.DJH000
  join ZY_BRXXB0 S on S.ZYID00 = A.ZYID00
  left join BM_BMBM00 W on W.BMBH00 = S.RYBQ00
  left join BM_BMBM00 K on K.BMBH00 = S.RZKS00;

-- Charge lines by executing department; a charge is executed when entered.
create view VW_ZY_KSSRJH as
select A.DJH000, A.XMMC00, A.XMDJ00, A.XMSL00, A.HJJE00, K.BMMC00 as KDKSMC, Y.XM0000 as KDYSXM,
       A.CZRQ00, A.CZSJ00, Z.BMMC00 as ZXKSMC, A.CZRQ00 as ZXRQ00, A.CZSJ00 as ZXSJ00,
       case A.JMBZ00 when '1' then '减免' when '2' then '优惠' else ' ' end as JMBZ00
  from ZY_FYMX00 A
  left join BM_BMBM00 K on K.BMBH00 = A.KDKS00
  left join BM_YGBM00 Y on Y.YGBH00 = A.KDYS00
  left join BM_BMBM00 Z on Z.BMBH00 = A.ZXKS00;

-- The departments that execute charges (every one but the wards).
create view VW_ZY_KSSRMC as
select BMBH00, BMMC00, BH0000 from BM_BMBM00 where BMXZ00 <> '9';

-- The payments the cashiers took, with their kind's name.
create view VW_ZY_XJSRJH as
select A.DJH000, A.JFRQ00, A.JFSJ00, A.CZYXM0, A.JFJE00,
       case when A.JFLBID = 2 then '预交金' else '结算收款' end as JFLBMC,
       A.ZFFS00, A.ZFFSMC, A.ZPH000, A.ZPDWMC, A.ZPZH00, A.JZDH00, A.JFLBID
  from ZY_BRJFB0 A;

-- The payments by way of payment as the cashier handed them in: a deposit
-- given back to a bank card was paid out of the cashier's cash.
create view VW_ZY_SFYJK0 as
select A.DJH000, A.JKBID0, A.JFRQ00, A.JFSJ00, A.CZYXM0, A.JFJE00,
       case when A.JFLBID = 2 and A.ZFFS00 = 8 and A.JFJE00 < 0 then '现金' else A.ZFFSMC end as ZFFSMC
  from ZY_BRJFB0 A;

-- The handed-in payments now name their paper's kind too.
drop view VW_ZY_BRJFXX;
create view VW_ZY_BRJFXX as
  select A.DJH000, A.BRID00, A.ZYID00, A.JFLBID, A.PJH000, A.JFRQ00, A.JFSJ00, A.ZFFS00, A.ZFFSMC, A.JFJE00,
         A.JFBZ00, A.ZPH000, A.ZPDWMC, A.JFCZY0, A.CZYXM0, A.JKBID0, A.JZDH00, A.HSRQ00, A.HSSJ00, A.HSCZY0,
         A.HSCZXM, B.MRN000, B.BRXM00, B.BRXB00, C.PJXH00, C.PLBH00, 0 as YTPOS0, L.PLMC00
    from ZY_BRJFB0 A
    left join BM_BRXXB0 B on B.BRID00 = A.BRID00
    left join ZY_PJSYQK C on C.PJH000 = A.PJH000
    left join BM_PJLXB0 L on L.PLBH00 = C.PLBH00;

-- The changes made to charges after entry, one view a kind: corrections
-- (the counter-lines, CXBZ00 '-'), refunds of settled charges (CXBZ00 '#'),
-- discounts (JMBZ00 '2'), reductions (JMBZ00 '1') and reductions by
-- invoice item (JMBZ00 '3'). The branch is that of the stay's ward.
create view VW_ZY_BRXMTK as
select S.ZYH000, S.XM0000, B.CZRQ00, B.CZSJ00, B.CZYXM0 as SQCZYM, B.XMMC00, B.HJJE00, B.CXPJR0 as JMSHR0,
       B.CXYY00 as JMYY00, B.CZRQ00 as ZXRQ00, B.CZYXM0, W.YYID00
  from ZY_FYMX00 B join ZY_BRXXB0 S on S.ZYID00 = B.ZYID00 left join BM_BMBM00 W on W.BMBH00 = S.DQBQ00
 where B.CXBZ00 = '-';
create view VW_ZY_TK0000 as
select S.ZYH000, S.XM0000, B.CZRQ00, B.CZSJ00, B.CZYXM0 as SQCZYM, B.XMMC00, B.HJJE00, B.CXPJR0 as JMSHR0,
       B.CXYY00 as JMYY00, B.CZRQ00 as ZXRQ00, B.CZYXM0, W.YYID00
  from ZY_FYMX00 B join ZY_BRXXB0 S on S.ZYID00 = B.ZYID00 left join BM_BMBM00 W on W.BMBH00 = S.DQBQ00
 where B.CXBZ00 = '#';
create view VW_ZY_BRXMYH as
select S.ZYH000, S.XM0000, B.CZRQ00, B.CZSJ00, B.CZYXM0 as SQCZYM, B.XMMC00, B.HJJE00, B.JMSHR0, B.JMYY00,
       B.CZRQ00 as ZXRQ00, B.CZYXM0, W.YYID00
  from ZY_FYMX00 B join ZY_BRXXB0 S on S.ZYID00 = B.ZYID00 left join BM_BMBM00 W on W.BMBH00 = S.DQBQ00
 where B.JMBZ00 = '2';
create view VW_ZY_BRXMJM as
select S.ZYH000, S.XM0000, B.CZRQ00, B.CZSJ00, B.CZYXM0 as SQCZYM, B.XMMC00, B.HJJE00, B.JMSHR0, B.JMYY00,
       B.CZRQ00 as ZXRQ00, B.CZYXM0, W.YYID00
  from ZY_FYMX00 B join ZY_BRXXB0 S on S.ZYID00 = B.ZYID00 left join BM_BMBM00 W on W.BMBH00 = S.DQBQ00
 where B.JMBZ00 = '1';
create view VW_ZY_FPXMJM as
select S.ZYH000, S.XM0000, B.CZRQ00, B.CZSJ00, B.CZYXM0 as SQCZYM, B.XMMC00, B.HJJE00, B.JMSHR0, B.JMYY00,
       B.CZRQ00 as ZXRQ00, B.CZYXM0, W.YYID00
  from ZY_FYMX00 B join ZY_BRXXB0 S on S.ZYID00 = B.ZYID00 left join BM_BMBM00 W on W.BMBH00 = S.DQBQ00
 where B.JMBZ00 = '3';

-- The audit reads the papers and the hand-in slips by their print and hand-in day.
create index BM_JKB000_PJH on BM_JKB000 (PJH000);
