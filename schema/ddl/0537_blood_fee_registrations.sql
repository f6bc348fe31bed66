-- The blood-fee reimbursements a settlement registers with the blood
-- service: one row per registration (CZLX00 '0' the query before the
-- settlement, '1' reimbursed, '2' reversed after it), with the service's
-- record id (XFBXID), the refundable amount and the service's result code.
create table ZY_XFBXDJ (
  ID0000 bigint primary key,
  ZYID00 bigint not null,
  JZY000 integer,
  JZDH00 bigint default 0,
  XFBXJE numeric(14, 4) default 0,
  XFBXID varchar(40),
  XFBXJG varchar(10),
  CZLX00 varchar(1) not null,
  CZRQ00 varchar(8),
  CZSJ00 varchar(8)
);
create sequence SQ_ZY_XFBXDJ_ID0000;
create index ZY_XFBXDJ_ZY on ZY_XFBXDJ (ZYID00, JZDH00);
