-- Print templates kept in the database: the header gains the page, data
-- and model columns, and the element tables hold the labels, edits, dates,
-- lines, the grid with its columns, the SQL parameters and the grid's
-- alternative SQL texts. Positions and sizes are tenths of a millimetre,
-- yes/no columns the text "1", font styles two flag characters (bold,
-- italic). Templates are keyed by system code and template id (text, as the
-- template menu compares it).
alter table T_CTLTEMP add column F_NameCn varchar(100);
alter table T_CTLTEMP add column F_Sql text;
alter table T_CTLTEMP add column F_Width integer default 2100;
alter table T_CTLTEMP add column F_Height integer default 2970;
alter table T_CTLTEMP add column F_Orientation integer default 0;
alter table T_CTLTEMP add column F_DataSrc integer default 0;
alter table T_CTLTEMP add column F_Model integer default 0;
alter table T_CTLTEMP add column F_ModelColCount integer default 0;
alter table T_CTLTEMP add column F_ModelRowCount integer default 0;
alter table T_CTLTEMP add column F_MENUSHOW integer default 0;
alter table T_CTLTEMP add column F_Pack varchar(1);
alter table T_CTLTEMP add column F_Zoom numeric(10, 2);
alter table T_CTLTEMP add column F_Color integer;
alter table T_CTLTEMP add column F_BorderColor integer;
alter table T_CTLTEMP add column F_ModelDirect integer;
create index T_CTLTEMP_ID on T_CTLTEMP (F_SYSID, F_TEMPID);

create table t_CtlTemp1 (
  F_SYSID varchar(10) not null,
  F_TEMPID varchar(20) not null,
  F_Sequence integer,
  F_NameEG varchar(60)
);
create table t_CtlLabel (
  F_SYSID varchar(10) not null,
  F_TEMPID varchar(20) not null,
  F_Sequence integer,
  F_NameEG varchar(60),
  F_Caption varchar(400),
  F_Field varchar(400),
  F_Print varchar(1) default '1',
  F_Visual varchar(1) default '1',
  F_FontName varchar(60),
  F_FontSize integer default 9,
  F_FontStyle varchar(2),
  F_FontColor integer default 0,
  F_HAlign varchar(2) default '0',
  F_VAlign varchar(2) default '2',
  F_Disperse varchar(1) default '0',
  F_MulLine varchar(1) default '0',
  F_Left integer,
  F_Top integer,
  F_Width integer,
  F_Height integer
);
create index t_CtlLabel_ID on t_CtlLabel (F_SYSID, F_TEMPID);
create table t_CtlEdit (
  F_SYSID varchar(10) not null,
  F_TEMPID varchar(20) not null,
  F_Sequence integer,
  F_NameEG varchar(60),
  F_Field varchar(400),
  F_HAlign varchar(2) default '0',
  F_VAlign varchar(2) default '2',
  F_Disperse varchar(1) default '0',
  F_Print varchar(1) default '1',
  F_Visual varchar(1) default '1',
  F_Left integer,
  F_Top integer,
  F_Width integer,
  F_Height integer,
  F_FontName varchar(60),
  F_FontSize integer default 9,
  F_FontStyle varchar(2),
  F_FontColor integer default 0
);
create index t_CtlEdit_ID on t_CtlEdit (F_SYSID, F_TEMPID);
create table t_CtlDate (
  F_SYSID varchar(10) not null,
  F_TEMPID varchar(20) not null,
  F_Sequence integer,
  F_NameEG varchar(60),
  F_Field varchar(400),
  F_Print varchar(1) default '1',
  F_Visual varchar(1) default '1',
  F_Left integer,
  F_Top integer,
  F_Width integer,
  F_Height integer,
  F_FontName varchar(60),
  F_FontSize integer default 9,
  F_FontStyle varchar(2),
  F_FontColor integer default 0
);
create table t_CtlLine (
  F_SYSID varchar(10) not null,
  F_TEMPID varchar(20) not null,
  F_Sequence integer,
  F_NameEG varchar(60),
  F_Color integer default 0,
  F_Print varchar(1) default '1',
  F_Visual varchar(1) default '1',
  F_Left integer,
  F_Top integer,
  F_Length integer,
  F_Direction integer default 1,
  F_ThickNess integer default 1
);
create index t_CtlLine_ID on t_CtlLine (F_SYSID, F_TEMPID);
create table t_CtlGrid (
  F_SYSID varchar(10) not null,
  F_TEMPID varchar(20) not null,
  F_Sequence integer,
  F_NameEG varchar(60),
  F_Sql text,
  F_MasterField varchar(60),
  F_Visual varchar(1) default '1',
  F_Left integer,
  F_Top integer,
  F_Width integer,
  F_Height integer,
  F_FixHeight integer,
  F_DetailHeight integer,
  F_FontName1 varchar(60),
  F_FontSize1 integer default 9,
  F_FontColor1 integer default 0,
  F_FontStyle1 varchar(2),
  F_FontName2 varchar(60),
  F_FontSize2 integer default 9,
  F_FontColor2 integer default 0,
  F_FontStyle2 varchar(2),
  F_FixColor integer default 16777215,
  F_LineColor integer default 0,
  F_BorderStyle integer default 0,
  F_BorderColor integer default 0,
  F_PrintHeader varchar(1) default '1',
  F_PrintDetail varchar(1) default '1',
  F_PrintVLine varchar(1) default '1',
  F_PrintHLine varchar(1) default '1',
  F_Interval integer default 0,
  F_FillAll varchar(1) default '0',
  F_FixRows integer default 1,
  F_Pack varchar(1),
  F_Rows integer,
  F_DetailColor integer,
  F_PrintColor integer
);
create index t_CtlGrid_ID on t_CtlGrid (F_SYSID, F_TEMPID);
create table t_CtlGridCol (
  F_SYSID varchar(10) not null,
  F_TEMPID varchar(20) not null,
  F_Sequence integer,
  F_ColID integer,
  F_ColCaption varchar(400),
  F_ColField varchar(400),
  F_ColAlign integer default 0,
  F_ColWidth integer,
  F_ColVisual varchar(1) default '1',
  F_ColPrint varchar(1) default '1',
  F_ColFixed varchar(1) default '0',
  F_ColPageType integer default 0,
  F_ColDataType integer default 0,
  F_ColDataName varchar(400)
);
create index t_CtlGridCol_ID on t_CtlGridCol (F_SYSID, F_TEMPID);
create table t_sqlparams (
  F_SYSID varchar(10) not null,
  F_TEMPID varchar(20) not null,
  F_Sequence integer,
  F_ParamID integer,
  F_ParamName varchar(60),
  F_EditType integer default 0,
  F_ValueType integer default 0,
  F_ComboStr text
);
create index t_sqlparams_ID on t_sqlparams (F_SYSID, F_TEMPID);
create table t_SQLlist (
  F_SYSID varchar(10) not null,
  F_TEMPID varchar(20) not null,
  F_Sequence integer,
  F_NAMECN varchar(100),
  F_SQL text
);

-- The department income of the charge lines by day, ordering department and
-- doctor, which the dynamic analysis pivots.
create view VW_ZY_KSSRFX as
select A.CZRQ00, B.BMMC00, C.ZWXM00, A.HJJE00
  from ZY_FYMX00 A
  left join BM_BMBM00 B on B.BMBH00 = A.KDKS00
  left join BM_YGBM00 C on C.YGBH00 = A.KDYS00;
