-- How far a health-care settlement's reply kept pending got: '0' while it
-- holds the ordinary insurer's settlement alone (the scheme's is still to
-- come), the scheme's document once it holds both insurers' sum. Empty for
-- every other kept reply.
alter table BM_YBJS00 add column BJDJH0 varchar(40);
