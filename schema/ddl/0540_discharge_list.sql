-- What the discharge list shows and checks before a stay goes to the
-- settlement: the ward's discharge diagnosis and its approval of an insured
-- stay's annual settlement, the ward's check marks, the narcotic class of a
-- prescription, the days of a stay's daily bills sent to the insurer, and the
-- list's view of the stays with their account balance.

-- KNDJS0 'Y' once the ward approved the annual settlement of an insured stay;
-- RCYFH0 and CYZD00 the discharge diagnosis as text and code; SFJD00 the
-- ward's check of the charges, CSMX00 whether the lines were uploaded (shown
-- as they stand).
alter table ZY_BRXXB0 add column KNDJS0 varchar(1) default 'N';
alter table ZY_BRXXB0 add column RCYFH0 varchar(200);
alter table ZY_BRXXB0 add column CYZD00 varchar(20);
alter table ZY_BRXXB0 add column SFJD00 varchar(10);
alter table ZY_BRXXB0 add column CSMX00 varchar(10);

-- CFXZ00 the prescription's class ('1' narcotic, '2' psychotropic, '0'
-- other); ZYH000 the stay's inpatient number as the pharmacy keeps it.
alter table YF_ZYCF00 add column CFXZ00 varchar(1) default '0';
alter table YF_ZYCF00 add column ZYH000 varchar(12);
create index YF_ZYCF00_ZYH on YF_ZYCF00 (ZYH000, CFZT00);

-- One row per day (QDRQ00, the charges' CZRQ00) of a stay whose daily bill
-- went to the insurer; FSRQ00/FSSJ00 when, CZY000 by whom, YBFSDH the
-- insurer's serial of the upload.
create table BM_RQDFS0 (
  ZYID00 bigint not null,
  QDRQ00 varchar(8) not null,
  FSRQ00 varchar(8),
  FSSJ00 varchar(8),
  CZY000 integer,
  YBFSDH varchar(40)
);
create index BM_RQDFS0_ZY on BM_RQDFS0 (ZYID00, QDRQ00);

-- The stays with their account: every column of the stay, the names the list
-- shows, the patient's columns the patient-information form takes, and
-- ZYE000 the balance left once the unsettled self-paid charges are counted
-- (YKZYE0 where the account keeps it, else the deposit balance; 0 without an
-- account), so that a negative ZYE000 is what the patient still owes.
create view VW_ZY_ZYZH00 as
  select a.ZYID00, a.BRID00, a.ZYH000, a.MRN000, a.XM0000, a.XB0000, a.FBBH00, f.FBMC00, a.YBLB00,
         NVL(a.YBZYH0, '0') as YBZYH0, a.SYZYH0, a.BJZYH0, a.GSDJH0, a.DBZBM0, a.DBZMC0, a.LBBH00,
         j.JFLBID, j.JFLBMC, y.YBMC00 as YBZXMC, NVL(y.SFJSDW, 'Y') as SFJSDW,
         a.RYRQ00, a.RYSJ00, a.RYLB00, a.RYCWH0, a.RYBQ00, a.RZKS00, a.DQBQ00, w.BMMC00 as DQBQMC, a.DQKS00,
         d.BMMC00 as DQKSMC, a.BRZT00, a.CYRQ00, a.CYSJ00, a.CYDJRQ, a.CYDJSJ, a.KNDJS0, a.RCYFH0, a.CYZD00,
         a.SFJD00, a.CSMX00,
         coalesce(z.YKZYE0, z.ZYE000, 0) as ZYE000, coalesce(z.XJYE00, 0) as XJYE00,
         coalesce(z.ZZYE00, 0) as ZZYE00,
         b.BRXM00, b.BRXB00, b.BRCSRQ, b.BRBLH0, b.BRZJLX, b.BRZJBH, b.BRMZ00, b.BRZY00, b.BRHYZK, b.BRXX00,
         b.BRGJ00, b.BRDYFW, b.BRJKQK, b.BRZTQK, b.BRLX00, b.TYDWID, b.TYDWMC, b.BRGFZH, y.YBMC00,
         b.BRJTDZ, b.BRYB00, b.BRLXXM, b.BRDH00, b.BRLXDH, b.BRLXGX, b.BRLXDZ, b.YBKH00, b.YBID00,
         b.ZJXXLY, b.SFSY00, b.SFBJ00, b.JG0000
    from ZY_BRXXB0 a
    left join BM_BRXXB0 b on b.BRID00 = a.BRID00
    left join BM_BRFBB0 f on f.FBBH00 = a.FBBH00
    left join IC_YBBRLB y on y.YBLB00 = a.YBLB00 and y.FBBH00 = a.FBBH00
    left join BM_BRJFLB j on cast(j.JFLBID as varchar(10)) = a.LBBH00
    left join ZY_BRZHXX z on z.BRID00 = a.BRID00 and cast(z.JFLBID as varchar(10)) = a.LBBH00
    left join BM_BMBM00 w on w.BMBH00 = a.DQBQ00
    left join BM_BMBM00 d on d.BMBH00 = a.DQKS00;
