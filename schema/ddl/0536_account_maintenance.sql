-- Account categories of the outpatient side (SFMZ00 'Y') are never offered by
-- the inpatient account maintenance.
alter table BM_BRJFLB add column SFMZ00 varchar(1) default 'N';
