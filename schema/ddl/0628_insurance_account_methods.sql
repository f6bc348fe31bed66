-- The insurers' ways of paying from a patient's insurance account, which the
-- insurance account payment query reads with the cheque (3): never taken at
-- a desk, so out of the desks' lists.
insert into BM_BRZFFS (ZFFSBH, ZFFSMC, YXBZ00) values (4, '医保个人账户', '0');
insert into BM_BRZFFS (ZFFSBH, ZFFSMC, YXBZ00) values (5, '医保卡', '0');
insert into BM_BRZFFS (ZFFSBH, ZFFSMC, YXBZ00) values (6, '异地医保账户', '0');
