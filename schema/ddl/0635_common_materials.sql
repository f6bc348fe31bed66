-- The common material items (常用材料维护): BH0000 the row's number, CYBZ00
-- '0' a row the maintenance window keeps (others it leaves alone), SFXMID
-- the chargeable item.
create table XT_CYCLXM (
  BH0000 bigint primary key,
  CYBZ00 varchar(1) default '0',
  SFXMID bigint not null
);
create index XT_CYCLXM_XM on XT_CYCLXM (SFXMID);
create sequence SQ_XT_CYCLXM_BH0000 start with 1;

-- The material items: the chargeable items in use whose invoice item is of
-- the class 'CL', under both names the windows read.
create view VW_XT_CLXM00_ALL as
  select B.SFXMID, B.BH0000, B.XMMC00, B.GJBM00, B.XMGG00 as GG0000, B.DW0000, B.SFJE00, B.PYSM00, B.WBSM00
    from BM_YYSFXM B join BM_FPXM00 F on F.FPXMID = B.ZYFPID
   where coalesce(B.FLAG00, '1') = '1' and F.TJLB00 = 'CL';
create view vw_zy_clxm00_all as select * from VW_XT_CLXM00_ALL;
