-- The hand-ins awaiting confirmation carry the branch hospital of their
-- cashier's department, which the confirmation lists filter by.
drop view vw_zy_brjkqr;
create view vw_zy_brjkqr as
  select J.JKDH00, J.JKRQ00, J.JKSJ00, J.SFY000, J.SFYXM0, J.CZY000, J.CZYXM0, J.PJXH00, J.XJJE00, J.ZZJE00,
         J.YHKJE0, J.WXZF00, J.ZFBZF0, D.YYID00
    from BM_JKB000 J
    left join BM_YGBM00 E on E.YGBH00 = J.SFY000
    left join BM_BMBM00 D on D.BMBH00 = E.BMBH00
   where J.MZBZ00 = 1 and COALESCE(J.JKQRBZ, '0') = '0';
