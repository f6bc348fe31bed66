-- Who cancelled a guarantee or allowed arrears.
alter table ZY_BRDB00 add column JSRXM0 varchar(40);
create index ZY_BRDB00_YG on ZY_BRDB00 (YGBH00, SSLB00, SFYX00);

-- A right's used amount is what the employee's records in force hold, so the
-- remainder falls with each registration and comes back when a record lapses
-- or is cancelled. DBKL00 stays for the password check; no list shows it.
drop view VW_ZY_DBQXB0;
create view VW_ZY_DBQXB0 as
  select y.XM0000 as ZWXM00, y.XKH000, y.PYSM00, y.WBSM00, b.BMMC00, q.YGBH00, q.DBKL00, q.BZ0000,
         '' as XB0000, q.DBJE00, COALESCE(u.YYJE00, 0) as YYJE00, q.DBJE00 - COALESCE(u.YYJE00, 0) as SYJE00,
         y.XM0000 as ZWMC00
    from ZY_DBQXB0 q join BM_YGBM00 y on y.YGBH00 = q.YGBH00
    left join BM_BMBM00 b on b.BMBH00 = y.BMBH00
    left join (select YGBH00, SSLB00, sum(DBJE00) as YYJE00 from ZY_BRDB00 where SFYX00 = 'Y'
                group by YGBH00, SSLB00) u on u.YGBH00 = q.YGBH00 and u.SSLB00 = q.BZ0000;

-- The staff the rights window picks from.
create view VW_ZY_YGBM00 as
  select y.YGBH00, y.XKH000, y.XM0000 as ZWXM00, y.PYSM00, y.WBSM00, b.BMMC00, y.XM0000 as ZWMC00
    from BM_YGBM00 y left join BM_BMBM00 b on b.BMBH00 = y.BMBH00
   where NVL(y.CZBZ00, '1') = '1';

-- Guarantees and allowed arrears with the patient, stay, account and the
-- guarantor or approver as the lists show them.
create view VW_ZY_BRDB00 as
  select d.DBID00 as BRDBID, d.ZYID00, d.SSLB00, d.BRID00, d.JFLBID, j.JFLBMC, s.ZYH000, s.MRN000,
         p.BRXM00 as XM0000, p.BRXB00 as XB0000, w.BMMC00 as BQMC00, s.DQBQ00, s.RYCWH0, d.DBJE00,
         y.XM0000 as YGXM00, y.XKH000, d.YGBH00, d.CZRQ00 as DBRQ00, d.CZSJ00 as DBSJ00, d.DBJSRQ, d.DBJSSJ,
         d.DBYY00, d.JSRXM0, d.SFYX00, d.CZYXM0, s.CYRQ00
    from ZY_BRDB00 d
    left join ZY_BRXXB0 s on s.ZYID00 = d.ZYID00
    left join BM_BRXXB0 p on p.BRID00 = d.BRID00
    left join BM_BRJFLB j on j.JFLBID = d.JFLBID
    left join BM_BMBM00 w on w.BMBH00 = s.DQBQ00
    left join BM_YGBM00 y on y.YGBH00 = d.YGBH00;
