-- Reductions made after charging. The reduction items are chargeable items
-- numbered above 9999999900 and below 9999999990, one per invoice item it
-- reduces (its ZYFPID); BM_JMXMSX lists them with the order JMYXSX in which
-- a reduction of a stay's total takes the invoice items. Their lines carry
-- the mark JMBZ00 '3' and negative amounts.
create table BM_JMXMSX (
  SFXMID bigint primary key,
  JMYXSX integer not null
);

-- Applications for a reduction, made outside this program: the invoice item
-- FPXMID to reduce by JMJE00 a day for JMTS00 days. Approved ('1'), the days
-- and amount actually reduced (SJJMTS, SJJMJE) and the charge document that
-- carries the reduction (DJH000); voided ('2') by ZFR000 on ZFRQ00.
alter table ZY_FYJMSQ add column FPXMID integer;
alter table ZY_FYJMSQ add column JMTS00 integer default 0;
alter table ZY_FYJMSQ add column SJJMTS integer default 0;
alter table ZY_FYJMSQ add column SJJMJE numeric(14, 4) default 0;
alter table ZY_FYJMSQ add column DJH000 bigint;
alter table ZY_FYJMSQ add column ZFR000 integer;
alter table ZY_FYJMSQ add column ZFRQ00 varchar(8);

-- The applications with the stay, ward, invoice item and people by name.
create view VW_ZY_FYJMSQ as
  select a.SQID00, a.ZYID00, a.BRID00, s.ZYH000, s.XM0000 as BRXM00, w.BMMC00 as DQBQMC, a.FPXMID,
         f.XMMC00 as FPXMMC, a.JMJE00, a.JMTS00, a.JMYY00, a.SQRQ00, p.XM0000 as SQRXM0, a.SQZT00,
         case a.SQZT00 when '0' then '申请' when '1' then '已审核' when '2' then '已作废' else '' end as SQZTMC,
         a.SJJMTS, a.SJJMJE, z.XM0000 as ZFRXM0, a.DJH000
    from ZY_FYJMSQ a
    left join ZY_BRXXB0 s on s.ZYID00 = a.ZYID00
    left join BM_BMBM00 w on w.BMBH00 = s.DQBQ00
    left join BM_FPXM00 f on f.FPXMID = a.FPXMID
    left join BM_YGBM00 p on p.YGBH00 = a.SQR000
    left join BM_YGBM00 z on z.YGBH00 = a.ZFR000;
