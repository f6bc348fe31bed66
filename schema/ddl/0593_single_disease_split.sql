-- The charge items a single disease's quota pays for (per disease code): a
-- split of a single-disease stay's unsettled charges puts the lines of these
-- items into the disease's document and every other line into the rest. A
-- disease with no item listed is never split.
create table BM_DBZXM0 (
  DBZBM0 varchar(40) not null,
  SFXMID bigint not null
);
create unique index BM_DBZXM0_BM on BM_DBZXM0 (DBZBM0, SFXMID);
