-- What the patient detail window shows of a patient and his stay, and what
-- joining two records of one person finds by the patient's id.
--
-- An account's opening (KHRQ00, KHSJ00, by CZYXM0) and closing (THRQ00,
-- THSJ00) day and time; empty where no desk recorded them.
alter table ZY_BRZHXX add column KHRQ00 varchar(8);
alter table ZY_BRZHXX add column KHSJ00 varchar(8);
alter table ZY_BRZHXX add column CZYXM0 varchar(40);
alter table ZY_BRZHXX add column THRQ00 varchar(8);
alter table ZY_BRZHXX add column THSJ00 varchar(8);

-- A patient's charge lines, found by the patient.
create index ZY_FYMX00_BR on ZY_FYMX00 (BRID00);

-- The accounts of a patient, one row per account category:
--   BRXM00  the patient's name; JFLBMC the category's name;
--   the balances, limits and the insurer's account balance of the account;
--   YBTCJE  what the insurer's fund paid for the stays in hospital (the
--           pooled fund, TCJJZF, of their settlements not cancelled);
--   YBZFJE  what the insured person's account paid for them (GRZHZF).
create view VW_ZY_BRZH00 as
select z.BRID00, b.BRXM00, z.JFLBID, l.JFLBMC, z.SFDJ00, z.ZYE000, z.XJYE00, z.ZZYE00, z.YXQFJE, z.BJJE00,
       z.TYJE00, z.YBZHYE, z.KHRQ00, z.KHSJ00, z.CZYXM0, z.THRQ00, z.THSJ00, z.YZCS00, z.YZYBJE,
       coalesce((select sum(j.TCJJZF) from ZY_BRXXB0 s join ZY_JZB000 j on j.ZYID00 = s.ZYID00
                  where s.BRID00 = z.BRID00 and s.CYRQ00 is null and coalesce(j.QXBZ00, '0') <> '1'), 0) YBTCJE,
       coalesce((select sum(j.GRZHZF) from ZY_BRXXB0 s join ZY_JZB000 j on j.ZYID00 = s.ZYID00
                  where s.BRID00 = z.BRID00 and s.CYRQ00 is null and coalesce(j.QXBZ00, '0') <> '1'), 0) YBZFJE
  from ZY_BRZHXX z
  left join BM_BRXXB0 b on b.BRID00 = z.BRID00
  left join BM_BRJFLB l on l.JFLBID = z.JFLBID;

-- The charge documents of a stay with the name of the account they are
-- charged to (ZYZHMC); BRYE00, the balance a document left, is not kept.
create view VW_ZY_BRFYXX as
select f.DJH000, f.ZYID00, f.BRID00, f.ZYH000, f.XM0000, f.JFLBID, l.JFLBMC ZYZHMC, f.FBBH00, f.JZDH00,
       f.HJJE00, f.ZFJE00, f.JZJE00, f.GFJE00, cast(null as numeric(14, 4)) BRYE00, f.CZY000, f.CZYXM0, f.CZRQ00,
       f.CZSJ00, f.CXBZ00, f.CXDJH0, f.CXPJR0, f.CXYY00
  from ZY_BRFY00 f
  left join BM_BRJFLB l on l.JFLBID = f.JFLBID;

-- The settlements of a stay: the period each covers (as before) and what the
-- detail window lists and opens from it: the day, the settling cashier, the
-- amount, the invoice paper, and the stay's number, name, ward and bed.
drop view VW_ZY_JZXX00;
create view VW_ZY_JZXX00 as
select J.JZDH00, J.ZYID00, J.BRID00,
       coalesce(nullif(trim(J.FYQSRQ), ''), nullif(trim(Z.RYRQ00), ''), J.JZRQ00) JZKSRQ,
       coalesce(nullif(trim(J.FYJZRQ), ''), J.JZRQ00) JZJSRQ,
       J.JZRQ00, J.JZSJ00, J.JZYXM0, J.BRZJE0, J.PJH000, J.QXBZ00, J.ZYH000, J.XM0000, Z.RYCWH0,
       W.BMMC00 DQBQMC
  from ZY_JZB000 J
  left join ZY_BRXXB0 Z on Z.ZYID00 = J.ZYID00
  left join BM_BMBM00 W on W.BMBH00 = Z.DQBQ00;
