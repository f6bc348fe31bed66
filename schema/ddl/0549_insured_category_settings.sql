-- An insured-person category's payment ratio (YBZFBL) and inpatient ceiling
-- (ZYZFSX); YBQFBZ, a one-character flag until now, becomes the threshold
-- amount from which the category's allowed arrears is reckoned.
alter table BM_YBBRLB drop column YBQFBZ;
alter table BM_YBBRLB add column YBQFBZ numeric(14, 2) default 0;
alter table BM_YBBRLB add column YBZFBL numeric(8, 4) default 0;
alter table BM_YBBRLB add column ZYZFSX numeric(14, 2) default 0;
