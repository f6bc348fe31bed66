-- A database-defined report is bound to a system by a module row carrying
-- its number: the report designer lists reports under those systems.
alter table XT_XTMK00 add column BBXH00 bigint;
