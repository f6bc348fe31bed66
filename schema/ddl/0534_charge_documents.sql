-- What charge entry needs to take prescriptions and medical-tech documents
-- into its grid: when a prescription was entered and how many decoctions it
-- asks for; when, by whom and for which department a medical-tech document
-- was ordered and who carries it out, and whether its items are ready to
-- charge (XMZT00 '1'); the price, self-pay ratio and insurance flag the item
-- dialog gives a document's line (a null price: the item's own).
alter table YF_ZYCF00 add column SRRQ00 varchar(8);
alter table YF_ZYCF00 add column ZYDJS0 integer default 0;
alter table YJ_YW0000 add column KDRQ00 varchar(8);
alter table YJ_YW0000 add column KDSJ00 varchar(8);
alter table YJ_YW0000 add column YJKS00 integer;
alter table YJ_YW0000 add column ZXR000 integer;
alter table YJ_YW0000 add column XMZT00 varchar(1) default '1';
alter table YJ_YWMX00 add column XMDJ00 numeric(14, 4);
alter table YJ_YWMX00 add column ZFBL00 numeric(10, 4);
alter table YJ_YWMX00 add column YBBZ00 varchar(1) default 'N';
create sequence SQ_YJ_YWMX00_YJMXID start with 900000;

-- The lines of a prescription as charging shows them: the drug's chargeable
-- item and invoice item, the line's price, quantity and amount (wholly paid
-- by the patient, as the prescription's charge procedure books it), the
-- pharmacy and the ordering doctor, the decoction count of the prescription.
create view VW_ZY_CFMX00 as
  select m.CFLSH0, m.CFID00, m.YPNM00 as SFDM00, NVL(a.XMMC00, m.YPMC00) as SFXMMC, p.BH0000,
         1 as ZFBL00, m.YPMC00, m.YPGG00, m.YPDW00 as CFDW00, m.YPDJ00 as LSDJ00, m.YPSL00 as YPZSL0,
         m.YPJE00 as CFZJE0, m.YPJE00 as ZFJE00, m.YPJE00 as AMOUNT, 0 as GFJE00,
         f.BMMC00, c.YFBH00 as YFBMBH, y.XM0000 as YSXM00, c.KDYS00 as YSGZH0, COALESCE(c.ZYDJS0, 0) as ZYDJS0,
         c.SFXJJZ
    from YF_ZYCFMX m
    join YF_ZYCF00 c on c.CFLSH0 = m.CFLSH0
    left join BM_YYSFXM a on a.SFXMID = m.YPNM00
    left join BM_FPXM00 p on p.FPXMID = a.ZYFPID
    left join BM_BMBM00 f on f.BMBH00 = c.YFBH00
    left join BM_YGBM00 y on y.YGBH00 = c.KDYS00;

-- The prescriptions of the stays as the prescription picker lists them: the
-- patient, the pharmacy and doctor, the total of the lines and the
-- decoction fee it adds (the count at the decoction item's price).
create view VW_ZY_YFMZCF as
  select c.CFLSH0, z.ZYH000, z.BRID00, c.ZYID00, z.XM0000 as BRXM00, z.XB0000, c.SRRQ00, f.BMMC00 as YFBMMC,
         y.XM0000 as YSXM00,
         (select min(m.YPMC00) from YF_ZYCFMX m where m.CFLSH0 = c.CFLSH0) as SFXMMC,
         (select COALESCE(sum(m.YPJE00), 0) from YF_ZYCFMX m where m.CFLSH0 = c.CFLSH0) as CFZJE0,
         COALESCE(c.ZYDJS0, 0) * COALESCE((select max(i.SFJE00) from BM_YYSFXM i, XT_XTCS00 x
                                             where x.NAME00 = 'YF_ZYJYF_SFDM'
                                               and cast(i.SFXMID as varchar(20)) = trim(x.VALUE0)), 0) as ZYDJFY,
         c.BCCFH0, c.CFZT00, c.SFXJJZ
    from YF_ZYCF00 c
    join ZY_BRXXB0 z on z.ZYID00 = c.ZYID00
    left join BM_BMBM00 f on f.BMBH00 = c.YFBH00
    left join BM_YGBM00 y on y.YGBH00 = c.KDYS00;

-- The medical-tech documents with their patient, ordering and executing
-- departments and doctors (the columns the pending totals read stay).
drop view VW_ZY_YJYW00;
create view VW_ZY_YJYW00 as
  select d.YJDJH0, d.ZYID00, d.XMMC00, d.DW0000, d.SL0000, d.ZJE000, d.CXDJH0, d.SFDJH0, d.YJFZH0,
         z.ZYH000, z.BRID00, z.XM0000 as BRXM00, z.XB0000, d.XMMC00 as ZLXMJC, d.KDRQ00, d.KDSJ00,
         ky.XM0000 as KDYSXM, kk.BMMC00 as KDKSMC, yk.BMMC00 as YJKSMC, zr.XM0000 as ZXRXM0,
         NVL(d.XMZT00, '1') as XMZT00
    from YJ_YW0000 d
    join ZY_BRXXB0 z on z.ZYID00 = d.ZYID00
    left join BM_YGBM00 ky on ky.YGBH00 = d.KDYS00
    left join BM_BMBM00 kk on kk.BMBH00 = d.KDKS00
    left join BM_BMBM00 yk on yk.BMBH00 = d.YJKS00
    left join BM_YGBM00 zr on zr.YGBH00 = d.ZXR000;

-- The charge items of the medical-tech documents: the line's price (the
-- item's own unless the item dialog set one), count and amount (wholly paid
-- by the patient, as the document's charge procedure books it), the
-- executing department and doctor and the ordering doctor.
create view VW_ZY_YJYWMX as
  select m.YJMXID as ID0000, m.YJDJH0, d.ZYID00, z.ZYH000, m.SFXMID as SFDM00, a.XMMC00 as SFXMMC, p.BH0000,
         d.YJFZH0, NVL(p.SFYLXM, 'Y') as SFYLXM, a.XMGG00, a.DW0000 as XMDW00,
         COALESCE(m.XMDJ00, a.SFJE00, 0) as XMDJ00, m.XMSL00, m.XMSL00 as SFCS00,
         round(COALESCE(m.XMDJ00, a.SFJE00, 0) * m.XMSL00, 2) as AMOUNT,
         round(COALESCE(m.XMDJ00, a.SFJE00, 0) * m.XMSL00, 2) as ZFJE00, 0 as JZJE00, 0 as GFJE00,
         yk.BMMC00 as YJKSMC, d.YJKS00, zr.XM0000 as ZXRXM0, d.ZXR000, d.KDYS00 as KDYSBH, ky.XM0000 as KDYSXM,
         case when d.CXDJH0 is null then 'Z' else '-' end as CXBZ00
    from YJ_YWMX00 m
    join YJ_YW0000 d on d.YJDJH0 = m.YJDJH0
    join ZY_BRXXB0 z on z.ZYID00 = d.ZYID00
    join BM_YYSFXM a on a.SFXMID = m.SFXMID
    left join BM_FPXM00 p on p.FPXMID = a.ZYFPID
    left join BM_BMBM00 yk on yk.BMBH00 = d.YJKS00
    left join BM_YGBM00 zr on zr.YGBH00 = d.ZXR000
    left join BM_YGBM00 ky on ky.YGBH00 = d.KDYS00;

-- An item's insurance terms within an insurance centre, with its invoice item.
create view VW_ZY_YBSFDY as
  select t.SFXMID, t.YBZXLB, t.YBXMBH, p.XMMC00 as YBFPMC, t.SFYBXM, p.BH0000 as YBFPXM
    from BM_YBXMDZ t
    join BM_YYSFXM a on a.SFXMID = t.SFXMID
    left join BM_FPXM00 p on p.FPXMID = a.ZYFPID;
