-- The invoice of a single-disease part of a settlement: its lines by invoice
-- item as the settlement split them, the insurer's display text of the part,
-- and the view the invoice reads its header from (the part's paper gives the
-- serial).
create table ZY_JZMX00_DBZ000 (
  JZDH00 bigint not null,
  XMBH00 varchar(10) not null,
  XMMC00 varchar(100),
  XMJE00 numeric(14, 4) default 0
);
create index ZY_JZMX00_DBZ000_JZ on ZY_JZMX00_DBZ000 (JZDH00, XMBH00);
alter table ZY_JZB000_DBZ000 add column FPXSXX varchar(200);
create view VW_ZY_DBZFP0 as
select D.ZYID00, D.BRID00, D.JZDH00, D.ZCJZDH, coalesce(trim(D.DBZBM0), '') DBZBM0,
       coalesce(Z.XM0000, '') XM0000, coalesce(Z.ZYH000, '') ZYH000,
       coalesce(nullif(trim(B.YBID00), ''), '0') YBID00,
       coalesce(Y.XM0000, '') JZYXM0, coalesce(D.JZRQ00, '') JZRQ00, coalesce(W.BMMC00, '') DQBQMC,
       coalesce(D.TCJJZF, 0) TCJJZF, coalesce(D.GRZHZF, 0) GRZHZF, coalesce(D.FPXSXX, '') FPXSXX,
       coalesce(D.HJJE00, 0) HJJE00, coalesce(D.ZFJE00, 0) ZFJE00,
       coalesce((select max(P.PJXH00) from ZY_PJSYQK P
                  where P.JZDH00 = D.JZDH00 and P.PLBH00 = 3 and coalesce(P.PJZT00, '0') <> '1'), '') PJXH00
  from ZY_JZB000_DBZ000 D
  left join ZY_BRXXB0 Z on Z.ZYID00 = D.ZYID00
  left join BM_BRXXB0 B on B.BRID00 = D.BRID00
  left join BM_BMBM00 W on W.BMBH00 = Z.DQBQ00
  left join BM_YGBM00 Y on Y.YGBH00 = D.JZY000;
