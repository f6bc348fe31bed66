-- Guarantees and allowed arrears registered on a patient's account: YGBH00
-- the guarantor (0 the hospital's automatic guarantee), JFLBID the account
-- category, SSLB00 '1' a guarantee and '2' allowed arrears, DBYY00 the
-- reason, CZY000/CZYXM0 and CZRQ00/CZSJ00 who registered it and when.
alter table ZY_BRDB00 add column YGBH00 integer;
alter table ZY_BRDB00 add column JFLBID integer;
alter table ZY_BRDB00 add column SSLB00 varchar(1);
alter table ZY_BRDB00 add column DBYY00 varchar(200);
alter table ZY_BRDB00 add column CZY000 integer;
alter table ZY_BRDB00 add column CZYXM0 varchar(40);
alter table ZY_BRDB00 add column CZRQ00 varchar(8);
alter table ZY_BRDB00 add column CZSJ00 varchar(8);
create index ZY_BRDB00_BR on ZY_BRDB00 (BRID00, JFLBID);
create sequence SQ_ZY_BRDB00_DBID00 start with 1000;
