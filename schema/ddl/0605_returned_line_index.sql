-- An insured stay's upload first asks whether a line of its unsettled
-- documents is a return (a negative quantity): only then are its items
-- summed to see whether one falls below zero. A long stay has tens of
-- thousands of lines and few returns or none; the returned lines indexed by
-- their document on their own, the question reads the returns alone instead
-- of every line of the stay.
create index ZY_FYMX00_TH on ZY_FYMX00 (DJH000) where XMSL00 < 0;
