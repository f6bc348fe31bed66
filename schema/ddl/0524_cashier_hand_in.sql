-- The cashier hand-in's tables: what a registered hand-in (BM_JKB000) holds
-- besides its own row, the weekday cut-off times and the scratch rows of the
-- hand-in day reports.

-- The paper number of the slip's own receipt range (the receipt audit marks a
-- slip by paper id and number).
alter table BM_JKB000 add column PJBH00 varchar(20);

-- The receipt kinds a hand-in took in: per kind (PLBH00, name PJMC00) the
-- first and last number used, the voided numbers (PJZFH0, a text) with their
-- amount, and the takings of the kind by way of payment and payer.
create table BM_JKPJMX (
  JKDH00 bigint not null,
  PLBH00 integer not null,
  PJMC00 varchar(40),
  PJQSH0 varchar(30),
  PJZZH0 varchar(30),
  PJZFH0 varchar(200),
  PJZFJE numeric(14, 4) default 0,
  XJJE00 numeric(14, 4) default 0,
  ZZJE00 numeric(14, 4) default 0,
  WXZF00 numeric(14, 4) default 0,
  ZFBZF0 numeric(14, 4) default 0,
  GRZHZF numeric(14, 4) default 0,
  TJJJZF numeric(14, 4) default 0,
  SBGRZH numeric(14, 4) default 0,
  SBTCJJ numeric(14, 4) default 0,
  primary key (JKDH00, PLBH00)
);

-- One row per hand-in and receipt kind; a hand-in that took in no paper
-- keeps one row with its own totals, so every hand-in is listed.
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

-- The item lines of a hand-in as the slip lists them (XMXH00 their order);
-- BZ0000 '1' marks those the cashier daily report prints as well.
create table BM_JKMXB0 (
  JKDH00 bigint not null,
  XMXH00 integer default 0,
  XMBH00 varchar(10),
  XMMC00 varchar(60),
  XMJE00 numeric(14, 4) default 0,
  BZ0000 varchar(1) default '1'
);
create index BM_JKMXB0_JK on BM_JKMXB0 (JKDH00, XMXH00);

-- The accounting lines of a hand-in by two-digit line code (XMBH00), in the
-- order XMXH00; BEIZHU the receipt ranges behind a line; BZ0000 '1' the lines
-- of the cash income sheet. Code 80 holds the amount actually paid in.
create table BM_JKKJMX (
  JKDH00 bigint not null,
  XMXH00 integer default 0,
  XMBH00 varchar(10) not null,
  XMMC00 varchar(60),
  XMJE00 numeric(14, 4) default 0,
  BEIZHU varchar(400),
  BZ0000 varchar(1) default '1'
);
create index BM_JKKJMX_JK on BM_JKKJMX (JKDH00, XMBH00);

-- The automatic daily hand-in time of each weekday (XQXH00 1 Monday ... 7
-- Sunday, XQMC00 its name), side (MZZYBZ '1' inpatient, '0' outpatient) and
-- branch hospital (YYID00, '0' no particular branch); MRJKSJ "HH24:MI:SS".
create table XT_MRJKSJ (
  XQXH00 integer not null,
  XQMC00 varchar(20),
  MZZYBZ varchar(1) not null,
  MRJKSJ varchar(8),
  YYID00 varchar(20) default '0' not null,
  primary key (YYID00, MZZYBZ, XQXH00)
);

-- The rows of the cashier hand-in day reports, one batch (ID0000) per run:
-- per item XMMC00 the amount (XMBH01, also XMHJ00), the number of papers
-- (XMBH02) and their ranges (FJXMMC); SFY020 the order of the lines,
-- SFY001 to SFY019 the report's further figures.
create table BM_JKRBTJ (
  ID0000 bigint not null,
  XMMC00 varchar(100),
  XMHJ00 numeric(14, 4) default 0,
  XMBH01 numeric(14, 4) default 0,
  XMBH02 integer default 0,
  SFY001 numeric(14, 4), SFY002 numeric(14, 4), SFY003 numeric(14, 4), SFY004 numeric(14, 4),
  SFY005 numeric(14, 4), SFY006 numeric(14, 4), SFY007 numeric(14, 4), SFY008 numeric(14, 4),
  SFY009 numeric(14, 4), SFY010 numeric(14, 4), SFY011 numeric(14, 4), SFY012 numeric(14, 4),
  SFY013 numeric(14, 4), SFY014 numeric(14, 4), SFY015 numeric(14, 4), SFY016 numeric(14, 4),
  SFY017 numeric(14, 4), SFY018 numeric(14, 4), SFY019 numeric(14, 4), SFY020 numeric(14, 4),
  FJXMMC varchar(1000)
);
create index BM_JKRBTJ_ID on BM_JKRBTJ (ID0000);
create sequence SQ_BM_JKRBTJ_ID0000 start with 1;
