-- A hand-in lists every paper of a kind voided since the last one: a busy
-- desk's day (a receipt book's worth of cancelled settlements and taken-back
-- deposits) runs far past 200 characters. The view over the column goes and
-- comes back unchanged around the widening.
drop view VW_ZY_JKB000;
alter table BM_JKPJMX alter column PJZFH0 type text;
create view VW_ZY_JKB000 as
  select A.JKDH00, A.JKRQ00, A.JKSJ00, A.JSRQ00, A.JSSJ00, A.SFY000, A.SFYXM0, A.CZY000, A.CZYXM0,
         A.MZBZ00, A.PJH000, A.PJXH00, A.PJBH00, A.QRBZ00, A.QRRQ00, A.QRSJ00, A.QRRY00,
         B.PLBH00, B.PJMC00, B.PJQSH0, B.PJZZH0, B.PJZFH0, COALESCE(B.PJZFJE, 0) as PJZFJE,
         case when B.JKDH00 is null then A.XJJE00 else B.XJJE00 end as XJJE00,
         case when B.JKDH00 is null then A.ZZJE00 else B.ZZJE00 end as ZZJE00,
         case when B.JKDH00 is null then A.WXZF00 else B.WXZF00 end as WXZF00,
         case when B.JKDH00 is null then A.ZFBZF0 else B.ZFBZF0 end as ZFBZF0,
         case when B.JKDH00 is null then A.GRZHZF else B.GRZHZF end as GRZHZF,
         case when B.JKDH00 is null then A.TJJJZF else B.TJJJZF end as TJJJZF,
         case when B.JKDH00 is null then A.SBGRZH else B.SBGRZH end as SBGRZH,
         case when B.JKDH00 is null then A.SBTCJJ else B.SBTCJJ end as SBTCJJ
    from BM_JKB000 A left join BM_JKPJMX B on B.JKDH00 = A.JKDH00;
