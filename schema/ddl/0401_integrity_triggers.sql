-- The stay, charge, deposit, guarantee and receipt-usage tables as far as the
-- main window relies on them (the working forms add their own columns), and
-- the integrity triggers whose presence the main window checks at start.
create table if not exists ZY_BRXXB0 (
  ZYID00 bigint primary key,
  BRID00 bigint,
  ZYH000 varchar(12),
  ZYZT00 varchar(1)
);
create table if not exists ZY_BRFY00 (
  DJH000 bigint not null,
  ZYID00 bigint,
  CZRQ00 varchar(8),
  CZSJ00 varchar(8)
);
create table if not exists ZY_BRJFB0 (
  JFID00 bigint not null,
  ZYID00 bigint,
  JE0000 numeric(14, 4),
  CZRQ00 varchar(8),
  CZSJ00 varchar(8)
);
-- Guarantees: SFYX00 'Y' valid, 'N' expired or withdrawn; DBJSRQ and DBJSSJ
-- ('YYYYMMDD', 'HH24:MI:SS') the end of the guarantee.
create table if not exists ZY_BRDB00 (
  DBID00 bigint not null,
  ZYID00 bigint,
  BRID00 bigint,
  DBJE00 numeric(14, 4),
  SFYX00 varchar(1) default 'Y',
  DBJSRQ varchar(8),
  DBJSSJ varchar(8)
);
create table if not exists ZY_PJSYQK (
  PJH000 varchar(30) not null,
  YGBH00 integer,
  SYRQ00 varchar(8),
  SYSJ00 varchar(8)
);
