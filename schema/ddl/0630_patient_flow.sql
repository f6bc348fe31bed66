-- A stay admitted for a short, temporary stay (临时住院, LSZYBZ '1'); the
-- ward marks it, the patient-flow statistics count such stays apart.
alter table ZY_BRXXB0 add column LSZYBZ varchar(1) default '0';

-- The patient-flow figures of one run (ID0000): per ward or department
-- (BMBH00, KSBH00 null) and per ward and its department (both set). A day:
-- TEMP01 in hospital at its end, 02 admitted, 03 registered for discharge,
-- 04 transferred in, 05 out, 06 the beds, 07 empty beds, 08 patients beyond
-- the beds. A period: TEMP01 in hospital at its start, 02 admitted, 03
-- discharged, 04 in, 05 out, 06 at its end, 07 the bed days.
create table ZY_BRLDTJ00 (
  ID0000 bigint not null,
  BMBH00 integer,
  KSBH00 integer,
  TEMP01 numeric(14, 4) default 0,
  TEMP02 numeric(14, 4) default 0,
  TEMP03 numeric(14, 4) default 0,
  TEMP04 numeric(14, 4) default 0,
  TEMP05 numeric(14, 4) default 0,
  TEMP06 numeric(14, 4) default 0,
  TEMP07 numeric(14, 4) default 0,
  TEMP08 numeric(14, 4) default 0
);
create index ZY_BRLDTJ00_ID on ZY_BRLDTJ00 (ID0000);
create view vw_bq_brldtj as
  select R.ID0000, R.BMBH00, B.BMMC00, R.KSBH00, cast(null as varchar(60)) as KSMC00, R.TEMP01, R.TEMP02, R.TEMP03,
         R.TEMP04, R.TEMP05, R.TEMP06, R.TEMP07, R.TEMP08, B.PXXH00, B.BH0000
    from ZY_BRLDTJ00 R left join BM_BMBM00 B on B.BMBH00 = R.BMBH00
   where R.KSBH00 is null;
create view vw_zy_bq_brldtj as
  select R.ID0000, R.BMBH00, B.BMMC00, R.KSBH00, K.BMMC00 as KSMC00, R.TEMP01, R.TEMP02, R.TEMP03, R.TEMP04,
         R.TEMP05, R.TEMP06, R.TEMP07, R.TEMP08, B.PXXH00, B.BH0000
    from ZY_BRLDTJ00 R left join BM_BMBM00 B on B.BMBH00 = R.BMBH00 left join BM_BMBM00 K on K.BMBH00 = R.KSBH00
   where R.KSBH00 is not null;
