-- What the statistics of operations read of the operating theatre's records
-- (the theatre writes them, this system only reads them): an operation's end
-- day (SSJSRQ), its start and end times (SSQSSJ, SSJSSJ), the day it was
-- requested (SQRQ00) by which ward (SQBQ00), the department operating
-- (SSKS00), whether it was an emergency ('Y') or an elective one (JZBZ00
-- 'N'), its grade (SSDJMC), the surgeon's and the anaesthetist's names
-- (SSYSXM, MZYSXM), the healing and incision grades (YHDJMC, QKDJMC), and
-- whether its operation fees (SSFYBZ) and anaesthesia fees (MZFYBZ) have
-- been charged ('2').
alter table SS_YW0000 add column SSJSRQ varchar(8);
alter table SS_YW0000 add column SSQSSJ varchar(8);
alter table SS_YW0000 add column SSJSSJ varchar(8);
alter table SS_YW0000 add column SQRQ00 varchar(8);
alter table SS_YW0000 add column SQBQ00 integer;
alter table SS_YW0000 add column SSKS00 integer;
alter table SS_YW0000 add column JZBZ00 varchar(1) default 'N';
alter table SS_YW0000 add column SSDJMC varchar(20);
alter table SS_YW0000 add column SSYSXM varchar(40);
alter table SS_YW0000 add column MZYSXM varchar(40);
alter table SS_YW0000 add column YHDJMC varchar(20);
alter table SS_YW0000 add column QKDJMC varchar(20);
alter table SS_YW0000 add column SSFYBZ varchar(1);
alter table SS_YW0000 add column MZFYBZ varchar(1);
create index SS_YW0000_SQ on SS_YW0000 (SQBQ00, SSQSRQ);

-- An operation's lines (手术明细): the treatment items done in it (ZLXMID),
-- by their short name (SSXMJC), with the quantity and amount.
create table SS_YWMX00 (
  SSDH00 varchar(20) not null,
  XH0000 integer not null,
  ZLXMID bigint,
  SSXMJC varchar(200),
  SL0000 numeric(14, 4) default 1,
  JE0000 numeric(14, 4) default 0
);
create index SS_YWMX00_DH on SS_YWMX00 (SSDH00);
