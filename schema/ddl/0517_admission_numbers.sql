-- Inpatient numbers taken by letter: an admission that takes the next number
-- of a letter locks the letter's row until it commits, so that two desks
-- admitting at once never take the same number.
create table XT_ZYHZM0 (
  ZM0000 varchar(4) primary key
);
