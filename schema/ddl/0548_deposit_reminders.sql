-- The reminder list's scratch rows: the stays in hospital of one refresh,
-- under that refresh's batch number (ID0000). Each window writes and removes
-- only its own batch.
create table ZY_BRXXB0_LS (
  ID0000 bigint not null,
  ZYID00 bigint not null,
  BRID00 bigint,
  MRN000 varchar(20),
  ZYH000 varchar(12),
  YBZYH0 varchar(40),
  XM0000 varchar(40),
  XB0000 varchar(4),
  CYRQ00 varchar(8),
  RYRQ00 varchar(8),
  RYSJ00 varchar(8),
  RYLB00 varchar(20),
  RYBQ00 integer,
  RYCWH0 varchar(10),
  DQBQ00 integer,
  DQKS00 integer,
  BRZT00 varchar(2),
  FBBH00 integer,
  LBBH00 varchar(10)
);
create index ZY_BRXXB0_LS_ID on ZY_BRXXB0_LS (ID0000, ZYID00);
create sequence sq_ZY_BRXXB0_LS_id0000 start with 1;
create index YJ_YW0000_ZY on YJ_YW0000 (ZYID00);

-- One row per stay of a batch with its account. YJZJE0 the open deposits,
-- WJSJE0 the unsettled charges, SJZYE0 the account's total balance;
-- WSFCFE the prescriptions and WSFYJE the medical-tech documents not yet
-- charged; YJYZFY one more day of the running drug orders (what the
-- long-term orders cost up to the end of tomorrow).
create view VW_ZY_BRZHCJ as
  select l.ID0000, l.ZYID00, l.BRID00, l.MRN000, l.ZYH000, NVL(l.YBZYH0, '0') as YBZYH0, l.XM0000, l.XB0000,
         l.DQBQ00, w.BMMC00 as DQBQMC, l.RYCWH0, l.FBBH00, f.FBMC00, l.RYLB00, l.RYRQ00, l.RYSJ00, j.JFLBMC,
         a.ZYE000, a.YBYJS0, a.YBYZF0, a.YXQFJE, a.BJJE00, a.TYJE00, NVL(a.ZYE000, 0) as SJZYE0,
         COALESCE((select sum(p.JFJE00) from ZY_BRJFB0 p where p.ZYID00 = l.ZYID00 and p.JZDH00 = 0), 0) as YJZJE0,
         COALESCE((select sum(c.HJJE00) from ZY_BRFY00 c where c.ZYID00 = l.ZYID00 and c.JZDH00 = 0), 0) as WJSJE0,
         COALESCE((select sum(r.CFZJE0) from YF_ZYCF00 r where r.ZYID00 = l.ZYID00 and r.CFZT00 = '0'), 0) as WSFCFE,
         COALESCE((select sum(y.ZJE000) from YJ_YW0000 y where y.ZYID00 = l.ZYID00 and y.CXDJH0 is null
                    and y.SFDJH0 = 0), 0) as WSFYJE,
         COALESCE((select sum(o.YPZSL0 * o.LSDJ00) from BQ_YPYZ00 o where o.ZYID00 = l.ZYID00 and o.YZZT00 = '1'), 0)
           as YJYZFY
    from ZY_BRXXB0_LS l
    join ZY_BRZHXX a on a.BRID00 = l.BRID00 and cast(a.JFLBID as varchar(10)) = NVL(l.LBBH00, '2')
    left join BM_BMBM00 w on w.BMBH00 = l.DQBQ00
    left join BM_BRFBB0 f on f.FBBH00 = l.FBBH00
    left join BM_BRJFLB j on j.JFLBID = a.JFLBID;
