-- What the settlement query, the insured person's settlement statement and
-- the reimbursement confirmation read and write.

-- One row per settlement, as the settlement query and the insured list show it:
--   JZDH00, ZYID00, BRID00, PJH000, ZYH000, XM0000, FBBH00, YBLB00, JZY000,
--     JZRQ00, JZSJ00, YBDJH0  the settlement's own columns (ZY_JZB000);
--   FPHSBZ  the invoice taken back from the patient ('1'), '0' when unset;
--   PJXH00  the printed serial of the settlement's invoice paper (ZY_PJSYQK);
--   XB0000  the settlement's sex, else the stay's;
--   YBKH00  the stay's insurance card, else the patient's;
--   BRZT00, RYCWH0, RYRQ00, RYSJ00, CYRQ00, CYSJ00, YBBRLB, MRN000, DQKS00,
--           DQBQ00  the stay's (its record number, current department and ward);
--   SZYSMC  the admitting doctor's name (SZYSXM of the stay);
--   CYZDMC  the discharge diagnosis as the ward wrote it (RCYFH0);
--   ZYTS00  the days from admission to discharge (to the settlement day while
--           the stay has no discharge day), a stay of one day counting one;
--   NLHJJE  the charges within the insurers' catalogue: the total less the
--           charges outside the insurance (FYBFY0);
--   BCHJJE  what the schemes' funds paid: the pooled fund, the supplementary
--           fund, the care fund, the commercial insurance and the civil
--           servants' allowance (TCJJZF + SBTCJJ + JJZFE0 + SYBXZF + GWYBZ0);
--   JCHJJE  the settlement's invoice items whose name holds "检查";
--   YPHJJE  the settlement's invoice items whose name holds "药";
--   CZYXM0  the settling cashier's name (JZYXM0);
--   DQBQMC  the name of the stay's current ward;
--   JZRQSJ  the settlement's day and time, "YYYY-MM-DD HH:MM:SS";
--   YBMC00  the name of the settlement's insurance centre (IC_YBBRLB);
--   FYBJE0  the charges outside the insurance (FYBFY0);
--   HJJE00, ZFJE00, GRZHZF, TCJJZF, SBGRZH, SBTCJJ, JZJE00, JJZFE0, SYBXZF,
--   GWYBZ0, YLZFJE  the settlement's amounts, zero where it left one empty.
create view VW_ZY_ZYJSCX as
select J.JZDH00, J.ZYID00, J.BRID00, J.PJH000,
       coalesce(nullif(trim(J.FPHSBZ), ''), '0') FPHSBZ,
       P.PJXH00, J.ZYH000, coalesce(nullif(trim(Z.YBKH00), ''), B.YBKH00) YBKH00, J.XM0000,
       Z.BRZT00, coalesce(nullif(trim(J.XB0000), ''), Z.XB0000) XB0000, Z.RYCWH0, Z.SZYSXM SZYSMC,
       Z.RYRQ00, Z.RYSJ00, Z.CYRQ00, Z.CYSJ00, Z.RCYFH0 CYZDMC,
       case when coalesce(days_between(Z.RYRQ00, coalesce(nullif(trim(Z.CYRQ00), ''), J.JZRQ00)), 0) < 1 then 1
            else days_between(Z.RYRQ00, coalesce(nullif(trim(Z.CYRQ00), ''), J.JZRQ00)) end ZYTS00,
       coalesce(J.HJJE00, 0) - coalesce(J.FYBFY0, 0) NLHJJE,
       coalesce(J.TCJJZF, 0) + coalesce(J.SBTCJJ, 0) + coalesce(J.JJZFE0, 0) + coalesce(J.SYBXZF, 0)
         + coalesce(J.GWYBZ0, 0) BCHJJE,
       coalesce((select sum(M.XMJE00) from ZY_JZMX00 M where M.JZDH00 = J.JZDH00 and M.XMMC00 like '%检查%'), 0) JCHJJE,
       coalesce((select sum(M.XMJE00) from ZY_JZMX00 M where M.JZDH00 = J.JZDH00 and M.XMMC00 like '%药%'), 0) YPHJJE,
       coalesce(J.HJJE00, 0) HJJE00, coalesce(J.ZFJE00, 0) ZFJE00, coalesce(J.GRZHZF, 0) GRZHZF,
       coalesce(J.TCJJZF, 0) TCJJZF, coalesce(J.SBGRZH, 0) SBGRZH, coalesce(J.SBTCJJ, 0) SBTCJJ,
       coalesce(J.JZJE00, 0) JZJE00, coalesce(J.JJZFE0, 0) JJZFE0, coalesce(J.SYBXZF, 0) SYBXZF,
       coalesce(J.GWYBZ0, 0) GWYBZ0, coalesce(J.YLZFJE, 0) YLZFJE, coalesce(J.FYBFY0, 0) FYBJE0,
       J.JZYXM0 CZYXM0, J.YBDJH0, coalesce(W.BMMC00, '') DQBQMC,
       substr(J.JZRQ00, 1, 4) || '-' || substr(J.JZRQ00, 5, 2) || '-' || substr(J.JZRQ00, 7, 2) || ' '
         || coalesce(J.JZSJ00, '') JZRQSJ,
       coalesce(L.YBMC00, '') YBMC00, J.JZY000, J.FBBH00, J.YBLB00, Z.YBBRLB, J.JZRQ00, J.JZSJ00,
       Z.MRN000, Z.DQKS00, Z.DQBQ00
  from ZY_JZB000 J
  left join ZY_PJSYQK P on P.PJH000 = J.PJH000
  left join ZY_BRXXB0 Z on Z.ZYID00 = J.ZYID00
  left join BM_BRXXB0 B on B.BRID00 = J.BRID00
  left join IC_YBBRLB L on L.YBLB00 = J.YBLB00 and L.FBBH00 = J.FBBH00
  left join BM_BMBM00 W on W.BMBH00 = Z.DQBQ00;

-- The list's period is by settlement day and time.
create index ZY_JZB000_JZRQSJ on ZY_JZB000 (JZRQ00, JZSJ00);
-- The statement finds a settlement's invoice by its printed serial.
create index ZY_PJSYQK_XH on ZY_PJSYQK (PJXH00);

-- Reimbursement confirmations: at most one per insured settlement (JZDH00),
-- with the settlement's name, insurance serial, stay, inpatient number,
-- total, self-paid part and invoice paper as they were at the confirmation;
-- BXJE00 the amount reimbursed (never above ZFJE00), BXQRRQ/BXQRSJ the
-- database's day ("YYYYMMDD") and time ("HH:MM:SS") of the confirmation,
-- BXCZY0 the confirming operator's name.
create table ZY_BXQRB0 (
  JZDH00 bigint not null,
  XM0000 varchar(40),
  YBDJH0 varchar(40),
  ZYID00 bigint,
  ZYH000 varchar(12),
  HJJE00 numeric(14, 4) default 0,
  ZFJE00 numeric(14, 4) default 0,
  PJH000 bigint,
  BXJE00 numeric(14, 4) default 0,
  BXQRRQ varchar(8),
  BXQRSJ varchar(8),
  BXCZY0 varchar(40)
);
create unique index ZY_BXQRB0_JZ on ZY_BXQRB0 (JZDH00);

-- What the insured person's statement reads of the patient and the stay
-- beside the invoice's own columns: the identity number BRZJBH and the work
-- status BRZTQK (BM_BRXXB0), the admission day RYRQ00, the discharge
-- registration day CYDJRQ and the discharge summary CYXJ00 (ZY_BRXXB0), and
-- the insurer's reply amounts YBYL01 and YBYL03 of the settlement (zero when
-- empty). The view is otherwise as it was.
drop view VW_ZY_FP0000;
create view VW_ZY_FP0000 as
select J.JZDH00, J.ZYID00, J.BRID00, J.PJH000, J.XM0000, J.ZYH000, J.FBBH00, J.JZRQ00, J.JZSJ00,
       J.JZY000, J.JZYXM0, J.CXJZDH, J.YEXM00,
       coalesce(nullif(trim(B.YBID00), ''), '0') YBID00,
       coalesce(nullif(trim(Z.YBZYH0), ''), '0') YBZYH0,
       coalesce(L.YBBHSB, '') YBBHSB,
       coalesce(L.SFJSDW, 'N') SFJSDW,
       coalesce(W.BMMC00, '') DQBQMC,
       coalesce(Y.XKH000, '') XKH000,
       coalesce(J.YBZHYE, 0) YBZHYE,
       coalesce(J.YSZJE0, 0) YSZJE0, coalesce(J.ZZZJE0, 0) ZZZJE0,
       coalesce(J.XJYE00, 0) XJYE00, coalesce(J.ZZYE00, 0) ZZYE00,
       coalesce(J.GRZHZF, 0) GRZHZF, coalesce(J.SBGRZH, 0) SBGRZH, coalesce(J.TCJJZF, 0) TCJJZF,
       coalesce(J.SBTCJJ, 0) SBTCJJ, coalesce(J.SBZFE0, 0) SBZFE0, coalesce(J.BJZFE0, 0) BJZFE0,
       coalesce(J.GFJE00, 0) GFJE00, coalesce(J.JZJE00, 0) JZJE00,
       coalesce(J.ZFJE00, 0) GRXJZF, coalesce(J.ZFJE00, 0) ZFJE00, coalesce(J.ZFJE00, 0) SJZFJE,
       coalesce(J.JMJE00, 0) JMJE00, coalesce(J.GWYBZ0, 0) GWYBZ0, coalesce(J.BRZJE0, 0) BRZJE0,
       coalesce(J.HJJE00, 0) HJJE00, coalesce(J.JJZFE0, 0) JJZFE0, coalesce(J.YLZFJE, 0) YLZFJE,
       coalesce(J.CFDXJE, 0) CFDXJE, coalesce(J.BCKBCS, 0) BCKBCS, coalesce(J.FYBFY0, 0) FYBJE0,
       coalesce(J.SYBXZF, 0) SYBXZF, coalesce(J.YBYL05, 0) YBYL05, coalesce(J.YBYL11, 0) YBYL11,
       coalesce(J.YBYL12, 0) YBYL12, coalesce(J.YBYL13, 0) YBYL13, coalesce(J.YBYL18, 0) YBYL18,
       case when exists (select 1 from ZY_BZFPMX M where M.JZDH00 = J.JZDH00) then 'Y' else 'N' end BZFPGS,
       coalesce((select sum(M.XMJE00) from ZY_BZFPMX M where M.JZDH00 = J.JZDH00), 0) BZFPJE,
       B.BRZJBH, B.BRZTQK, Z.RYRQ00, Z.CYDJRQ, Z.CYXJ00,
       coalesce(J.YBYL01, 0) YBYL01, coalesce(J.YBYL03, 0) YBYL03
  from ZY_JZB000 J
  left join BM_BRXXB0 B on B.BRID00 = J.BRID00
  left join ZY_BRXXB0 Z on Z.ZYID00 = J.ZYID00
  left join IC_YBBRLB L on L.YBLB00 = J.YBLB00 and L.FBBH00 = J.FBBH00
  left join BM_BMBM00 W on W.BMBH00 = Z.DQBQ00
  left join BM_YGBM00 Y on Y.YGBH00 = J.JZY000;
