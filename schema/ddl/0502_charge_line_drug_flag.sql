-- A charge line carries either a chargeable item or a drug in XMBH00; SFYP00
-- 'Y' marks a drug line (the daily bill's lines pair the id with this flag to
-- find the insurance ratio and price ceiling).
alter table ZY_FYMX00 add column SFYP00 varchar(1) default 'N';
