-- The settled lines by name for the hospital's settlement income cube, a
-- cancelled settlement's on its day and back on its cancel's (VW_ZY_JSSRMX):
-- FPXMMC the line's invoice item (_FPXM00) or the accounting item of its
-- chargeable item (_HSXM00), '其他' where it has none; KDBQMC the ward that
-- ordered it (else the stay's), KDKSMC the ordering and ZXKSMC the executing
-- department, '无病区'/'无科室' where none is known; YBMC00 the insurance
-- category of the settlement's stay.
create view VW_ZY_YYJSSR_FPXM00 as
  select A.JZDH00, A.JZRQ00, A.JZSJ00, coalesce(C.XMMC00, '其他') as FPXMMC,
         coalesce(W.BMMC00, '无病区') as KDBQMC, coalesce(K.BMMC00, '无科室') as KDKSMC,
         coalesce(X.BMMC00, '无科室') as ZXKSMC, A.HJJE00, A.ZFJE00, A.JZJE00, A.GFJE00, Y.YBMC00
    from VW_ZY_JSSRMX A
    left join BM_YYSFXM B on B.SFXMID = A.XMBH00
    left join BM_FPXM00 C on C.FPXMID = B.ZYFPID
    left join BM_BMBM00 W on W.BMBH00 = A.KDBQ00
    left join BM_BMBM00 K on K.BMBH00 = A.KDKS00
    left join BM_BMBM00 X on X.BMBH00 = A.ZXKS00
    left join IC_YBBRLB Y on Y.YBLB00 = A.YBLB00 and Y.FBBH00 = A.FBBH00;

create view VW_ZY_YYJSSR_HSXM00 as
  select A.JZDH00, A.JZRQ00, A.JZSJ00, coalesce(C.HSXMMC, '其他') as FPXMMC,
         coalesce(W.BMMC00, '无病区') as KDBQMC, coalesce(K.BMMC00, '无科室') as KDKSMC,
         coalesce(X.BMMC00, '无科室') as ZXKSMC, A.HJJE00, A.ZFJE00, A.JZJE00, A.GFJE00, Y.YBMC00
    from VW_ZY_JSSRMX A
    left join BM_YYSFXM B on B.SFXMID = A.XMBH00
    left join BM_YYHSXM C on C.HSXMID = B.HSXMID
    left join BM_BMBM00 W on W.BMBH00 = A.KDBQ00
    left join BM_BMBM00 K on K.BMBH00 = A.KDKS00
    left join BM_BMBM00 X on X.BMBH00 = A.ZXKS00
    left join IC_YBBRLB Y on Y.YBLB00 = A.YBLB00 and Y.FBBH00 = A.FBBH00;
