-- The doctor group (ZS_YSZ000) a report's row belongs to, the first key its
-- rows are ordered by.
alter table BM_YYSFTJ add column YSZID0 bigint;
