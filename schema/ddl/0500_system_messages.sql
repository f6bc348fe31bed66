-- System messages: the notices and messages the hospital's other modules
-- publish for the users of every system, the two views the clients read them
-- through, and the read log of who has seen which message.
create table XT_XTTSXX (
  XH0000 integer primary key,
  XTDM00 varchar(10) not null,
  XXXZ00 varchar(1) not null,
  JSKSBH varchar(1000),
  YXQ000 varchar(8) not null,
  CZRQ00 varchar(8) not null,
  CZYKS0 integer,
  CZYBM0 varchar(100),
  CZYKSM varchar(100),
  TITLE0 varchar(200),
  XXNR00 varchar(4000),
  XXNR01 text,
  FOOTER varchar(200)
);
create sequence SQ_XT_XTTSXX_XH0000;

-- The inbox's view.
create view vw_bm_SystemMessage as
  select XH0000, XTDM00, XXXZ00, JSKSBH, YXQ000, CZRQ00, CZYKS0, CZYBM0, CZYKSM, TITLE0, XXNR00, XXNR01, FOOTER
    from XT_XTTSXX;

-- The view of the login count and the pop-up.
create view vw_ht_xttsxx as
  select XH0000, XTDM00, XXXZ00, JSKSBH, YXQ000, CZRQ00, CZYKS0, CZYBM0, CZYKSM, TITLE0, XXNR00, XXNR01, FOOTER
    from XT_XTTSXX;

-- One row per message an operator has read in a department.
create table XT_YHXXRZ (
  ID0000 bigint primary key,
  XH0000 integer not null,
  XTDM00 varchar(10),
  JSKSBH varchar(20) not null,
  JSYGBH integer not null,
  JSRQ00 varchar(8),
  JSSJ00 varchar(8)
);
create index XT_YHXXRZ_XH on XT_YHXXRZ (XH0000, JSYGBH);
create sequence SQ_XT_YHXXRZ_ID0000;

-- The operator settings carry a note of what they are (the skin row says "系统皮肤").
alter table XT_YHCS00 add column BZ0000 varchar(100);
