-- What the charge statistics of stays read: a charge line's ordering ward
-- (KDBQ00), by which a ward's lines are picked out, and the operating
-- theatre's operations as the statistics of operated patients join them.
drop view VW_ZY_ZYCFMX;
drop view VW_ZY_BRFYMX;
create view VW_ZY_BRFYMX as
  select m.MXID00, m.DJH000, m.ZYID00, m.BRID00, m.ZYH000, m.XMBH00 as SFXMID, m.XMMC00, m.XMGG00, m.XMDW00,
         m.XMDJ00, m.XMSL00, m.HJJE00, m.ZFJE00, m.JZJE00, m.GFJE00, m.JZDH00, m.YEXM00, m.KDKS00, m.ZXKS00,
         m.CZRQ00, m.CZSJ00, m.CZYXM0, m.KDBQ00
    from ZY_FYMX00 m;
create view VW_ZY_ZYCFMX as
  select MXID00, DJH000, ZYID00, BRID00, ZYH000, SFXMID, XMMC00, XMGG00, XMDW00, XMDJ00, XMSL00, HJJE00, ZFJE00,
         JZJE00, GFJE00, JZDH00, YEXM00, KDKS00, ZXKS00, CZRQ00, CZSJ00, CZYXM0, KDBQ00
    from VW_ZY_BRFYMX;

-- A stay's operations (ZYGHID) with their name, grade, surgeon, start day
-- and times, and whether their operation or anaesthesia fees are charged.
create view VW_SS_YW0000 as
  select SSDH00, BRID00, ZYGHID, MZZYBZ, SSZT00, SSMC00, SSDJMC, SSYSXM, SSQSRQ, SSQSSJ, SSJSRQ, SSJSSJ, SSFYBZ, MZFYBZ
    from SS_YW0000;
