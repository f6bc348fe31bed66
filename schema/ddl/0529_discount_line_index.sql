-- The discount lines of a settlement's charge documents (JMBZ00 '2'), which a
-- listed site's invoice totals: found by document without reading every line
-- of a long stay.
create index ZY_FYMX00_JM on ZY_FYMX00 (DJH000, JMBZ00);
