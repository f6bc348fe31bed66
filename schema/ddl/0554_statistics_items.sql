-- The accounting items the income statistics give a column each, in their
-- order, for the whole hospital: XLH000 "01" … "09", then "10", "11" … is the
-- number in the name of the report column the item fills. The set-up window
-- rewrites the table whole. A hospital starts with every accounting item in
-- code order.
create table BM_PARAMS (
  ID0000 integer,
  BH0000 varchar(10) not null,
  XMMC00 varchar(60),
  XGBH00 varchar(2),
  XLH000 varchar(4) not null
);
create index BM_PARAMS_XLH on BM_PARAMS (XLH000);
insert into BM_PARAMS (ID0000, BH0000, XMMC00, XGBH00, XLH000)
select HSXMID, BH0000, HSXMMC, substr(BH0000, 1, 2),
       case when N < 10 then '0' || cast(N as varchar(4)) else cast(N as varchar(4)) end
  from (select HSXMID, BH0000, HSXMMC, row_number() over (order by BH0000) N from BM_YYHSXM) A;
