-- What the daily-bill detail window reads of a settlement, and the invoice
-- items its print lays out two to a row.

-- The charge lines a settlement took (JZDH00 the settlement), with the keys
-- and texts of the bill lines. ZFBL00 is a percentage (30), unlike
-- VW_ZY_RQDMX0's fraction: the settlement prints divide it by 100. A charge
-- line keeps no remark of its own, so BZ0000 is always empty.
create view VW_ZY_JZQDMX as
select JZDH00, ZYID00, ZYH000, CZRQ00, CZSJ00, MXID00, DJH000, XMBH00, SFXMID, SFYP00,
       BH0000, GJBM00, GJBM01, XMMC00, XMGG00, XMDW00, XMDJ01, XMDJ00, XMSL00,
       HJJE00, ZFJE00, JZJE00, GFJE00, round(ZFBL00 * 100, 2) as ZFBL00,
       FPXMMC, FPXMID, FPXMBH, YEXM00, CZYXM0, cast(null as varchar(200)) as BZ0000
  from VW_ZY_RQDMX0
 where JZDH00 <> 0;

-- One row per settlement, the header of a settlement bill: the patient
-- (XM0000, XB0000, NL0000 the age in whole years on the settlement day), the
-- invoice paper FPH000, the settlement time JZSJ00 ("YYYYMMDD HH:MM:SS"), the
-- stay's period ZYRQ00 ("admission~discharge", the discharge empty while in
-- hospital), the settled amount HJJE00 (the charge total), RZKS00 the name of
-- the stay's department and QDH000 the settlement day, the bill date the
-- balance lines count to.
create view vw_zy_brqdxxx as
select J.JZDH00, J.ZYID00, NVL(S.XM0000, J.XM0000) as XM0000, NVL(S.ZYH000, J.ZYH000) as ZYH000,
       J.PJH000 as FPH000, NVL(S.XB0000, J.XB0000) as XB0000,
       case when length(S.CSRQ00) = 8 and length(J.JZRQ00) = 8 then
         cast(substr(J.JZRQ00, 1, 4) as integer) - cast(substr(S.CSRQ00, 1, 4) as integer)
         - case when substr(J.JZRQ00, 5, 4) < substr(S.CSRQ00, 5, 4) then 1 else 0 end
       end as NL0000,
       NVL(J.JZRQ00, '') || ' ' || NVL(J.JZSJ00, '') as JZSJ00,
       NVL(S.RYRQ00, '') || '~' || NVL(S.CYRQ00, '') as ZYRQ00,
       J.BRZJE0 as HJJE00, S.RYRQ00, S.CYRQ00, K.BMMC00 as RZKS00, J.JZRQ00 as QDH000
  from ZY_JZB000 J
  left join ZY_BRXXB0 S on S.ZYID00 = J.ZYID00
  left join BM_BMBM00 K on K.BMBH00 = NVL(S.DQKS00, S.RZKS00);

-- The invoice items of a settlement bill, two to a printed row, one batch
-- (ID0000, from SQ_BM_QDFPMX_ID0000) per print; XH0000 the row's place.
create table BM_QDFPMX (
  ID0000 bigint not null,
  XH0000 integer not null,
  JZDH00 bigint not null,
  FPXM00 varchar(60),
  XMJE00 numeric(14, 4),
  FPXM01 varchar(60),
  XMJE01 numeric(14, 4),
  primary key (ID0000, XH0000)
);
create sequence SQ_BM_QDFPMX_ID0000 start with 1;

-- The drug dictionary as far as the bills read it: a drug's internal number
-- YPNM00 (a drug line's XMBH00) and its antibiotic grade KSSJB0, '0' or empty
-- for a drug that is no antibiotic.
create table BM_YD0000 (
  YPNM00 bigint primary key,
  YPMC00 varchar(100),
  KSSJB0 varchar(2) default '0'
);
