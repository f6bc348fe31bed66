-- The deposit desk: account categories, payment methods and banks as the
-- deposit forms list them.

-- Account categories: one account per patient and category (ZY_BRZHXX.JFLBID).
-- 2 is the inpatient deposit account; 0 stands for "no account" on a stay and
-- is never offered.
create table BM_BRJFLB (
  JFLBID integer primary key,
  JFLBMC varchar(40) not null,
  YXBZ00 varchar(1) default '1'
);
insert into BM_BRJFLB (JFLBID, JFLBMC) values (0, '无账户');
insert into BM_BRJFLB (JFLBID, JFLBMC) values (1, '住院代办费');
insert into BM_BRJFLB (JFLBID, JFLBMC) values (2, '住院预交金');

create view vw_zy_brjflb as
select JFLBID, JFLBMC from BM_BRJFLB where YXBZ00 = '1';

-- Payment methods by code. Only "现金" moves an account's cash balance;
-- every other method moves the transfer balance. The insurers' and the
-- settlement's own ways of paying (18, 20, 26) are never taken at the desk.
create table BM_BRZFFS (
  ZFFSBH integer primary key,
  ZFFSMC varchar(40) not null,
  YXBZ00 varchar(1) default '1'
);
insert into BM_BRZFFS (ZFFSBH, ZFFSMC) values (1, '现金');
insert into BM_BRZFFS (ZFFSBH, ZFFSMC) values (2, '转账');
insert into BM_BRZFFS (ZFFSBH, ZFFSMC) values (3, '支票');
insert into BM_BRZFFS (ZFFSBH, ZFFSMC) values (8, '银行卡');
insert into BM_BRZFFS (ZFFSBH, ZFFSMC) values (18, '医保统筹');
insert into BM_BRZFFS (ZFFSBH, ZFFSMC) values (20, '单位记账');
insert into BM_BRZFFS (ZFFSBH, ZFFSMC) values (26, '预交金冲抵');
insert into BM_BRZFFS (ZFFSBH, ZFFSMC) values (30, '微信支付');
insert into BM_BRZFFS (ZFFSBH, ZFFSMC) values (31, '支付宝支付');

create view vw_bm_brzffs as
select ZFFSBH, ZFFSMC from BM_BRZFFS where YXBZ00 = '1';

-- Banks the cheque and card fields offer.
create table BM_YHKDM0 (
  YHKDM0 varchar(10) primary key,
  YHKMC0 varchar(60) not null
);
insert into BM_YHKDM0 (YHKDM0, YHKMC0) values ('01', '工商银行');
insert into BM_YHKDM0 (YHKDM0, YHKMC0) values ('02', '农业银行');
insert into BM_YHKDM0 (YHKDM0, YHKMC0) values ('03', '建设银行');

-- A contracted unit whose patients are group admissions: the unit pays, the
-- patient pays no personal deposit ('1').
alter table BM_TYDWB0 add column TTZYBZ varchar(1) default '0';

-- The ledger rows a deposit document booked.
create index ZY_POSLSZ_DJ on ZY_POSLSZ (DJH000);
