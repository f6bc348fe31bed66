-- A newborn's serial with the insurer, given when the newborn is registered
-- under the mother's card (empty until then; emptied when the registration
-- is taken back).
alter table BQ_JSXX00 add column YBZYH0 varchar(40);

-- One row per newborn of a stay with the mother's stay and insurance data,
-- as the newborn re-upload window lists them: the stay's current department
-- gives the department's name and its code with the insurer.
create view VW_ZY_YEJSXX as
  select b.ZYID00, b.BRID00, b.ZYH000, b.YBZYH0, b.XM0000, b.RYRQ00, b.RYSJ00, b.CYRQ00, b.CYSJ00,
         a.YBKH00, a.YBID00, c.YBMC00, c.SFXNH0, b.FBBH00, d.BMMC00, d.YYKSBM, b.CZYXM0,
         e.YEXM00, e.CSRQ00 as YECSRQ, e.YEXB00, e.YBZYH0 as YEZYH0
    from BQ_JSXX00 e
    join ZY_BRXXB0 b on b.ZYID00 = e.ZYID00
    join BM_BRXXB0 a on a.BRID00 = b.BRID00
    left join IC_YBBRLB c on c.FBBH00 = b.FBBH00 and c.YBLB00 = b.YBLB00
    left join BM_BMBM00 d on d.BMBH00 = b.DQKS00;
