-- A cross-table row names the ward's own department by 9999999990, past
-- what an integer holds.
alter table BM_GHKSTJ alter column DYID00 type bigint;
