-- Links of a patient's record (BRID00) to his own self-pay record (ZFBRID),
-- each in force from the day and time it is made (QYRQ00, QYSJ00) to the
-- end of its window (TZRQ00, TZSJ00; 20991231 unless another end is set).
create table BM_BRXTB0 (
  BRID00 bigint not null,
  ZFBRID bigint not null,
  QYRQ00 varchar(8) default to_char(localtimestamp, 'YYYYMMDD'),
  QYSJ00 varchar(8) default to_char(localtimestamp, 'HH24:MI:SS'),
  TZRQ00 varchar(8) default '20991231',
  TZSJ00 varchar(8) default '23:59:59'
);
create index BM_BRXTB0_BR on BM_BRXTB0 (BRID00);
create index BM_BRXTB0_ZF on BM_BRXTB0 (ZFBRID);
