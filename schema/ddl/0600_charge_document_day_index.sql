-- The charge audits and the other reports of a period find a period's charge
-- documents by the day and time they were entered. Without an index SQLite
-- walked every charge line of the year to the document behind it (the
-- audit of a month took minutes on a year of lines) and sorted a month's
-- lines in a temporary file; with it the month's documents are read in
-- their order and only their lines are touched.
create index ZY_BRFY00_RQ on ZY_BRFY00 (CZRQ00, CZSJ00);
