-- What the discharge checks read of a stay's prescriptions, operations and
-- medical-tech orders: whether the ward has drawn a loose prescription
-- (SFKSLY 'N' not yet), how it was entered (CFSRBZ '5' entered at the
-- pharmacy) and the department holding it (DQKS00); the operations and
-- anaesthesia recorded for a stay; the department that ordered a
-- medical-tech document (KDKSBH of the documents' view).
alter table YF_ZYCF00 add column SFKSLY varchar(1) default 'N';
alter table YF_ZYCF00 add column CFSRBZ varchar(1);
alter table YF_ZYCF00 add column DQKS00 integer;

create table BQ_SSMZXX (
  SSID00 bigint primary key,
  ZYID00 bigint not null,
  SSMC00 varchar(100),
  MZFS00 varchar(40),
  SSRQ00 varchar(8)
);
create index BQ_SSMZXX_ZY on BQ_SSMZXX (ZYID00);

drop view VW_ZY_YJYW00;
create view VW_ZY_YJYW00 as
  select d.YJDJH0, d.ZYID00, d.XMMC00, d.DW0000, d.SL0000, d.ZJE000, d.CXDJH0, d.SFDJH0, d.YJFZH0,
         z.ZYH000, z.BRID00, z.XM0000 as BRXM00, z.XB0000, d.XMMC00 as ZLXMJC, d.KDRQ00, d.KDSJ00,
         ky.XM0000 as KDYSXM, kk.BMMC00 as KDKSMC, yk.BMMC00 as YJKSMC, zr.XM0000 as ZXRXM0,
         NVL(d.XMZT00, '1') as XMZT00, d.KDKS00 as KDKSBH
    from YJ_YW0000 d
    join ZY_BRXXB0 z on z.ZYID00 = d.ZYID00
    left join BM_YGBM00 ky on ky.YGBH00 = d.KDYS00
    left join BM_BMBM00 kk on kk.BMBH00 = d.KDKS00
    left join BM_BMBM00 yk on yk.BMBH00 = d.YJKS00
    left join BM_YGBM00 zr on zr.YGBH00 = d.ZXR000;
