-- The rural cooperative scheme's invoice categories, which its item mapping
-- (BM_YBSFDY rows of the scheme's fee category: YBZYFP the category,
-- SFYBXM insured, BZ0000 the self-pay ratio) points at.
create table BM_HZYLFP (
  BH0000 varchar(20) not null primary key,
  XMMC00 varchar(60)
);

-- A stay's charge lines as the scheme's data file carries them: the item,
-- its category with the scheme, the quantity, unit and price, the self-pay
-- ratio and the insured flag of the scheme's mapping for the stay's fee
-- category, and when it was charged.
create view vw_zy_rqdmx4 as
  select m.ZYID00 as zyid00, m.MXID00 as mxid00, m.XMMC00 as xmmc00, m.XMBH00 as xmbh00, p.XMMC00 as fpmc00,
         d.YBZYFP as fpbh00, m.XMGG00 as xmgg00, m.XMSL00 as xmsl00, m.XMDW00 as xmdw00, m.XMDJ00 as xmdj00,
         d.BZ0000 as jmbl00, d.SFYBXM as sfybxm,
         coalesce(m.CZRQ00, '') || ' ' || coalesce(m.CZSJ00, '') as czrqsj
    from ZY_FYMX00 m
    join ZY_BRXXB0 b on b.ZYID00 = m.ZYID00
    left join BM_YBSFDY d on d.SFXMID = m.XMBH00 and d.SFYP00 = coalesce(m.SFYP00, 'N') and d.FBBH00 = b.FBBH00
    left join BM_HZYLFP p on p.BH0000 = d.YBZYFP;

-- The drugs as the scheme's mapping looks them up: name, code,
-- strength and pack (规格), stock unit, retail price, abbreviations and the drug's id.
create view VW_BM_YD0000 as
  select YPMC00, YPBM00, YPGG00, KCDW00, LSJ000, PYSM00, WBSM00, YPNM00 from BM_YD0000;
