-- Master data and logs behind the shared lookup routines: the general
-- dictionary, bed prefixes of wards, insurance reply key names, operators'
-- payment-method restrictions, second-level parameters, the hospital's
-- automatic hand-in time and the service-evaluation events.

-- Bed numbers of a ward start with its prefix.
alter table BM_BMBM00 add column CHQZ00 varchar(10);

-- The hospital's fixed time of the automatic daily hand-in ('HH24:MI:SS').
alter table XT_YYXX00 add column ZDJKSJ varchar(8);

-- The general dictionary: one row per entry of a named list (ZDMC00).
-- YXBZ00 '1' marks a valid entry; XSXH00 orders a list for display.
create table BM_TYZD00 (
  NBBH00 bigint primary key,
  ZDMC00 varchar(60) not null,
  LBBZ00 varchar(10),
  BH0000 varchar(40),
  MC0000 varchar(200),
  PYSM00 varchar(40),
  WBSM00 varchar(40),
  YXBZ00 varchar(1) default '1',
  XTBZ00 varchar(1) default '0',
  WHBZ00 varchar(1) default '1',
  DJ0000 numeric(14,4),
  BZ0000 varchar(200),
  XSXH00 integer,
  BZDYBH varchar(40)
);
create index BM_TYZD00_ZD on BM_TYZD00 (ZDMC00, BH0000);
create sequence SQ_BM_TYZD00_NBBH00 start with 1000;

-- Names of the amounts (YBYL01..YBYL49) and texts (YBSM01..YBSM08) in the
-- insurance client's reply.
create table BM_YBBCLX (
  YBYLZD varchar(10) primary key,
  YBBL00 varchar(60),
  SM0000 varchar(200)
);

-- Payment methods an operator may use, per kind of restriction; an operator
-- without rows of a kind may use every method.
create table BM_YGZFFS (
  YGBH00 integer not null,
  FHLX00 integer not null,
  ZFFSBH varchar(10) not null,
  primary key (YGBH00, FHLX00, ZFFSBH)
);

-- Second-level parameters: the value of a parameter for one value of the
-- first level (a fee category, a ward...).
create table XT_XTCSEJ (
  NAME00 varchar(40) not null,
  YJCSZ0 varchar(100) not null,
  VALUE0 varchar(500),
  SM0000 varchar(200),
  primary key (NAME00, YJCSZ0)
);

-- Service-evaluation events: what the evaluation terminal at a desk asks the
-- patient to rate. CLBZ00 '1' once the terminal has taken the event.
create table SF_PJXTSJ (
  ID0000 bigint primary key,
  IPDZ00 varchar(40) not null,
  BRID00 bigint,
  CZY000 integer not null,
  CZLX00 varchar(60) not null,
  CZDJH0 bigint,
  CZRQ00 varchar(8) not null,
  CZSJ00 varchar(8) not null,
  CLBZ00 varchar(1) default '0'
);
create index SF_PJXTSJ_IP on SF_PJXTSJ (IPDZ00, CLBZ00);
create sequence SQ_SF_PJXTSJ_ID0000;
