-- The self-paid amount the cashier approves for each line of a prescription
-- or a medical-tech document charged through approved-charge entry; null
-- while none was approved (the line is then wholly self-paid).
alter table YF_ZYCFMX add column QZFJE0 numeric(14, 4);
alter table YJ_YWMX00 add column QZFJE0 numeric(14, 4);
