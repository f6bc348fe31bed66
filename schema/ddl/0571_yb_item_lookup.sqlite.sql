-- The insurer's requests look each charge line's item up for its code, its
-- national code and its invoice item. On SQLite the unique key finds the row
-- and a second search reads it; this index answers the lookup from itself
-- (the requests name it, as the planner takes the unique key otherwise).
create index BM_YYSFXM_YBXM on BM_YYSFXM (SFXMID, ZYFPID, BH0000, GJBM00);
