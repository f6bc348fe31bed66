-- The insurance office's item approvals (YK_YBMLSP) as its windows read them.

-- The stays that can get approvals: one row per stay, with the patient, the
-- fee category and insurance centre, and the stay's state ZYZT00: '1' in
-- hospital, '2' other (an admission cancelled), '3' discharged ('0', an
-- outpatient, is not a stay). The age is counted by the reader from BRCSRQ;
-- no pinyin initials of patients are kept (PYSM00 null).
create view VW_ZY_SPBRXXB0 as
  select a.BRID00, a.ZYID00, a.ZYH000, a.XM0000 as BRXM00, a.XB0000 as BRXB00, a.CSRQ00 as BRCSRQ,
         f.FBMC00, b.BRDH00, b.BRJTDZ, a.RYRQ00, a.RYSJ00, a.FBBH00, a.YBBRLB, y.YBZXLB, y.YBMC00,
         b.BRBLH0, cast(null as varchar(20)) as PYSM00,
         case when a.BRZT00 in ('4', '5') or NVL(a.CYRQ00, '') <> '' then '3'
              when a.BRZT00 = '9' then '2' else '1' end as ZYZT00
    from ZY_BRXXB0 a
    left join BM_BRXXB0 b on b.BRID00 = a.BRID00
    left join BM_BRFBB0 f on f.FBBH00 = a.FBBH00
    left join IC_YBBRLB y on y.YBLB00 = a.YBLB00 and y.FBBH00 = a.FBBH00;

-- The approvals with their start and end days as "YYYY.MM.DD", the item's
-- (or the drug's) name, the stay's fee category and the patient's birth day
-- (the reader counts the age), the approving department, the approver's and
-- the voider's names, the end day as stored (JSSYRQO) and the end day and
-- time as one text (JSSYSJO, YYYYMMDDHH:MI:SS).
create view VW_ZY_BRXMSPXX as
  select s.LSH000, s.BRID00, s.BRXM00, s.ZYID00, s.BRBLH0, s.ZYH000, s.MZZYBZ,
         substr(s.KSSYRQ, 1, 4) || '.' || substr(s.KSSYRQ, 5, 2) || '.' || substr(s.KSSYRQ, 7, 2) as KSSYRQ,
         s.KSSYSJ,
         substr(s.JSSYRQ, 1, 4) || '.' || substr(s.JSSYRQ, 5, 2) || '.' || substr(s.JSSYRQ, 7, 2) as JSSYRQ,
         s.JSSYSJ, s.SPBM00, s.SPR000, s.SPJG00, s.SPRQ00, s.SPSJ00, s.SPLB00, s.SFXMID, s.YPNM00, s.SPSL00,
         s.SPJE00, s.DW0000, s.ZHL000, s.BZ0000, s.SPBZ00, s.ZFRQ00, s.ZFSJ00, s.ZFR000,
         COALESCE(x.XMMC00, d.YPMC00) as XMMC00, f.FBMC00, z.CSRQ00 as BRCSRQ, b.BMMC00,
         p.XM0000 as SPRXM0, v.XM0000 as ZFRXM0,
         s.JSSYRQ as JSSYRQO, NVL(s.JSSYRQ, '') || NVL(s.JSSYSJ, '') as JSSYSJO
    from YK_YBMLSP s
    left join BM_YYSFXM x on x.SFXMID = s.SFXMID and s.SFXMID > 0
    left join BM_YD0000 d on d.YPNM00 = s.YPNM00 and s.YPNM00 > 0
    left join ZY_BRXXB0 z on z.ZYID00 = s.ZYID00
    left join BM_BRFBB0 f on f.FBBH00 = z.FBBH00
    left join BM_BMBM00 b on b.BMBH00 = s.SPBM00
    left join BM_YGBM00 p on p.YGBH00 = s.SPR000
    left join BM_YGBM00 v on v.YGBH00 = s.ZFR000;
create index YK_YBMLSP_SP on YK_YBMLSP (SPRQ00);

-- The drugs an approval can name: MLLB00 '0' (the catalogue's drugs), with
-- the stock unit and its ratio to the base unit.
create view VW_XM_YBBRSPML as
  select '0' as MLLB00, YPNM00, YPBM00, YPMC00, YPGG00, K2J000, KCDW00, PYSM00, WBSM00 from BM_YD0000;
