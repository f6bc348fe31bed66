-- The deposit receipt usage report writes serial ranges into the scratch
-- table: its five columns hold texts; each run marks its rows with a flag
-- of its own.
alter table BM_ZHTJ00_TEMP00 alter column TEMP01 type varchar(4000);
alter table BM_ZHTJ00_TEMP00 alter column TEMP02 type varchar(4000);
alter table BM_ZHTJ00_TEMP00 alter column TEMP03 type varchar(4000);
alter table BM_ZHTJ00_TEMP00 alter column TEMP04 type varchar(4000);
alter table BM_ZHTJ00_TEMP00 alter column TEMP05 type varchar(4000);
create index BM_ZHTJ00_TEMP00_FLAG on BM_ZHTJ00_TEMP00 (FLAG00);
create sequence SQ_BM_ZHTJ00_FLAG00 start with 1;
