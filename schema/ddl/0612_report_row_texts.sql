-- The scratch rows of the reports: texts beside BZSM01 (a row's name, its
-- department, its sort and grouping keys, and the statistics windows' own
-- texts), the name of the row's department and its doctor's name.
alter table BM_YYSFTJ add column BZSM02 varchar(200);
alter table BM_YYSFTJ add column BZSM03 varchar(200);
alter table BM_YYSFTJ add column BZSM04 varchar(200);
alter table BM_YYSFTJ add column BZSM05 varchar(200);
alter table BM_YYSFTJ add column BZSM06 varchar(200);
alter table BM_YYSFTJ add column BZSM07 varchar(200);
alter table BM_YYSFTJ add column BZSM08 varchar(200);
alter table BM_YYSFTJ add column BZSM09 varchar(200);
alter table BM_YYSFTJ add column BZSM10 varchar(200);
alter table BM_YYSFTJ add column BZSM11 varchar(200);
alter table BM_YYSFTJ add column BZSM12 varchar(200);
alter table BM_YYSFTJ add column BZSM13 varchar(200);
alter table BM_YYSFTJ add column BZSM14 varchar(200);
alter table BM_YYSFTJ add column BZSM15 varchar(200);
alter table BM_YYSFTJ add column BZSM16 varchar(200);
alter table BM_YYSFTJ add column BZSM17 varchar(200);
alter table BM_YYSFTJ add column BZSM18 varchar(200);
alter table BM_YYSFTJ add column BZSM19 varchar(200);
alter table BM_YYSFTJ add column BZSM20 varchar(200);
alter table BM_YYSFTJ add column BZSM21 varchar(200);
alter table BM_YYSFTJ add column BZSM22 varchar(200);
alter table BM_YYSFTJ add column BMMC00 varchar(100);
alter table BM_YYSFTJ add column SJYSXM varchar(40);
