-- The deposit receipt usage report writes serial ranges into the scratch
-- table: its five columns hold texts (a number's affinity would turn a
-- serial's leading zeros away); each run marks its rows with a flag of its
-- own. The table holds scratch rows alone.
drop table BM_ZHTJ00_TEMP00;
create table BM_ZHTJ00_TEMP00 (
  BMMC00 varchar(100),
  TEMP01 varchar(4000),
  TEMP02 varchar(4000),
  TEMP03 varchar(4000),
  TEMP04 varchar(4000),
  TEMP05 varchar(4000),
  FLAG00 varchar(10)
);
create index BM_ZHTJ00_TEMP00_FLAG on BM_ZHTJ00_TEMP00 (FLAG00);
create sequence SQ_BM_ZHTJ00_FLAG00 start with 1;
