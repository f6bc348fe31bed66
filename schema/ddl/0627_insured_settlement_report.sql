-- The statistics class of an insurance category, which the insured
-- settlement reports group by: '1' employees, '2' residents, '3' the rural
-- cooperative scheme, '7' out of area; empty any other.
alter table IC_YBBRLB add column TJFL00 varchar(2);
