-- What the statistics of stays read: the stays with their sums, the logs of
-- cancelled admissions and discharges, of ward transfers, of fee-category
-- changes and of kept beds, the front-page items, and the lists over them.

-- The medical-record front page's charge items (病案首页费用项目): BAXMID the
-- item a chargeable item names in BM_YYSFXM.BAXMID, BH0000 its order on the
-- printed page, BAXMMC its name.
create table BM_BAXM00 (
  BAXMID integer not null primary key,
  BH0000 varchar(10),
  BAXMMC varchar(40) not null
);

-- Cancelled admissions and discharges (取消入出院): one row a cancel, written
-- by SP_ZY_CANCEL_RYDJ00 (CZLB00 '1') and SP_ZY_CANCEL_CYDJ00 ('2') in their
-- own transaction. The stay's discharge day and time and state are kept as
-- they were before the cancel, which clears them on a discharge.
create table ZY_QXRCYB (
  ZYID00 bigint not null,
  BRID00 bigint not null,
  CZLB00 varchar(1) not null,
  CZRQ00 varchar(8) not null,
  CZSJ00 varchar(8) not null,
  CZY000 integer,
  CZYXM0 varchar(40),
  BRZT00 varchar(2),
  CYRQ00 varchar(8),
  CYSJ00 varchar(8)
);
create index ZY_QXRCYB_RQ on ZY_QXRCYB (CZRQ00);

-- The cancels as the list shows them: the kind's name (BRZTMC "取消入院" or
-- "取消出院"), the stay's patient, fee category, current ward and bed, its
-- admission with the admitting operator (RYCZXM), and the discharge the cancel
-- undid with the cashier who settled it (CYYGXM, the stay's last settlement
-- on or before that day; empty for an admission cancel).
create view VW_ZY_QXRCY0 as
select Q.ZYID00, Q.BRID00, Q.CZLB00, Q.CZRQ00, Q.CZSJ00, Q.CZYXM0,
       case when Q.CZLB00 = '1' then '取消入院' else '取消出院' end BRZTMC,
       Z.MRN000, Z.ZYH000, Z.XM0000, Z.XB0000, F.FBMC00, W.BMMC00 DQBQMC, Z.RYCWH0, Z.RYRQ00, Z.RYSJ00,
       Z.CZYXM0 RYCZXM, Q.CYRQ00, Q.CYSJ00,
       case when Q.CZLB00 = '2' then
         (select max(J.JZYXM0) from ZY_JZB000 J where J.ZYID00 = Q.ZYID00
             and J.JZDH00 = (select max(K.JZDH00) from ZY_JZB000 K where K.ZYID00 = Q.ZYID00))
       end CYYGXM
  from ZY_QXRCYB Q
  join ZY_BRXXB0 Z on Z.ZYID00 = Q.ZYID00
  left join BM_BRFBB0 F on F.FBBH00 = Z.FBBH00
  left join BM_BMBM00 W on W.BMBH00 = Z.DQBQ00;

-- Ward transfers (转区): one row for each ward a stay lay in and left by a
-- transfer: the ward BQ0000, from QSRQ00/QSSJ00 to JSRQ00/JSSJ00, who moved the
-- patient out (QSR000, QSRXM0). The ward module writes them; this system only
-- reads them.
create table ZY_BRLDB0 (
  ZYID00 bigint not null,
  BQ0000 integer not null,
  QSRQ00 varchar(8) not null,
  QSSJ00 varchar(8),
  JSRQ00 varchar(8) not null,
  JSSJ00 varchar(8),
  QSR000 integer,
  QSRXM0 varchar(40)
);
create index ZY_BRLDB0_JS on ZY_BRLDB0 (JSRQ00);
create index ZY_BRLDB0_ZY on ZY_BRLDB0 (ZYID00);

-- The transfers as the list shows them: BQMC00 the ward left, QSSJ00 and
-- JSSJ00 its first and last day ("YYYY-MM-DD"), JSRQ00 the day of the move
-- (what the period filters), ZYTS00 the days in that ward (the first day
-- counts, the day of the move not, at least one), the stay's current ward
-- and bed, CYRQ00 its discharge day (null while in hospital) also as CYSJ00.
create view VW_ZY_BRLDXX as
select L.ZYID00, Z.MRN000, Z.ZYH000, Z.XM0000, Z.XB0000, F.FBMC00, D.BMMC00 DQBQMC, Z.RYCWH0,
       W.BMMC00 BQMC00, L.QSRXM0,
       substr(L.QSRQ00, 1, 4) || '-' || substr(L.QSRQ00, 5, 2) || '-' || substr(L.QSRQ00, 7, 2) QSSJ00,
       substr(L.JSRQ00, 1, 4) || '-' || substr(L.JSRQ00, 5, 2) || '-' || substr(L.JSRQ00, 7, 2) JSSJ00,
       L.QSRQ00, L.JSRQ00,
       case when days_between(L.QSRQ00, L.JSRQ00) < 1 then 1 else days_between(L.QSRQ00, L.JSRQ00) end ZYTS00,
       Z.RYRQ00, nullif(trim(Z.CYRQ00), '') CYRQ00, nullif(trim(Z.CYRQ00), '') CYSJ00
  from ZY_BRLDB0 L
  join ZY_BRXXB0 Z on Z.ZYID00 = L.ZYID00
  left join BM_BRFBB0 F on F.FBBH00 = Z.FBBH00
  left join BM_BMBM00 W on W.BMBH00 = L.BQ0000
  left join BM_BMBM00 D on D.BMBH00 = Z.DQBQ00;

-- The admissions (住院登记): every stay not cancelled, with its patient's
-- record, the ward it lies in, the main discharge diagnosis as the ward wrote
-- it (CYZYZD), and the receipt of the stay's first deposit payment (PJXH00
-- its printed serial, PJJE00 its amount).
create view VW_ZY_ZYDJB0 as
select Z.ZYID00, Z.BRID00, Z.RYRQ00, Z.ZYH000, B.BRXM00, B.BRXB00, B.BRCSRQ, Z.RYZDMC, B.BRLXDZ, B.BRLXDH,
       Z.CYRQ00, W.BMMC00 BQMC00, Z.RCYFH0 CYZYZD, R.PJXH00, P.JFJE00 PJJE00, F.FBMC00, B.BRDH00, B.BRJTDZ
  from ZY_BRXXB0 Z
  join BM_BRXXB0 B on B.BRID00 = Z.BRID00
  left join BM_BMBM00 W on W.BMBH00 = Z.DQBQ00
  left join BM_BRFBB0 F on F.FBBH00 = Z.FBBH00
  left join ZY_BRJFB0 P on P.DJH000 = (select min(M.DJH000) from ZY_BRJFB0 M
                                       where M.ZYID00 = Z.ZYID00 and M.JFBZ00 = '0' and M.JFJE00 > 0)
  left join ZY_PJSYQK R on R.PJH000 = P.PJH000
 where coalesce(Z.BRZT00, '') <> '9';

-- The deposits of a stay that still count (预缴金合计): payments and refunds,
-- not the voided ones nor their voids, on the stay's deposit accounts.
create view VW_ZY_BRYJJE as
select P.ZYID00, sum(P.JFJE00) YJJZE0
  from ZY_BRJFB0 P
 where P.JFBZ00 in ('0', '1') and P.JZDH00 <> 1 and P.JFLBID <> 0
 group by P.ZYID00;

-- Each charge line with the parts the statistics sum by stay:
--   NLJE00  a line within the insurers' catalogue (self-paid below 100 %,
--           ZFBL00 < 1);
--   JCJE00  a line under an invoice item of class 'JC' (examinations);
--   YPJE00  a drug line: flagged SFYP00 'Y' or under an invoice item of a
--           drug class ('XY', 'ZCY', 'CY');
--   YPZFJE  a drug line outside the catalogue (self-paid 100 %).
-- A reader sums it for the stays it lists (by ZYID00), so only their lines
-- are read.
create view VW_ZY_FYMXLB as
select M.ZYID00, M.JZDH00, M.HJJE00,
       case when coalesce(M.ZFBL00, 1) < 1 then M.HJJE00 else 0 end NLJE00,
       case when coalesce(M.SFYP00, 'N') <> 'Y' and C.TJLB00 = 'JC' then M.HJJE00 else 0 end JCJE00,
       case when M.SFYP00 = 'Y' or C.TJLB00 in ('XY', 'ZCY', 'CY') then M.HJJE00 else 0 end YPJE00,
       case when (M.SFYP00 = 'Y' or C.TJLB00 in ('XY', 'ZCY', 'CY')) and coalesce(M.ZFBL00, 1) >= 1 then M.HJJE00
            else 0 end YPZFJE
  from ZY_FYMX00 M
  left join BM_YYSFXM I on I.SFXMID = M.XMBH00 and coalesce(M.SFYP00, 'N') <> 'Y'
  left join BM_FPXM00 C on C.FPXMID = I.ZYFPID;

-- The stays as the admission and discharge query reads them: every column of
-- the stay with
--   FBMC00, YBMC00      the fee category's and the insurance centre's names;
--   BRZTQK, BRJTDZ, BRLXDZ, BRZJBH  the patient's work state (retired
--                       cadres "离休"), addresses and identity number;
--   DQBQMC, DQKSMC      the current ward's and department's names;
--   ZYSZYS              the doctor the ward gave the stay on receiving it
--                       (the attending doctor; empty until then);
--   CYDJYS              the doctor who registered the discharge (the
--                       resident, once the discharge is registered);
--   CYYGXM              the cashier of the stay's last settlement;
--   CYZDMC              the discharge diagnosis as the ward wrote it;
--   SSMC00              the first of the stay's operations by name;
--   YJJZE0              the deposits that still count (VW_ZY_BRYJJE);
--   BCHJJE              what the schemes paid on the stay's settlements that
--                       still stand (that still hold lines): the pooled,
--                       supplementary and care funds, the commercial
--                       insurance and the civil servants' allowance.
-- The sums of its lines by kind are VW_ZY_FYMXLB's.
create view VW_ZY_BRZYXX as
select A.ZYID00, A.BRID00, A.ZYH000, A.MRN000, A.XM0000, A.XB0000, A.CSRQ00, A.FBBH00, A.YBLB00, A.YBBRLB,
       A.YBZXLB, A.YBKH00, A.YBZYH0, A.RYRQ00, A.RYSJ00, A.SJRYRQ, A.RYCZY0, A.CZYXM0, A.RYZD00, A.RYZDMC,
       A.RYBQ00, A.RZKS00, A.RYCWH0, A.DQBQ00, A.DQKS00, A.ZZYSXM, A.ZRYSXM, A.SXYSXM, A.SZYSXM, A.BRZT00,
       A.CYRQ00, A.CYSJ00, A.CYDJRQ, A.CYDJSJ, A.SJCYRQ, A.SJCYSJ, A.YYID00, A.DWID00,
       F.FBMC00, L.YBMC00, B.BRZTQK, B.BRJTDZ, B.BRLXDZ, B.BRZJBH,
       W.BMMC00 DQBQMC, K.BMMC00 DQKSMC, A.ZZYSXM ZYSZYS,
       case when nullif(trim(A.CYDJRQ), '') is not null then A.SXYSXM end CYDJYS,
       (select max(J.JZYXM0) from ZY_JZB000 J where J.JZDH00 =
          (select max(X.JZDH00) from ZY_JZB000 X where X.ZYID00 = A.ZYID00)) CYYGXM,
       A.RCYFH0 CYZDMC,
       (select min(S.SSMC00) from SS_YW0000 S where S.ZYGHID = A.ZYID00) SSMC00,
       coalesce(Y.YJJZE0, 0) YJJZE0,
       coalesce((select sum(coalesce(J.TCJJZF, 0) + coalesce(J.SBTCJJ, 0) + coalesce(J.JJZFE0, 0)
                            + coalesce(J.SYBXZF, 0) + coalesce(J.GWYBZ0, 0))
                   from ZY_JZB000 J where J.ZYID00 = A.ZYID00
                    and exists (select 1 from ZY_FYMX00 M where M.JZDH00 = J.JZDH00)), 0) BCHJJE
  from ZY_BRXXB0 A
  left join BM_BRXXB0 B on B.BRID00 = A.BRID00
  left join BM_BRFBB0 F on F.FBBH00 = A.FBBH00
  left join IC_YBBRLB L on L.YBLB00 = A.YBLB00 and L.FBBH00 = A.FBBH00
  left join BM_BMBM00 W on W.BMBH00 = A.DQBQ00
  left join BM_BMBM00 K on K.BMBH00 = A.DQKS00
  left join VW_ZY_BRYJJE Y on Y.ZYID00 = A.ZYID00;

-- The patients who left without settling (state '5'), as the absconded list
-- shows them: XX0000 the name, BMMC00 the current ward, the bed, the day the
-- discharge was registered and the discharge day, HJJE00 the stay's charges,
-- JFJE00 its deposits that still count, QFJE00 what the charges exceed them
-- by and YTJE00 what the deposits exceed the charges by.
create view VW_SF_ZYSZBRCYTJ as
select S.ZYID00, S.BRID00, S.XX0000, S.BMMC00, S.RYCWH0, S.CYDJRQ, S.CYRQ00, S.HJJE00, S.JFJE00,
       case when S.HJJE00 > S.JFJE00 then S.HJJE00 - S.JFJE00 else 0 end QFJE00,
       case when S.JFJE00 > S.HJJE00 then S.JFJE00 - S.HJJE00 else 0 end YTJE00
  from (select A.ZYID00, A.BRID00, A.XM0000 XX0000, W.BMMC00, A.RYCWH0, A.CYDJRQ, A.CYRQ00,
               coalesce((select sum(M.HJJE00) from ZY_FYMX00 M where M.ZYID00 = A.ZYID00), 0) HJJE00,
               coalesce(Y.YJJZE0, 0) JFJE00
          from ZY_BRXXB0 A
          left join BM_BMBM00 W on W.BMBH00 = A.DQBQ00
          left join VW_ZY_BRYJJE Y on Y.ZYID00 = A.ZYID00
         where A.BRZT00 = '5') S;

-- The log of a patient's changes (病人操作日志): one row a change, CZLB00 its
-- kind ('FB' the fee category, written by SP_ZY_BRFB00_EDIT00 when the
-- category changes), OLDXX0 and NEWXX0 the values before and after (the fee
-- categories' names), CZRQ00/CZSJ00 the day and time, CZY000/CZYXM0 the
-- operator.
create table BM_BRCZRZ (
  BRID00 bigint not null,
  ZYID00 bigint,
  CZLB00 varchar(4) not null,
  OLDXX0 varchar(100),
  NEWXX0 varchar(100),
  CZRQ00 varchar(8) not null,
  CZSJ00 varchar(8),
  CZY000 integer,
  CZYXM0 varchar(40)
);
create index BM_BRCZRZ_RQ on BM_BRCZRZ (CZRQ00);

-- Kept beds (包床): a bed reserved for a stay, opened by SP_BQ_BRBC00 on the
-- day it is reserved (QSRQ00) and closed by SP_BQ_BRTC00 on the day it is
-- freed (JSRQ00, null while kept).
create table BQ_BRBCRZ (
  ZYID00 bigint not null,
  CH0000 varchar(10) not null,
  BQH000 integer,
  QSRQ00 varchar(8) not null,
  QSSJ00 varchar(8),
  JSRQ00 varchar(8),
  JSSJ00 varchar(8)
);
create index BQ_BRBCRZ_QS on BQ_BRBCRZ (QSRQ00);
create index BQ_BRBCRZ_CH on BQ_BRBCRZ (CH0000, JSRQ00);

-- The kept beds as the list shows them, with the stay's patient and its ward's
-- and department's names.
create view VW_ZY_BCXXCX as
select B.ZYID00, Z.XM0000, Z.ZYH000, B.CH0000, W.BMMC00 BQMC00, K.BMMC00 KSMC00, B.QSRQ00, B.JSRQ00
  from BQ_BRBCRZ B
  join ZY_BRXXB0 Z on Z.ZYID00 = B.ZYID00
  left join BM_BMBM00 W on W.BMBH00 = coalesce(B.BQH000, Z.DQBQ00)
  left join BM_BMBM00 K on K.BMBH00 = Z.DQKS00;
