-- The diagnosis-and-treatment items (诊疗项目) the hospital orders by, each
-- charged as the chargeable items ZS_ZLXMSF maps it to: ZLXMJC its short
-- name, XXMS00 its description, YXBZ00 '1' in use.
create table BM_ZLXM00 (
  ZLXMID bigint primary key,
  ZLXMJC varchar(100) not null,
  PYSM00 varchar(40),
  WBSM00 varchar(40),
  XXMS00 varchar(200),
  YXBZ00 varchar(1) default '1'
);
create view VW_BM_YXZLZD as
  select ZLXMID, ZLXMJC, PYSM00, WBSM00, XXMS00 from BM_ZLXM00 where coalesce(YXBZ00, '1') = '1';
