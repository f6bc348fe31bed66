-- What the drill-down windows read behind a settlement, a charge document, an
-- invoice or accounting item: the stays' charge lines with their item
-- (SFXMID) and day, and the vouchers a charge document was made from.

-- The ward's drug requests carry the patient, the request document and its
-- unit, and when and by whom they were entered, as the pharmacy writes them.
alter table YF_YZYPSQ add column ZYH000 varchar(12);
alter table YF_YZYPSQ add column BRXM00 varchar(40);
alter table YF_YZYPSQ add column TQDJH0 bigint;
alter table YF_YZYPSQ add column QLDW00 varchar(20);
alter table YF_YZYPSQ add column SRRQ00 varchar(8);
alter table YF_YZYPSQ add column SRSJ00 varchar(8);
create index YF_YZYPSQ_ZYH on YF_YZYPSQ (ZYH000, SRRQ00);
create index YF_ZYCF00_DJ on YF_ZYCF00 (DJH000);
create index YF_YZYPSQ_DJ on YF_YZYPSQ (DJH000);
create index YJ_YW0000_SF on YJ_YW0000 (SFDJH0);

-- One row per charge line of a stay: the item charged (SFXMID), the line as
-- shown at entry, its amounts and the day and time it was charged.
create view VW_ZY_BRFYMX as
  select m.MXID00, m.DJH000, m.ZYID00, m.BRID00, m.ZYH000, m.XMBH00 as SFXMID, m.XMMC00, m.XMGG00, m.XMDW00,
         m.XMDJ00, m.XMSL00, m.HJJE00, m.ZFJE00, m.JZJE00, m.GFJE00, m.JZDH00, m.YEXM00, m.KDKS00, m.ZXKS00,
         m.CZRQ00, m.CZSJ00, m.CZYXM0
    from ZY_FYMX00 m;
-- The same lines as the settlement and document views read them.
create view VW_ZY_ZYCFMX as
  select MXID00, DJH000, ZYID00, BRID00, ZYH000, SFXMID, XMMC00, XMGG00, XMDW00, XMDJ00, XMSL00, HJJE00, ZFJE00,
         JZJE00, GFJE00, JZDH00, YEXM00, KDKS00, ZXKS00, CZRQ00, CZSJ00, CZYXM0
    from VW_ZY_BRFYMX;

-- The vouchers behind a charge document (DJH000): the ward's prescriptions
-- and drug requests it charged, line by line, the medical-tech documents it
-- charged, and the lines typed at the desk. LSH000 the voucher's own number,
-- LB0000 its kind.
create view VW_ZY_YSDJXX as
  select c.DJH000, m.YPMC00 as XMMC00, m.YPDW00 as DW0000, m.YPSL00 as SL0000, c.SRRQ00 as CZRQ00,
         c.SRSJ00 as CZSJ00, y.XM0000 as CZYXM0, c.CFLSH0 as LSH000, '处方' as LB0000
    from YF_ZYCF00 c
    join YF_ZYCFMX m on m.CFLSH0 = c.CFLSH0
    left join BM_YGBM00 y on y.YGBH00 = c.CZY000
   where c.DJH000 is not null
  union all
  select q.DJH000, q.YPMC00 as XMMC00, q.QLDW00 as DW0000, q.YPZSL0 as SL0000, q.SRRQ00 as CZRQ00,
         q.SRSJ00 as CZSJ00, y.XM0000 as CZYXM0, q.SQID00 as LSH000, '医嘱' as LB0000
    from YF_YZYPSQ q
    left join BM_YGBM00 y on y.YGBH00 = q.CZY000
   where q.DJH000 is not null
  union all
  select d.SFDJH0 as DJH000, d.XMMC00, d.DW0000, d.SL0000, d.KDRQ00 as CZRQ00, d.KDSJ00 as CZSJ00,
         y.XM0000 as CZYXM0, d.YJDJH0 as LSH000, '医技' as LB0000
    from YJ_YW0000 d
    left join BM_YGBM00 y on y.YGBH00 = d.LRR000
   where d.SFDJH0 > 0
  union all
  select f.DJH000, f.XMMC00, f.XMDW00 as DW0000, f.XMSL00 as SL0000, f.CZRQ00, f.CZSJ00, f.CZYXM0,
         f.MXID00 as LSH000, '记账' as LB0000
    from ZY_FYMX00 f
   where f.SFYDJ0 = '1';
