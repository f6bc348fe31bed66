-- The cards and the bank terminal of the cashier's desk: card kinds, reader
-- types, the other hospitals whose memory cards are accepted here, and the
-- ledger of bank-terminal transactions.

-- Card kinds. KLLB00 '0' hospital card, '1' insurance card; KHQZBH the prefix
-- an insurance kind's card numbers carry in the card register; SYBZ00 '0' not
-- in use, any other value in use and the order of the kind lists.
create table IC_KLDM00 (
  KLDH00 varchar(20) primary key,
  KLWBMC varchar(40),
  KLLB00 varchar(1) default '0',
  KHQZBH varchar(10) default '',
  SYBZ00 varchar(4) default '1'
);

-- Reader types; SYBZ00 as for the kinds.
create table IC_KJDM00 (
  KJDH00 varchar(20) primary key,
  KJMC00 varchar(40),
  SYBZ00 varchar(4) default '1'
);

-- Other hospitals whose memory cards are accepted at this one.
create table IC_YYID00 (
  YYID00 varchar(20) primary key
);

-- The bank-terminal ledger: one row per transaction the terminal accepted,
-- every field of the terminal record under its own name. ZT0000 '0' done on
-- the terminal and not yet booked, '1' booked into a deposit or refund,
-- '2' voided. Amounts are yuan.
create table ZY_POSLSZ (
  XTGZH0 bigint primary key,
  BRID00 bigint,
  ZYID00 bigint,
  ZYH000 varchar(12),
  BRXM00 varchar(40),
  CZY000 integer,
  CZYXM0 varchar(40),
  CZLX00 varchar(1),
  CZRQ00 varchar(8),
  CZSJ00 varchar(8),
  JYLX00 varchar(2),
  SKJE00 numeric(14, 4) default 0,
  TKJE00 numeric(14, 4) default 0,
  SKLSH0 varchar(6),
  SKZDH0 varchar(6),
  SKRQ00 varchar(4),
  SKCKH0 varchar(12),
  SKQS00 varchar(2),
  KTH000 varchar(15),
  JYJE00 numeric(14, 4) default 0,
  MISLSH varchar(6),
  JYSJ00 varchar(6),
  JYRQ00 varchar(4),
  KLX000 varchar(20),
  FKHMC0 varchar(16),
  JYMC00 varchar(20),
  XTCKH0 varchar(12),
  SQM000 varchar(6),
  ZDH000 varchar(15),
  KHH000 varchar(15),
  ZDLSH0 varchar(6),
  ZDPCH0 varchar(6),
  ICKXLH varchar(3),
  PBHKH0 varchar(20),
  YZDLSH varchar(6),
  YJYRQ0 varchar(4),
  YXTCKH varchar(12),
  LJJG00 varchar(1),
  XFJFJE numeric(14, 4) default 0,
  XJYE00 numeric(14, 4) default 0,
  FQQS00 varchar(2),
  CWSM00 varchar(101),
  CZBZ00 integer default 0,
  DJH000 bigint default 0,
  JFJE00 numeric(14, 4) default 0,
  JFRQ00 varchar(8),
  JFSJ00 varchar(8),
  JZDH00 bigint default 0,
  ZT0000 varchar(1) default '0'
);
create index ZY_POSLSZ_BR on ZY_POSLSZ (BRID00);
create index ZY_POSLSZ_CK on ZY_POSLSZ (XTCKH0);
create index ZY_POSLSZ_RQ on ZY_POSLSZ (CZRQ00);
create sequence SQ_ZY_POSLSZ_XTGZH0;

create view VW_ZY_POSLSZ as
select A.*,
       case A.JYLX00 when '00' then '消费' when '01' then '撤销' when '02' then '退款' when '03' then '查余额'
                     when '04' then '重打印' when '05' then '签到' when '06' then '结算' else A.JYLX00 end as JYLXMC,
       case when A.ZT0000 = '2' then '已撤销'
            when A.JYLX00 = '02' and A.ZT0000 = '1' then '已退款'
            when A.JYLX00 = '02' then '未退款'
            when A.ZT0000 = '1' then '已交款'
            else '未交款' end as ZTMCOO
  from ZY_POSLSZ A;

