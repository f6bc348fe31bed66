-- The known-patient desk's catalogue and branch of a patient.
--
-- The system's disease catalogue, which the known-patient desk's admission
-- diagnosis looks up: the same entries as the ICD catalogue.
create view XT_ICD900 as select ICD900, JBMC00, PYSM00, WBSM00 from ZS_ICD900;

-- The hospital (branch) a patient's record number belongs to ('0' or empty:
-- none in particular). Where each branch admits its own patients, a patient
-- of another branch gets a record number of this one.
alter table BM_BRXXB0 add column YYID00 varchar(20);

drop view VW_ZY_BRXX00;
create view VW_ZY_BRXX00 as
select a.BRID00, a.CZRQ00, a.MRN000, a.BRBLH0, a.BRXM00, a.BRXB00, a.BRCSRQ, a.FBBH00, f.FBMC00, a.YBLB00,
       a.YBBRLB, a.YBKH00, a.YBID00, a.YBZYH0, a.GSDJH0, a.BRZTQK, a.BRGFZH, a.BRZJLX, a.BRZJBH, a.ZJXXLY,
       a.BRMZ00, a.BRGJ00, a.TSSXMC, a.BRLXXM, a.BRLXDH, a.GZDWDH, a.BRGRDH, a.BRJTDZ, a.BRXZDZ, a.BRSZSF,
       a.BRSZS0, a.BRSZZ0, a.BRSZC0, a.BRXZSF, a.BRXZS0, a.BRXZZ0, a.BRXZC0, a.BRYB00, a.TYDWID, a.TYDWMC,
       a.BRXX00, a.BRHYZK, a.BRZY00, a.BRDYFW, a.JG0000, a.BRDH00, a.BRYB01, a.BRLXGX, a.BRLXDZ, a.BRJKQK,
       a.BRLX00, a.FWBJ00, a.XZQH00, a.BJJBIE, a.SFYB00, a.HZDWMC, a.CZY000, a.CZYXM0, a.TTBRID, a.TTLX00,
       a.SFSY00, a.SFBJ00, a.ZYZT00, a.SFYX00, l.YBMC00, l.SFJSDW, a.YYID00
from BM_BRXXB0 a
  left join BM_BRFBB0 f on f.FBBH00 = a.FBBH00
  left join IC_YBBRLB l on l.YBLB00 = a.YBLB00 and l.FBBH00 = a.FBBH00;
