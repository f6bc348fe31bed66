-- What a settlement's invoice prints.
--
-- Substitute invoice lines: when a settlement's invoice is to show other item
-- lines than its own amounts by invoice item (an insurer's own split, for
-- instance), the lines are kept here by settlement, in the columns of
-- ZY_JZMX00. A settlement with rows here prints them (BZFPGS 'Y').
create table ZY_BZFPMX (
  JZDH00 bigint not null,
  XMBH00 varchar(10) not null,
  XMMC00 varchar(60),
  XMJE00 numeric(14, 4) default 0,
  ZFJE00 numeric(14, 4) default 0,
  ZFBL00 numeric(10, 4) default 0,
  SFYLXM varchar(1) default 'Y'
);
create index ZY_BZFPMX_JZ on ZY_BZFPMX (JZDH00, XMBH00);

-- The transfer balance a settlement leaves on the patient's deposit account
-- beside the cash one (XJYE00): above 0 to refund, below 0 still to collect.
alter table ZY_JZB000 add column ZZYE00 numeric(14, 4) default 0;

-- A settlement's amounts by invoice item, as the invoice templates read them.
create view VW_ZY_JZMX00 as
select JZDH00, XMBH00, XMMC00, XMJE00, ZFJE00, ZFBL00, SFYLXM
  from ZY_JZMX00;

-- The period a settlement covers, one row per settlement:
--   JZKSRQ  the first charge day it settled (FYQSRQ), else the stay's
--           admission day, else the settlement day;
--   JZJSRQ  the last charge day it settled (FYJZRQ), else the settlement day.
create view VW_ZY_JZXX00 as
select J.JZDH00, J.ZYID00, J.BRID00,
       coalesce(nullif(trim(J.FYQSRQ), ''), nullif(trim(Z.RYRQ00), ''), J.JZRQ00) JZKSRQ,
       coalesce(nullif(trim(J.FYJZRQ), ''), J.JZRQ00) JZJSRQ
  from ZY_JZB000 J
  left join ZY_BRXXB0 Z on Z.ZYID00 = J.ZYID00;

-- One row per settlement: what its invoice prints.
--   the settlement's own columns (ZY_JZB000): JZDH00, ZYID00, BRID00, PJH000,
--     XM0000, ZYH000, FBBH00, JZRQ00, JZYXM0, the deposits applied YSZJE0
--     (cash) and ZZZJE0 (transfer), the balances XJYE00 and ZZYE00, the
--     payers' amounts and the insurer's reply amounts, CXJZDH;
--   YBID00  the patient's insurance number (BM_BRXXB0), '0' when none;
--   YBZYH0  the stay's insurance stay number (ZY_BRXXB0), '0' when none;
--   YBBHSB  the scheme codes of the settlement's insurance category and fee
--           category (IC_YBBRLB), empty when none;
--   SFJSDW  'Y' when the public-expense amount prints as a reduction: the
--           category's own flag, 'N' for a settlement of no category;
--   DQBQMC  the name of the stay's current ward;
--   XKH000  the settling cashier's badge number (BM_YGBM00);
--   GRXJZF  the patient's own payment: the self-paid amount ZFJE00;
--   SJZFJE  what a public-expense patient paid himself: ZFJE00 as well;
--   FYBJE0  the charges outside the insurance (FYBFY0);
--   BZFPGS  'Y' when ZY_BZFPMX holds lines for the settlement, else 'N';
--   BZFPJE  the sum of those lines (0 without);
--   zero in place of an amount the settlement left empty.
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
       coalesce((select sum(M.XMJE00) from ZY_BZFPMX M where M.JZDH00 = J.JZDH00), 0) BZFPJE
  from ZY_JZB000 J
  left join BM_BRXXB0 B on B.BRID00 = J.BRID00
  left join ZY_BRXXB0 Z on Z.ZYID00 = J.ZYID00
  left join IC_YBBRLB L on L.YBLB00 = J.YBLB00 and L.FBBH00 = J.FBBH00
  left join BM_BMBM00 W on W.BMBH00 = Z.DQBQ00
  left join BM_YGBM00 Y on Y.YGBH00 = J.JZY000;
