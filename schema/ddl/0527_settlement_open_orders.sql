-- What the check before a settlement asks of the pharmacy's and the medical
-- technicians' documents: who wrote a prescription or drug request
-- (CZY000), the charge document it was charged by (DJH000), when it was
-- dispensed (FYRQ00, '20991231' or empty while not), a drug request's
-- drawing batch (YPQLPC) and the batch it belongs to (CXPCID), and the stay a
-- medical-tech document was ordered for (ZYGHID).
alter table YF_ZYCF00 add column CZY000 integer;
alter table YF_ZYCF00 add column FYRQ00 varchar(8);
alter table YF_YZYPSQ add column CZY000 integer;
alter table YF_YZYPSQ add column DJH000 bigint;
alter table YF_YZYPSQ add column FYRQ00 varchar(8);
alter table YF_YZYPSQ add column YPQLPC bigint;
alter table YF_YZYPSQ add column CXPCID bigint;
alter table YJ_YW0000 add column ZYGHID bigint;
