-- The other attributes (special categories) a patient may carry, kept in
-- the general dictionary as the list "病人其他类别": the admission desks
-- offer them in code order and store the chosen name with the patient.
create view VW_BM_BRQTLB as
  select BH0000 as QTLBBH, MC0000 as QTLBMC
    from BM_TYZD00
   where ZDMC00 = '病人其他类别' and YXBZ00 = '1';
