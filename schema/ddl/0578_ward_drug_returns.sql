-- The pharmacy (YFBMBH), ward (BQBMBH) and bed (CH0000) of a ward's drug
-- request, by which the pharmacy confirms a ward's drug-return requests
-- together (SP_YF_BQTYSQQR). What the pharmacy's two return procedures mark:
--   SP_YF_ZYCFTY   a reversing prescription never drawn (CFZT00 '0') is
--                  returned at the pharmacy: CFZT00 '5', FYR000 the operator,
--                  FYRQ00 the day;
--   SP_YF_BQTYSQQR the ward's return requests (CXBZ00 '-', QLZT00 '0') of one
--                  stay, pharmacy and ward are confirmed: QLZT00 '5'.
-- Both leave the items awaiting the refund approval of a re-settlement.
alter table YF_YZYPSQ add column YFBMBH integer;
alter table YF_YZYPSQ add column BQBMBH integer;
alter table YF_YZYPSQ add column CH0000 varchar(12);
