-- The field map of insurance upload lines: which columns of a prepared line
-- (BM_ZYCFMX_TEMP00) are sent, in which order (PXXH00) and with which value
-- when the column is empty (KZMRZ0), per send type of the scheme: YBFS00
-- provincial, SYBFS0 city, XNHFS0 rural cooperative, TLYB00 railway, MRFS00
-- every other ('1' sent). ZDBH00 names the column and is the row's key.
create table ZY_XMFSDY (
  ZDBH00 varchar(20) primary key,
  ZDMC00 varchar(60),
  PXXH00 integer default 0,
  MRFS00 varchar(1) default '0',
  YBFS00 varchar(1) default '0',
  SYBFS0 varchar(1) default '0',
  XNHFS0 varchar(1) default '0',
  TLYB00 varchar(1) default '0',
  KZMRZ0 varchar(60),
  ZDLY00 varchar(100)
);
insert into ZY_XMFSDY (ZDBH00, ZDMC00, PXXH00, MRFS00, YBFS00, SYBFS0, XNHFS0, TLYB00, KZMRZ0, ZDLY00)
  values ('XMBH00', '项目编码', 1, '1', '0', '1', '1', '1', '', '收费项目');
insert into ZY_XMFSDY (ZDBH00, ZDMC00, PXXH00, MRFS00, YBFS00, SYBFS0, XNHFS0, TLYB00, KZMRZ0, ZDLY00)
  values ('YBBM00', '医保编码', 2, '0', '1', '1', '0', '1', '0', '收费项目的医保编码');
insert into ZY_XMFSDY (ZDBH00, ZDMC00, PXXH00, MRFS00, YBFS00, SYBFS0, XNHFS0, TLYB00, KZMRZ0, ZDLY00)
  values ('XMMC00', '项目名称', 3, '1', '1', '1', '1', '1', '', '费用明细');
insert into ZY_XMFSDY (ZDBH00, ZDMC00, PXXH00, MRFS00, YBFS00, SYBFS0, XNHFS0, TLYB00, KZMRZ0, ZDLY00)
  values ('XMGG00', '规格', 4, '1', '1', '1', '1', '0', '无', '费用明细');
insert into ZY_XMFSDY (ZDBH00, ZDMC00, PXXH00, MRFS00, YBFS00, SYBFS0, XNHFS0, TLYB00, KZMRZ0, ZDLY00)
  values ('XMDW00', '单位', 5, '1', '1', '1', '1', '1', '次', '费用明细');
insert into ZY_XMFSDY (ZDBH00, ZDMC00, PXXH00, MRFS00, YBFS00, SYBFS0, XNHFS0, TLYB00, KZMRZ0, ZDLY00)
  values ('XMDJ00', '单价', 6, '1', '1', '1', '1', '1', '0', '费用明细');
insert into ZY_XMFSDY (ZDBH00, ZDMC00, PXXH00, MRFS00, YBFS00, SYBFS0, XNHFS0, TLYB00, KZMRZ0, ZDLY00)
  values ('XMSL00', '数量', 7, '1', '1', '1', '1', '1', '0', '费用明细');
insert into ZY_XMFSDY (ZDBH00, ZDMC00, PXXH00, MRFS00, YBFS00, SYBFS0, XNHFS0, TLYB00, KZMRZ0, ZDLY00)
  values ('XMJE00', '金额', 8, '1', '1', '1', '1', '1', '0', '费用明细');
insert into ZY_XMFSDY (ZDBH00, ZDMC00, PXXH00, MRFS00, YBFS00, SYBFS0, XNHFS0, TLYB00, KZMRZ0, ZDLY00)
  values ('FPXMMC', '发票项目', 9, '0', '1', '0', '1', '0', '其他费', '发票项目');
insert into ZY_XMFSDY (ZDBH00, ZDMC00, PXXH00, MRFS00, YBFS00, SYBFS0, XNHFS0, TLYB00, KZMRZ0, ZDLY00)
  values ('YSXM00', '医生', 10, '0', '1', '1', '0', '0', '无', '开单医生');
insert into ZY_XMFSDY (ZDBH00, ZDMC00, PXXH00, MRFS00, YBFS00, SYBFS0, XNHFS0, TLYB00, KZMRZ0, ZDLY00)
  values ('KSMC00', '科室', 11, '0', '0', '1', '0', '0', '无', '开单科室');
insert into ZY_XMFSDY (ZDBH00, ZDMC00, PXXH00, MRFS00, YBFS00, SYBFS0, XNHFS0, TLYB00, KZMRZ0, ZDLY00)
  values ('CZRQ00', '费用日期', 12, '1', '1', '1', '0', '1', '', '费用单据');

-- The pre-settlements of insured stays: the open deposits (YJJ000), the
-- insurer's total (HJJE00), the personal and serious-illness cash payments
-- and what the deposits leave (YE0000); BZ0000 the run-log line of the stay.
create table ZY_YBYJS0 (
  ID0000 bigint primary key,
  ZYID00 bigint not null,
  YJJ000 numeric(14, 4) default 0,
  HJJE00 numeric(14, 4) default 0,
  GRZFJE numeric(14, 4) default 0,
  DBXJZF numeric(14, 4) default 0,
  YE0000 numeric(14, 4) default 0,
  BZ0000 varchar(500)
);
create index ZY_YBYJS0_ZY on ZY_YBYJS0 (ZYID00);

-- The charge lines with what their document says about settlement and
-- upload: YBFSDH the valid upload that carried the document, '0' when none
-- did or the upload was reversed since (its charges are to be sent again).
create view VW_ZY_ZYFYMX as
select b.ZYID00, b.BRID00, b.DJH000, b.JZDH00, b.YEXM00, b.CZRQ00,
       case when b.YBFSDH <> '0' and exists (select 1 from ZY_YBFS00 f
                                              where f.ZYID00 = b.ZYID00 and f.YBFSDH = b.YBFSDH
                                                and f.CXBZ00 = '0')
            then b.YBFSDH else '0' end as YBFSDH,
       a.MXID00, a.XMBH00, a.XMMC00, a.XMDJ00, a.XMSL00, a.HJJE00
  from ZY_FYMX00 a
  join ZY_BRFY00 b on b.DJH000 = a.DJH000;

create index ZY_YBFS00_DH on ZY_YBFS00 (ZYID00, YBFSDH);
alter table BM_ZYCFMX_TEMP00 add column MXID00 bigint;
