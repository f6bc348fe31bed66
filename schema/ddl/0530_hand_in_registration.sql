-- The cashier hand-in registration: the deposit payments as the registration
-- lists them, the finance office's confirmation of a hand-in and the hand-ins
-- still awaiting it.

-- Our own confirmation of a hand-in by the finance office (JKQRBZ '1'), when
-- and by whom; QRBZ00 and its columns stay the receipt audit's mark.
alter table BM_JKB000 add column JKQRBZ varchar(1) default '0';
alter table BM_JKB000 add column JKQRRQ varchar(8);
alter table BM_JKB000 add column JKQRSJ varchar(8);
alter table BM_JKB000 add column JKQRRY integer;

-- Payments and refunds with the patient and the paper they were printed on.
-- YTPOS0, the part to give back through the POS terminal, is kept by no
-- payment yet and reads 0.
create view VW_ZY_BRJFXX as
  select A.DJH000, A.BRID00, A.ZYID00, A.JFLBID, A.PJH000, A.JFRQ00, A.JFSJ00, A.ZFFS00, A.ZFFSMC, A.JFJE00,
         A.JFBZ00, A.ZPH000, A.ZPDWMC, A.JFCZY0, A.CZYXM0, A.JKBID0, A.JZDH00, A.HSRQ00, A.HSSJ00, A.HSCZY0,
         A.HSCZXM, B.MRN000, B.BRXM00, B.BRXB00, C.PJXH00, C.PLBH00, 0 as YTPOS0
    from ZY_BRJFB0 A
    left join BM_BRXXB0 B on B.BRID00 = A.BRID00
    left join ZY_PJSYQK C on C.PJH000 = A.PJH000;

-- Inpatient hand-ins the finance office has not confirmed yet.
create view vw_zy_brjkqr as
  select JKDH00, JKRQ00, JKSJ00, SFY000, SFYXM0, CZY000, CZYXM0, PJXH00, XJJE00, ZZJE00, YHKJE0, WXZF00, ZFBZF0
    from BM_JKB000
   where MZBZ00 = 1 and COALESCE(JKQRBZ, '0') = '0';
