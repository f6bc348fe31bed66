-- What a scheduled admission (择日住院) brings over from the outpatient side:
-- the outpatient medical-tech documents of its registrations, the outpatient
-- charges and deposits paid for them, and the records of each move onto the
-- stay. ZRZYLS is the serial of the move that took a row over (0 while not
-- moved); a move stamps every row it touches with it.

-- Medical-tech documents are outpatient ones too (MZZYBZ '0', of a patient
-- BRID00 and a registration ZYGHID, without a stay) besides the inpatient
-- ones ('1'); CXSL00 the quantity reversed of a document; FJDJBZ the
-- document's kind ('3' and '4' never move).
alter table YJ_YW0000 add column BRID00 bigint;
alter table YJ_YW0000 add column MZZYBZ varchar(1) default '1';
alter table YJ_YW0000 add column ZRZYLS bigint default 0;
alter table YJ_YW0000 add column FJDJBZ varchar(1);
alter table YJ_YW0000 add column CXSL00 numeric(14, 4) default 0;
create index YJ_YW0000_BR on YJ_YW0000 (BRID00, KDRQ00);
create sequence SQ_YJ_YW0000_YJDJH0 start with 9000000;

alter table ZY_FYMX00 add column ZRZYLS bigint default 0;

-- Outpatient deposits (门诊预交金) paid under a registration (GHID00), by way
-- of payment ZFFS00/ZFFSMC, taken by CZY000/CZYXM0 on JFRQ00 JFSJ00.
create table SF_BRJFB0 (
  DJH000 bigint primary key,
  BRID00 bigint not null,
  GHID00 bigint,
  JFRQ00 varchar(8),
  JFSJ00 varchar(8),
  ZFFS00 integer,
  ZFFSMC varchar(40),
  JFJE00 numeric(14, 4) default 0,
  CZY000 integer,
  CZYXM0 varchar(40),
  ZRZYLS bigint default 0
);
create index SF_BRJFB0_BR on SF_BRJFB0 (BRID00, GHID00);

create sequence SQ_SF_BRFY00_DJH000 start with 9000000;
create sequence SQ_SF_FYMX00_MXID00 start with 9000000;
create index SF_FYMX00_ZR on SF_FYMX00 (ZRZYLS);

-- One row per outpatient medical-tech document a move took over: the
-- registration (GHID00, GHH000), the outpatient document and its reversal
-- (MZYJDH, MZYJCX), the stay's document (ZYYJDH), the outpatient charge
-- document and its reversal (MZSFDH, MZSFCX) and the stay's charge document
-- (ZYSFDH; ZYSFCX its reversal, should a move be taken back). HJJE00 the
-- lines the move took of the outpatient charge document, on the first row of
-- that document (0 on the others), so that a move's rows add up to it.
create table SF_ZRZYMX (
  BRID00 bigint not null,
  ZYID00 bigint,
  GHID00 bigint,
  GHH000 varchar(20),
  CZRQ00 varchar(8),
  CZSJ00 varchar(8),
  CZY000 integer,
  ZRZYLS bigint not null,
  HJJE00 numeric(14, 4) default 0,
  MZYJDH bigint,
  MZYJCX bigint,
  ZYYJDH bigint,
  MZSFDH bigint,
  MZSFCX bigint,
  ZYSFDH bigint,
  ZYSFCX bigint
);
create index SF_ZRZYMX_BR on SF_ZRZYMX (BRID00, ZRZYLS);

-- One row per outpatient deposit a move took into the stay's account: the
-- outpatient deposit (MZYJJH) and the stay's payment it became (ZYYJJH), the
-- amount; ZT0000 '1' in force, '3' taken back.
create table SF_ZRZYXX (
  BRID00 bigint not null,
  ZYID00 bigint,
  CZRQ00 varchar(8),
  CZSJ00 varchar(8),
  CZY000 integer,
  ZRZYLS bigint not null,
  ZT0000 varchar(1) default '1',
  MZYJJH bigint,
  ZYYJJH bigint,
  JFJE00 numeric(14, 4) default 0
);
create index SF_ZRZYXX_BR on SF_ZRZYXX (BRID00, ZRZYLS);
create sequence SQ_SF_ZRZYMX_ZRZYLS start with 1;

-- The stay's payment a moved deposit becomes is an open payment of its
-- deposit account (CZLX00 '2' moved in, ZRZYLS the move) without a receipt
-- paper of this desk; the outpatient desk that took the money handed it in
-- already, so its JKBID0 is -1 and no hand-in here takes it again.
