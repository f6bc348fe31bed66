-- Inpatient numbers taken by letter: an admission that takes the next number
-- of a letter locks the letter's row until it commits, so that two desks
-- admitting at once never take the same number.
create table XT_ZYHZM0 (
  ZM0000 varchar(4) primary key
);

-- Numbers a counter handed out again after they had been given back. A later
-- give-back of such a number is ignored: it could come from the desk that gave
-- it back before, while another desk holds it now.
create table XT_SEQCF0 (
  NAME00 varchar(30) not null,
  VALUE0 varchar(40) not null,
  primary key (NAME00, VALUE0)
);
