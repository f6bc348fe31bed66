-- The column map of a cross-table batch of BM_GHKSTJ: BH0000 the column's
-- two-digit number ("07"), GHKSBH the same without leading zero ("7") or a
-- department number, GHKSMC its caption or item code.
create table BM_GHKSTJ_KSDY00 (
  ID0000 bigint not null,
  BH0000 varchar(2) not null,
  GHKSBH varchar(20),
  GHKSMC varchar(100)
);
create index BM_GHKSTJ_KSDY00_ID on BM_GHKSTJ_KSDY00 (ID0000, BH0000);
create sequence SQ_BM_GHKSTJ_ID0000 start with 1;
