-- The lines of an insurance request are read in document and line order:
-- the batch's index gives them in that order without a sort.
drop index BM_ZYCFMX_TEMP00_ID;
create index BM_ZYCFMX_TEMP00_ID on BM_ZYCFMX_TEMP00 (ID0000, DJH000, MXID00);
