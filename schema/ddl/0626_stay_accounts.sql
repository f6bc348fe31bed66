-- The charges of each stay as its documents carry them, for the account
-- statistics and the insured cost windows alike: FYZJE0 every document,
-- JZJE00 those a settlement took, WJSJE0 those still open, SRFYZE those
-- charged the day before the server's today.
create view VW_ZY_BRFYHJ as
select H.ZYID00,
       sum(H.HJJE00) FYZJE0,
       sum(case when coalesce(H.JZDH00, 0) <> 0 then H.HJJE00 else 0 end) JZJE00,
       sum(case when coalesce(H.JZDH00, 0) = 0 then H.HJJE00 else 0 end) WJSJE0,
       sum(case when H.CZRQ00 = add_days(server_date(), -1) then H.HJJE00 else 0 end) SRFYZE
  from ZY_BRFY00 H
 group by H.ZYID00;

-- The account position of each stay still in hospital (not discharged, not
-- settled or left without settling, not cancelled): its ward and
-- department, deposits paid, charges (WJSJE0 all, JZJE00 the settled part),
-- the previous day's, the deposit account's balance, reserved balance and
-- limits; COLOR0 the row's background when the balance has reached the
-- account's stop amount (pink) or its alarm amount (yellow); DBZDJ0 whether
-- a single disease is registered.
create view VW_ZY_ZHXXTJ as
select S.ZYID00, S.BRID00, S.MRN000, S.ZYH000, S.XM0000 BRXM00, S.RYRQ00, S.RYCWH0, S.CYRQ00, S.BRZT00, S.YBZYH0,
       S.DBZMC0, case when trim(coalesce(S.DBZBM0, '')) = '' then '未登记' else '已登记' end DBZDJ0,
       B.BMMC00 DQBQMC, K.BMMC00 DQKSMC,
       coalesce(Y.YJJZE0, 0) YJZJE0, coalesce(F.FYZJE0, 0) WJSJE0, coalesce(F.JZJE00, 0) JZJE00,
       coalesce(F.SRFYZE, 0) SRFYZE, coalesce(Z.ZYE000, 0) ZYE000, coalesce(Z.YKZYE0, 0) YKZYE0,
       coalesce(Z.BJJE00, 0) BJJE00, coalesce(Z.TYJE00, 0) TYJE00, coalesce(Z.YXQFJE, 0) YXQFJE,
       (select min(L.YBMC00) from IC_YBBRLB L where L.FBBH00 = S.FBBH00 and L.YBLB00 = S.YBLB00) YBLBMC,
       case when coalesce(Z.TYJE00, 0) <> 0 and coalesce(Z.ZYE000, 0) <= Z.TYJE00 then '#FFC0CB'
            when coalesce(Z.BJJE00, 0) <> 0 and coalesce(Z.ZYE000, 0) <= Z.BJJE00 then '#FFFF00'
            else '' end COLOR0
  from ZY_BRXXB0 S
  left join BM_BMBM00 B on B.BMBH00 = S.DQBQ00
  left join BM_BMBM00 K on K.BMBH00 = S.DQKS00
  left join VW_ZY_BRYJJE Y on Y.ZYID00 = S.ZYID00
  left join VW_ZY_BRFYHJ F on F.ZYID00 = S.ZYID00
  left join ZY_BRZHXX Z on Z.BRID00 = S.BRID00 and Z.JFLBID = 2
 where (S.CYRQ00 is null or trim(S.CYRQ00) = '') and coalesce(S.BRZT00, '') not in ('4', '5', '9');

-- The same of the stays discharged (CYRQ00 set, not cancelled), WJZJE0 the
-- charges still unsettled.
create view VW_ZY_CYBRZH as
select S.ZYID00, S.BRID00, S.MRN000, S.ZYH000, S.XM0000 BRXM00, S.RYRQ00, S.RYCWH0, S.CYRQ00, S.BRZT00, S.YBZYH0,
       S.DBZMC0, case when trim(coalesce(S.DBZBM0, '')) = '' then '未登记' else '已登记' end DBZDJ0,
       B.BMMC00 DQBQMC, K.BMMC00 DQKSMC,
       coalesce(Y.YJJZE0, 0) YJZJE0, coalesce(F.FYZJE0, 0) WJSJE0, coalesce(F.WJSJE0, 0) WJZJE0,
       coalesce(F.SRFYZE, 0) SRFYZE, coalesce(Z.ZYE000, 0) ZYE000, coalesce(Z.YKZYE0, 0) YKZYE0,
       coalesce(Z.BJJE00, 0) BJJE00, coalesce(Z.TYJE00, 0) TYJE00, coalesce(Z.YXQFJE, 0) YXQFJE,
       (select min(L.YBMC00) from IC_YBBRLB L where L.FBBH00 = S.FBBH00 and L.YBLB00 = S.YBLB00) YBLBMC,
       case when coalesce(Z.TYJE00, 0) <> 0 and coalesce(Z.ZYE000, 0) <= Z.TYJE00 then '#FFC0CB'
            when coalesce(Z.BJJE00, 0) <> 0 and coalesce(Z.ZYE000, 0) <= Z.BJJE00 then '#FFFF00'
            else '' end COLOR0
  from ZY_BRXXB0 S
  left join BM_BMBM00 B on B.BMBH00 = S.DQBQ00
  left join BM_BMBM00 K on K.BMBH00 = S.DQKS00
  left join VW_ZY_BRYJJE Y on Y.ZYID00 = S.ZYID00
  left join VW_ZY_BRFYHJ F on F.ZYID00 = S.ZYID00
  left join ZY_BRZHXX Z on Z.BRID00 = S.BRID00 and Z.JFLBID = 2
 where S.CYRQ00 is not null and trim(S.CYRQ00) <> '' and coalesce(S.BRZT00, '') <> '9';
