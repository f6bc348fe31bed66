-- A settlement cancelled at the cashier's desk keeps its row: QXBZ00 '1'
-- once cancelled ('0' while it stands), QXRQ00/QXSJ00 when and
-- QXCZY0/QXCZXM by whom. Its charges go back to open, the deposits it took
-- back to the account, its invoice paper is voided (PJZT00 '1', OLDPJH the
-- settlement). The money documents it wrote itself go too, unless a hand-in
-- took them already: those stay and get a counter-row of the cancel's day
-- (JFJE00 the negative amount, CZLX00 'Q', JZDH00 the settlement).
--
-- A split part reversed without a request to the insurer (the cashier kept
-- the insurer's settlement) is marked YBDHCX 'BDCX', so that no later run
-- sends its reversal; '0' or empty still means not reversed.
alter table ZY_JZB000 add column QXBZ00 varchar(1) default '0';
alter table ZY_JZB000 add column QXRQ00 varchar(8);
alter table ZY_JZB000 add column QXSJ00 varchar(8);
alter table ZY_JZB000 add column QXCZY0 integer;
alter table ZY_JZB000 add column QXCZXM varchar(40);
