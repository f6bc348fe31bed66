-- A range's usage list finds the holder's papers of one kind by serial as a
-- number (a text compare puts "100" before "99"). PostgreSQL worked that
-- number out for every paper the holder drew of the kind, then sorted them by
-- it; indexed with holder and kind, the range's papers are read in the list's
-- order. The expression is the list's own, word for word.
create index ZY_PJSYQK_CZXH on ZY_PJSYQK (CZY000, PLBH00, (case when length(trim(PJXH00)) between 1 and 18 and ltrim(trim(PJXH00), '0123456789') = '' then cast(trim(PJXH00) as bigint) end));
