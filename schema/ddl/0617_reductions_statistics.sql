-- The reductions granted to inpatients, a row a reduced item, for the
-- reductions statistics: the lines reduced before they were charged
-- (JMBZ00 '4', their JMJE00 what the reduction took off) and the lines of
-- the reduction items after charging (JMBZ00 '3', what they took off their
-- negative amount). JMJE00 is positive for a reduction and negative for its
-- cancellation (a '3' line's reversing line, or the correction of a '4'
-- line). JMSHR0 the approver and JMYY00 the reason the line carries; ZXRQ00
-- the day the application was approved, else the line's day; SQCZYM the
-- applicant, else the operator who recorded the line. PXXH00 the order the
-- lines were written in.
create view VW_ZY_BRFPJM as
  select A.MXID00, A.ZYID00, A.BRID00, S.ZYH000, S.XM0000, W.BMMC00 as DQBQMC, S.RYCWH0,
         A.CZRQ00, A.CZSJ00, A.CZYXM0, A.XMMC00, A.XMSL00,
         case when A.JMBZ00 = '3' then 0 - A.HJJE00
              when A.HJJE00 < 0 then 0 - abs(coalesce(A.JMJE00, 0))
              else abs(coalesce(A.JMJE00, 0)) end as JMJE00,
         A.JMSHR0, A.JMYY00, coalesce(Q.SPRQ00, A.CZRQ00) as ZXRQ00, coalesce(P.XM0000, A.CZYXM0) as SQCZYM,
         A.JMBZ00, A.MXID00 as PXXH00
    from ZY_FYMX00 A
    left join ZY_BRXXB0 S on S.ZYID00 = A.ZYID00
    left join BM_BMBM00 W on W.BMBH00 = S.DQBQ00
    left join ZY_FYJMSQ Q on Q.DJH000 = A.DJH000 and A.JMBZ00 = '3'
    left join BM_YGBM00 P on P.YGBH00 = Q.SQR000
   where A.JMBZ00 in ('3', '4');
