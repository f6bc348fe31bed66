-- The discharge list's view reads each stay's account balances by the
-- account's key (the patient, then the stay's account kind) instead of a
-- join: the join's kind is compared as text, so the server hashed every
-- account of the hospital on each refresh to find the listed stays' few.
-- SQLite already looks each account up by its key and keeps the join, which
-- it runs faster than three look-ups. Same columns as before.
drop view VW_ZY_ZYZH00;
create view VW_ZY_ZYZH00 as
  select a.ZYID00, a.BRID00, a.ZYH000, a.MRN000, a.XM0000, a.XB0000, a.FBBH00,
         (select f.FBMC00 from BM_BRFBB0 f where f.FBBH00 = a.FBBH00) as FBMC00, a.YBLB00,
         NVL(a.YBZYH0, '0') as YBZYH0, a.SYZYH0, a.BJZYH0, a.GSDJH0, a.DBZBM0, a.DBZMC0, a.LBBH00,
         (select j.JFLBID from BM_BRJFLB j where cast(j.JFLBID as varchar(10)) = a.LBBH00) as JFLBID,
         (select j.JFLBMC from BM_BRJFLB j where cast(j.JFLBID as varchar(10)) = a.LBBH00) as JFLBMC,
         (select y.YBMC00 from IC_YBBRLB y where y.YBLB00 = a.YBLB00 and y.FBBH00 = a.FBBH00) as YBZXMC,
         NVL((select y.SFJSDW from IC_YBBRLB y where y.YBLB00 = a.YBLB00 and y.FBBH00 = a.FBBH00), 'Y') as SFJSDW,
         a.RYRQ00, a.RYSJ00, a.RYLB00, a.RYCWH0, a.RYBQ00, a.RZKS00, a.DQBQ00,
         (select w.BMMC00 from BM_BMBM00 w where w.BMBH00 = a.DQBQ00) as DQBQMC, a.DQKS00,
         (select d.BMMC00 from BM_BMBM00 d where d.BMBH00 = a.DQKS00) as DQKSMC, a.BRZT00, a.CYRQ00, a.CYSJ00, a.CYDJRQ, a.CYDJSJ, a.KNDJS0, a.RCYFH0, a.CYZD00,
         a.SFJD00, a.CSMX00,
         coalesce((select coalesce(z.YKZYE0, z.ZYE000) from ZY_BRZHXX z
                    where z.BRID00 = a.BRID00 and cast(z.JFLBID as varchar(10)) = a.LBBH00), 0) as ZYE000,
         coalesce((select z.XJYE00 from ZY_BRZHXX z
                    where z.BRID00 = a.BRID00 and cast(z.JFLBID as varchar(10)) = a.LBBH00), 0) as XJYE00,
         coalesce((select z.ZZYE00 from ZY_BRZHXX z
                    where z.BRID00 = a.BRID00 and cast(z.JFLBID as varchar(10)) = a.LBBH00), 0) as ZZYE00,
         b.BRXM00, b.BRXB00, b.BRCSRQ, b.BRBLH0, b.BRZJLX, b.BRZJBH, b.BRMZ00, b.BRZY00, b.BRHYZK, b.BRXX00,
         b.BRGJ00, b.BRDYFW, b.BRJKQK, b.BRZTQK, b.BRLX00, b.TYDWID, b.TYDWMC, b.BRGFZH,
         (select y.YBMC00 from IC_YBBRLB y where y.YBLB00 = a.YBLB00 and y.FBBH00 = a.FBBH00) as YBMC00,
         b.BRJTDZ, b.BRYB00, b.BRLXXM, b.BRDH00, b.BRLXDH, b.BRLXGX, b.BRLXDZ, b.YBKH00, b.YBID00,
         b.ZJXXLY, b.SFSY00, b.SFBJ00, b.JG0000
    from ZY_BRXXB0 a
    left join BM_BRXXB0 b on b.BRID00 = a.BRID00;
