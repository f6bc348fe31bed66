alter table BM_GHKSTJ_KSDY00 alter column BH0000 type varchar(3);
