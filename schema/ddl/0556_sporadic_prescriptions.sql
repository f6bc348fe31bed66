-- Prescriptions priced at the cashier's desk, their refund applications, the
-- narcotic prescriptions charged apart and the confirmation of charged
-- medical-tech documents.

-- A prescription's patient as it was written, its drug category (YPDLBH '0'
-- western, '1' patent, '2' herbal), the herbal doses (ZYTS00), who
-- dispensed it (FYR000) and the ward's dispatch state (PSZT00).
alter table YF_ZYCF00 add column BRXM00 varchar(40);
alter table YF_ZYCF00 add column XB0000 varchar(4);
alter table YF_ZYCF00 add column CSRQ00 varchar(8);
alter table YF_ZYCF00 add column YPDLBH varchar(1) default '0';
alter table YF_ZYCF00 add column ZYTS00 integer default 1;
alter table YF_ZYCF00 add column FYR000 integer;
alter table YF_ZYCF00 add column PSZT00 varchar(1) default '0';
alter table YF_ZYCF00 add column SRSJ00 varchar(8);

-- A prescription line as it was prescribed: the unit (JLDW00), the
-- quantity per dose in it (CSL000), the base units one of it holds (ZHL000),
-- the purchase, retail (YPDJ00) and wholesale prices per unit, the drug's
-- self-pay ratio and insurance class (YBLB00 '4' 甲类, '5' 乙类, '6' 民族,
-- '7' 非医保); how the ward orders it taken (frequency, usage, days, group);
-- what has been reversed of it (ZCXSL0) and what a reversing line reverses
-- (BCCXSL); drugs the patient brings himself (SFZBY0 'Y').
alter table YF_ZYCFMX add column JLDW00 varchar(6);
alter table YF_ZYCFMX add column CSL000 numeric(14, 4);
alter table YF_ZYCFMX add column ZHL000 numeric(14, 4) default 1;
alter table YF_ZYCFMX add column GJDJ00 numeric(14, 4);
alter table YF_ZYCFMX add column PFDJ00 numeric(14, 4);
alter table YF_ZYCFMX add column ZFBL00 numeric(10, 4);
alter table YF_ZYCFMX add column YBLB00 varchar(1);
alter table YF_ZYCFMX add column PCMC00 varchar(20);
alter table YF_ZYCFMX add column YFSMMC varchar(40);
alter table YF_ZYCFMX add column YPYFMC varchar(40);
alter table YF_ZYCFMX add column ZJYFMC varchar(40);
alter table YF_ZYCFMX add column XMYFMC varchar(40);
alter table YF_ZYCFMX add column YYSJ00 varchar(10);
alter table YF_ZYCFMX add column YYSJDW varchar(10);
alter table YF_ZYCFMX add column ZB0000 integer default 0;
alter table YF_ZYCFMX add column ZCXSL0 numeric(14, 4) default 0;
alter table YF_ZYCFMX add column BCCXSL numeric(14, 4) default 0;
alter table YF_ZYCFMX add column SFZBY0 varchar(1) default 'N';
alter table YF_ZYCFMX add column BZ0000 varchar(100);
create sequence SQ_YS_CFMX00_CFID00 start with 1000000;

-- The drug dictionary's units and prices: the base unit (JLDW00) and the
-- base units one stock (K2J000), inpatient (Z2J000) and outpatient (M2J000)
-- dispensing unit holds; retail, purchase and wholesale prices per stock
-- unit; the category (LBBH00 '0' western, '1' patent, '2' herbal, '3'
-- other), insurance class and self-pay ratio; the code and abbreviations
-- the lookup searches.
alter table BM_YD0000 add column YPGG00 varchar(100);
alter table BM_YD0000 add column YPBM00 varchar(20);
alter table BM_YD0000 add column PYSM00 varchar(30);
alter table BM_YD0000 add column WBSM00 varchar(30);
alter table BM_YD0000 add column JLDW00 varchar(6);
alter table BM_YD0000 add column KCDW00 varchar(6);
alter table BM_YD0000 add column ZYFYDW varchar(6);
alter table BM_YD0000 add column MZFYDW varchar(6);
alter table BM_YD0000 add column K2J000 numeric(14, 4) default 1;
alter table BM_YD0000 add column Z2J000 numeric(14, 4) default 1;
alter table BM_YD0000 add column M2J000 numeric(14, 4) default 1;
alter table BM_YD0000 add column LSJ000 numeric(14, 4) default 0;
alter table BM_YD0000 add column GJJ000 numeric(14, 4) default 0;
alter table BM_YD0000 add column PFJ000 numeric(14, 4) default 0;
alter table BM_YD0000 add column LBBH00 varchar(1) default '0';
alter table BM_YD0000 add column YBLB00 varchar(1) default '7';
alter table BM_YD0000 add column ZFBL00 numeric(10, 4) default 1;

-- A pharmacy's stock of a drug in base units: what it may still hand out
-- (YKKCSL, orders already priced taken off) and what lies on its shelves
-- (SJKCSL).
create table YF_YPKCXX (
  YFBMBH integer not null,
  YPNM00 bigint not null,
  YKKCSL numeric(14, 4) default 0,
  SJKCSL numeric(14, 4) default 0,
  primary key (YFBMBH, YPNM00)
);

-- Items the ward enters beside a medical-tech document (XMLB00 '3', CLBZ00
-- '1' charged): entered on the document's order date and time for its
-- ward order line (YZMXID).
create table BQ_JZXM00 (
  JZXMID bigint primary key,
  ZYID00 bigint not null,
  SFXMID bigint not null,
  CS0000 numeric(14, 4) default 1,
  SFJE00 numeric(14, 4) default 0,
  ZFJE00 numeric(14, 4) default 0,
  GFJE00 numeric(14, 4) default 0,
  JZJE00 numeric(14, 4) default 0,
  CLBZ00 varchar(1) default '0',
  XMLB00 varchar(1) default '3',
  LRRQ00 varchar(8),
  LRSJ00 varchar(8),
  YZMXID bigint
);
create index BQ_JZXM00_ZY on BQ_JZXM00 (ZYID00);

-- Who entered a medical-tech document (LRR000), its ward order line
-- (YZCFID), and who confirmed its charge and when (server date and time).
alter table YJ_YW0000 add column LRR000 integer;
alter table YJ_YW0000 add column YZCFID bigint;
alter table YJ_YW0000 add column JZQRR0 integer;
alter table YJ_YW0000 add column JZQRRQ varchar(8);
alter table YJ_YW0000 add column JZQRSJ varchar(8);

-- The numbers of the desk's prescriptions.
insert into XT_SEQ000 (NAME00, VALUE0, CDDU00) values ('ZYYF_ZYCFH', 26000000, 0);

-- A stay as the pricing desk finds it: not settled, not cancelled; its
-- patient's insurance centre and insured-person category.
create view VW_ZY_SF_BRZYXX as
  select a.ZYID00, a.BRID00, a.ZYH000, a.XM0000, a.XB0000, a.CSRQ00, a.DQKS00, a.RYCWH0, a.RYRQ00,
         NVL(y.YBZXLB, '0') as YBZXLB, a.FBBH00, NVL(a.YBBRLB, '0') as YBBRLB
    from ZY_BRXXB0 a
    left join IC_YBBRLB y on y.YBLB00 = a.YBLB00 and y.FBBH00 = a.FBBH00
   where a.BRZT00 not in ('4', '5', '9');

-- The departments a prescription may belong to.
create view VW_YF_YPCKFX as select BMBH00, BMMC00, BMXZ00 from BM_BMBM00;

-- The doctors who write prescriptions.
create view VW_YF_CFYS as
  select NVL(y.ZWXM00, y.XM0000) as ZWXM00, y.XKH000, y.PYSM00, y.WBSM00, y.YGBH00, y.BMBH00
    from BM_YGBM00 y
   where NVL(y.CZBZ00, '1') = '1' and y.YGXZ00 = '1';

-- The drugs a pharmacy holds, as the pricing lookup offers them to a
-- patient who is not insured (one row a fee category: wholly self-paid) and
-- to an insured one (one row a fee category, insurance centre and insured
-- person's category: the insurer's self-pay ratio of the drug where it sets
-- one, the drug's own otherwise).
create view VW_SF_YF_YPSRTS as
  select d.YPMC00, d.YPGG00, d.YPBM00, d.PYSM00, d.WBSM00, d.YPNM00, d.MZFYDW, d.K2J000, d.LSJ000, d.Z2J000,
         d.M2J000, d.GJJ000, 0 as YKBMBH, d.LBBH00, k.YKKCSL as YKKC00,
         case NVL(d.YBLB00, '7') when '4' then '甲类' when '5' then '乙类' when '6' then '民族' else '非医保' end as YBLBMC,
         1 as ZFBL00, NVL(d.YBLB00, '7') as YBLB00, k.SJKCSL, k.YFBMBH, b.BMMC00 as YFBMMC, f.FBBH00
    from BM_YD0000 d
    join YF_YPKCXX k on k.YPNM00 = d.YPNM00
    join BM_BMBM00 b on b.BMBH00 = k.YFBMBH
    join BM_BRFBB0 f on 1 = 1;

create view VW_SF_YF_YBYPSRTS as
  select d.YPMC00, d.YPGG00, d.YPBM00, d.PYSM00, d.WBSM00, d.YPNM00, d.MZFYDW, d.K2J000, d.LSJ000, d.Z2J000,
         d.M2J000, d.GJJ000, 0 as YKBMBH, d.LBBH00, k.YKKCSL as YKKC00,
         case when t.SFYBXM = 'N' then '非医保'
              else case NVL(d.YBLB00, '7') when '4' then '甲类' when '5' then '乙类' when '6' then '民族' else '非医保' end
         end as YBLBMC,
         COALESCE(t.ZFBL00, d.ZFBL00, 1) as ZFBL00,
         case when t.SFYBXM = 'N' then '7' else NVL(d.YBLB00, '7') end as YBLB00,
         k.SJKCSL, k.YFBMBH, b.BMMC00 as YFBMMC, p.FBBH00, p.YBZXLB, p.YBBRLB
    from BM_YD0000 d
    join YF_YPKCXX k on k.YPNM00 = d.YPNM00
    join BM_BMBM00 b on b.BMBH00 = k.YFBMBH
    join (select distinct i.FBBH00, c.YBZXLB, c.YBBRLB from IC_YBBRLB i join BM_YBBRLB c on c.YBZXLB = i.YBZXLB) p on 1 = 1
    left join BM_YBXMDZ t on t.SFXMID = d.YPNM00 and t.YBZXLB = p.YBZXLB;

-- The prescriptions of the stays as the prescription picker and the
-- narcotic desk list them: besides the picker's columns, the kind (CFXZ00
-- '0' ordinary, '1' narcotic, '2' psychotropic) and the department that
-- holds it.
drop view VW_ZY_YFMZCF;
create view VW_ZY_YFMZCF as
  select c.CFLSH0, z.ZYH000, z.BRID00, c.ZYID00, z.XM0000 as BRXM00, z.XB0000, c.SRRQ00, f.BMMC00 as YFBMMC,
         y.XM0000 as YSXM00,
         (select min(m.YPMC00) from YF_ZYCFMX m where m.CFLSH0 = c.CFLSH0) as SFXMMC,
         (select COALESCE(sum(m.YPJE00), 0) from YF_ZYCFMX m where m.CFLSH0 = c.CFLSH0) as CFZJE0,
         COALESCE(c.ZYDJS0, 0) * COALESCE((select max(i.SFJE00) from BM_YYSFXM i, XT_XTCS00 x
                                             where x.NAME00 = 'YF_ZYJYF_SFDM'
                                               and cast(i.SFXMID as varchar(20)) = trim(x.VALUE0)), 0) as ZYDJFY,
         c.BCCFH0, c.CFZT00, c.SFXJJZ, NVL(c.CFXZ00, '0') as CFXZ00, COALESCE(c.DQKS00, c.KDKS00) as DQKS00,
         k.BMMC00 as DQKSMC
    from YF_ZYCF00 c
    join ZY_BRXXB0 z on z.ZYID00 = c.ZYID00
    left join BM_BMBM00 f on f.BMBH00 = c.YFBH00
    left join BM_YGBM00 y on y.YGBH00 = c.KDYS00
    left join BM_BMBM00 k on k.BMBH00 = COALESCE(c.DQKS00, c.KDKS00);

-- The charged medical-tech documents of the stays as the confirmation desk
-- lists them: still to be confirmed (charged, not reversed, no confirmer
-- yet) or confirmed; the _fj views add to a document's count and amount
-- the items its ward entered beside it.
create view vw_zy_yjywqr as
  select d.YJDJH0, d.ZYID00 as ZYGHID, d.XMMC00 as ZLXMJC, d.SL0000, d.ZJE000, kk.BMMC00 as KDBMMC,
         ky.XM0000 as KDYSXM, yk.BMMC00 as ZXBMMC, d.KDRQ00, d.KDSJ00, lr.XM0000 as LRXM00, qr.XM0000 as QRRXM0,
         d.JZQRR0, d.JZQRRQ, d.JZQRSJ, d.YZCFID, d.SFDJH0
    from YJ_YW0000 d
    left join BM_BMBM00 kk on kk.BMBH00 = d.KDKS00
    left join BM_YGBM00 ky on ky.YGBH00 = d.KDYS00
    left join BM_BMBM00 yk on yk.BMBH00 = d.YJKS00
    left join BM_YGBM00 lr on lr.YGBH00 = d.LRR000
    left join BM_YGBM00 qr on qr.YGBH00 = d.JZQRR0
   where d.SFDJH0 <> 0 and d.CXDJH0 is null and d.JZQRR0 is null;

create view vw_zy_yjywyqr as
  select d.YJDJH0, d.ZYID00 as ZYGHID, d.XMMC00 as ZLXMJC, d.SL0000, d.ZJE000, kk.BMMC00 as KDBMMC,
         ky.XM0000 as KDYSXM, yk.BMMC00 as ZXBMMC, d.KDRQ00, d.KDSJ00, lr.XM0000 as LRXM00, qr.XM0000 as QRRXM0,
         d.JZQRR0, d.JZQRRQ, d.JZQRSJ, d.YZCFID, d.SFDJH0
    from YJ_YW0000 d
    left join BM_BMBM00 kk on kk.BMBH00 = d.KDKS00
    left join BM_YGBM00 ky on ky.YGBH00 = d.KDYS00
    left join BM_BMBM00 yk on yk.BMBH00 = d.YJKS00
    left join BM_YGBM00 lr on lr.YGBH00 = d.LRR000
    left join BM_YGBM00 qr on qr.YGBH00 = d.JZQRR0
   where d.SFDJH0 <> 0 and d.CXDJH0 is null and d.JZQRR0 is not null;

create view vw_zy_yjywqr_fj as
  select v.YJDJH0, v.ZYGHID, v.ZLXMJC, v.SL0000,
         v.ZJE000 + COALESCE((select sum(j.ZFJE00 + j.GFJE00 + j.JZJE00) from BQ_JZXM00 j
                               where j.ZYID00 = v.ZYGHID and j.CLBZ00 = '1' and j.XMLB00 = '3'
                                 and j.LRRQ00 = v.KDRQ00 and j.LRSJ00 = v.KDSJ00 and j.YZMXID = v.YZCFID), 0) as ZJE000,
         v.KDBMMC, v.KDYSXM, v.ZXBMMC, v.KDRQ00, v.KDSJ00, v.LRXM00, v.QRRXM0, v.JZQRR0, v.JZQRRQ, v.JZQRSJ,
         v.YZCFID, v.SFDJH0
    from vw_zy_yjywqr v;

create view vw_zy_yjywyqr_fj as
  select v.YJDJH0, v.ZYGHID, v.ZLXMJC, v.SL0000,
         v.ZJE000 + COALESCE((select sum(j.ZFJE00 + j.GFJE00 + j.JZJE00) from BQ_JZXM00 j
                               where j.ZYID00 = v.ZYGHID and j.CLBZ00 = '1' and j.XMLB00 = '3'
                                 and j.LRRQ00 = v.KDRQ00 and j.LRSJ00 = v.KDSJ00 and j.YZMXID = v.YZCFID), 0) as ZJE000,
         v.KDBMMC, v.KDYSXM, v.ZXBMMC, v.KDRQ00, v.KDSJ00, v.LRXM00, v.QRRXM0, v.JZQRR0, v.JZQRRQ, v.JZQRSJ,
         v.YZCFID, v.SFDJH0
    from vw_zy_yjywyqr v;
