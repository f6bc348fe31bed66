-- The receipt stock as the cashier desk uses it.

-- Receipt kinds: PLBH00 the code (PJLXBM in the stock, PLBH00 of a paper),
-- PLMC00 the name, MZZYBZ the side ('1' outpatient, '2' inpatient, '3' both).
create table BM_PJLXB0 (
  PLBH00 integer primary key,
  PLMC00 varchar(40) not null,
  MZZYBZ varchar(1) default '2'
);
insert into BM_PJLXB0 (PLBH00, PLMC00, MZZYBZ) values (3, '住院发票', '2');
insert into BM_PJLXB0 (PLBH00, PLMC00, MZZYBZ) values (4, '预交金退款收据', '2');
insert into BM_PJLXB0 (PLBH00, PLMC00, MZZYBZ) values (6, '收费员缴款单', '3');
insert into BM_PJLXB0 (PLBH00, PLMC00, MZZYBZ) values (8, '预交金收据', '2');
insert into BM_PJLXB0 (PLBH00, PLMC00, MZZYBZ) values (10, '住院第二联收据', '2');

-- The number the last draw took: the draw moves the range on and learns the
-- number it took in one statement, so the range stays locked only from that
-- statement to the end of the drawing transaction.
alter table BM_PJLYQK add column PJSCH0 varchar(30);

-- A holder has at most one range in use per kind: every reader of "the
-- operator's range" takes the one row it finds, and the draw locks that row.
create unique index UX_BM_PJLYQK_SYBZ00 on BM_PJLYQK (PJLXBM, PJSYR0) where SYBZ00 = 'Y';

-- The receipt kinds as the screens list them.
create view VW_BM_PJLXB0 as
select PLBH00, PLMC00, MZZYBZ from BM_PJLXB0;

-- The stock with its names: the kind, the holder, the keeper who issued the
-- range, and whether the range was sent to the electronic-bill service.
create view VW_BM_PJLYQK as
select A.*, B.PLMC00 as PJLXMC, C.XM0000 as SYRXM0, D.XM0000 as CZYXM0,
       case when A.FSJKBZ = '1' then '已发送' else '未发送' end as FSJKMC
  from BM_PJLYQK A
  left join BM_PJLXB0 B on B.PLBH00 = A.PJLXBM
  left join BM_YGBM00 C on C.YGBH00 = A.PJSYR0
  left join BM_YGBM00 D on D.YGBH00 = A.CZY000;
