-- Refunds and voids of deposit receipts: the reason, approver and approval
-- date a refund or void records on its payment row, the payments as the
-- refund, void and query forms list them, and the cashiers the forms look up.
alter table ZY_BRJFB0 add column JFYY00 varchar(100);
alter table ZY_BRJFB0 add column JFSHR0 varchar(40);
alter table ZY_BRJFB0 add column JFSHSJ varchar(10);

-- The forms search a period's payments, often of one cashier.
create index ZY_BRJFB0_RQ on ZY_BRJFB0 (JFRQ00, CZYXM0);

-- One row per deposit payment, refund or void with its receipt paper (the
-- printed serial and the paper's kind), its stay (inpatient number, record
-- number, ward) and its patient (name, sex, identity document).
create view VW_ZY_BRJFB0 as
select A.DJH000, A.BRID00, A.ZYID00, A.JFLBID, A.PJH000, P.PJXH00, P.PLBH00, S.ZYH000, S.MRN000,
       coalesce(B.BRXM00, S.XM0000) BRXM00, B.BRXB00, B.BRZJBH, S.DQBQ00 BQBH00, A.JFRQ00, A.JFSJ00,
       A.ZFFS00, A.ZFFSMC, A.JFJE00, A.JFBZ00, A.ZPH000, A.ZPKHYH, A.ZPDWMC, A.JFCZY0, A.CZYXM0,
       A.JKBID0, A.JZDH00, A.JFYY00, A.JFSHR0, A.JFSHSJ
  from ZY_BRJFB0 A
  left join ZY_PJSYQK P on P.PJH000 = A.PJH000
  left join ZY_BRXXB0 S on S.ZYID00 = A.ZYID00
  left join BM_BRXXB0 B on B.BRID00 = A.BRID00;

-- The cashiers a form's cashier field offers: every operator not stopped,
-- with the department's name.
create view VW_SF_SFY000 as
select Y.YGBH00, coalesce(Y.ZWXM00, Y.XM0000) ZWXM00, Y.XKH000, Y.PYSM00, Y.WBSM00, D.BMMC00
  from BM_YGBM00 Y
  left join BM_BMBM00 D on D.BMBH00 = Y.BMBH00
 where Y.CZBZ00 <> '2';
