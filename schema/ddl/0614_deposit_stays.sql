-- One stay a patient for the deposit reports: his latest. The deposit
-- account is the patient's, not the stay's, so a report that listed two of
-- his stays would show the account, and count it in the totals, twice.
create view VW_ZY_ZYID00 as
  select max(ZYID00) as ZYID00, BRID00 from ZY_BRXXB0 group by BRID00;

-- A patient's deposit account movement by movement (the ledgers): each
-- payment row as it was made (a deposit in, a refund or a void's counter-row
-- out), and each deposit a settlement took, out on the day it took it
-- (the payment's HSRQ00, stamped by the settlement and cleared by its
-- cancel). BRYE00 is the account's balance after the movement.
create view VW_ZY_YJJFHZ as
  select M.BRID00, M.ZYID00, M.DJH000, M.XH0000, M.CZRQ00, M.CZSJ00, M.ZAIYAO, M.SRJE00, M.TCJE00,
         sum(M.SRJE00 - M.TCJE00) over (partition by M.BRID00 order by M.CZRQ00, M.CZSJ00, M.DJH000, M.XH0000
                                        rows between unbounded preceding and current row) as BRYE00,
         M.ZFFSMC, M.PJXH00, M.PLMC00, M.CZY000, M.CZYXM0, M.CZYKS0
    from (select P.BRID00, P.ZYID00, P.DJH000, 0 as XH0000, P.JFRQ00 as CZRQ00, P.JFSJ00 as CZSJ00,
                 case when P.JFJE00 >= 0 then '交预交金' when P.JFBZ00 = '2' then '预交金作废' else '退预交金' end as ZAIYAO,
                 case when P.JFJE00 > 0 then P.JFJE00 else 0 end as SRJE00,
                 case when P.JFJE00 < 0 then 0 - P.JFJE00 else 0 end as TCJE00,
                 P.ZFFSMC, R.PJXH00, R.PLMC00, P.JFCZY0 as CZY000, P.CZYXM0, P.CZYKS0
            from ZY_BRJFB0 P left join ZY_PJSYQK R on R.PJH000 = P.PJH000
          union all
          select P.BRID00, P.ZYID00, P.DJH000, 1, P.HSRQ00, P.HSSJ00, '结算冲抵', 0, P.JFJE00,
                 P.ZFFSMC, R.PJXH00, R.PLMC00, P.HSCZY0, P.HSCZXM, 0
            from ZY_BRJFB0 P left join ZY_PJSYQK R on R.PJH000 = P.PJH000
           where P.JZDH00 > 2 and P.HSRQ00 is not null) M;

-- Each discharged stay's deposits: JFJE00 what the patient paid in (counted
-- deposits of the stay, refunds and voids aside), ZFJE00 the self-paid part
-- of its settlements in force, TFJE00 what he got back (refunded deposits
-- and the money given back at his settlements in force).
create view VW_ZY_CYBRYJJMXZ as
  select S.ZYID00, S.BRID00, S.ZYH000, S.XM0000, S.CYRQ00,
         (select coalesce(sum(P.JFJE00), 0) from ZY_BRJFB0 P join ZY_PJSYQK R on R.PJH000 = P.PJH000
           where P.ZYID00 = S.ZYID00 and P.JFJE00 > 0 and R.PLBH00 in (4, 8)
             and coalesce(R.PJXH00, '') not like '-%' and P.JZDH00 <> 1) as JFJE00,
         (select coalesce(sum(J.ZFJE00), 0) from ZY_JZB000 J
           where J.ZYID00 = S.ZYID00 and coalesce(J.QXBZ00, '0') <> '1') as ZFJE00,
         (select coalesce(sum(0 - P.JFJE00), 0) from ZY_BRJFB0 P join ZY_PJSYQK R on R.PJH000 = P.PJH000
           where P.ZYID00 = S.ZYID00 and P.JFJE00 < 0 and R.PLBH00 in (4, 8)
             and coalesce(R.PJXH00, '') not like '-%' and P.JZDH00 <> 1)
         + (select coalesce(sum(J.CYYTK0), 0) from ZY_JZB000 J
             where J.ZYID00 = S.ZYID00 and coalesce(J.QXBZ00, '0') <> '1') as TFJE00
    from ZY_BRXXB0 S
   where coalesce(S.CYRQ00, '') <> '';

-- The inpatient cashiers' hand-in time of each day (JKRQ00 "YYYYMMDD",
-- JKSJ00 "HH:NN:SS"): the ward balance reports run from the start day's
-- hand-in to the end day's.
create table ZY_MRJKSJ (
  JKRQ00 varchar(8) primary key,
  JKSJ00 varchar(8) not null
);
