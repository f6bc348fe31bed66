-- Doctor groups (医生组): ZS_YSZ000 the groups by id, name and display
-- order; ZS_YSZYS0 which group each doctor (BM_YGBM00.YGBH00) belongs to, one
-- group a doctor. The department income reports credit a charge line to the
-- group of the doctor who ordered it (ZY_FYMX00.KDYS00).
create table ZS_YSZ000 (
  YSZID0 bigint primary key,
  YSZMC0 varchar(60) not null,
  XSXH00 integer
);
create table ZS_YSZYS0 (
  YGBH00 integer primary key,
  YSZID0 bigint not null
);
create index ZS_YSZYS0_Z on ZS_YSZYS0 (YSZID0);
