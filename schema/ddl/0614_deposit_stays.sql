-- One stay a patient for the deposit reports: his latest. The deposit
-- account is the patient's, not the stay's, so a report that listed two of
-- his stays would show the account, and count it in the totals, twice.
create view VW_ZY_ZYID00 as
  select S.ZYID00, S.BRID00 from ZY_BRXXB0 S
   where S.ZYID00 = (select max(T.ZYID00) from ZY_BRXXB0 T where T.BRID00 = S.BRID00);
