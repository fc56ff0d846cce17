-- Attendance database, SQLite form.
-- Every table that the programs open but do not create themselves. Columns keep the
-- order the programs rely on. Texts are compared byte for byte (SQLite's own BINARY
-- collation), so codes such as HumanID match only by their exact text.
-- The script may run on a database that already has the tables: nothing is replaced.
-- A database made before the later columns, tables and index (shared/db/SchemaUpdate.cpp)
-- gets them from `attdb init` or a program's start-up, each as it is declared here.

-- Users of the back office and the enrolment program; several rows per user are allowed.
-- DepartmentName and PositionName: the user's scope (empty: everything).
CREATE TABLE IF NOT EXISTS Admin (
    userid      TEXT,
    pwd         TEXT,
    privilege   INTEGER,
    data_status TEXT,
    DepartmentName TEXT,
    PositionName TEXT
);

-- Employees; HumanID is the employee code.
-- NumBank: the bank account number.
CREATE TABLE IF NOT EXISTS Employee (
    HumanID     TEXT NOT NULL PRIMARY KEY,
    InidialTH   TEXT,
    Name        TEXT,
    PosID       TEXT,
    PathPicture TEXT,
    StampID     TEXT,
    TypeWorkID  TEXT,
    InidialEN   TEXT,
    NameEN      TEXT,
    Address     TEXT,
    Country     TEXT,
    Post        TEXT,
    Tel         TEXT,
    NumPeople   TEXT,
    BirthDay    TEXT,
    Blood       TEXT,
    WorkStatus  TEXT,
    WorkStart   TEXT,
    UseKeys     INTEGER,
    NumBank     TEXT
);
CREATE INDEX IF NOT EXISTS ix_Employee_PosID ON Employee (PosID);

-- Pay fields; ValueTime: working hours a day.
CREATE TABLE IF NOT EXISTS Salary (
    HumanID   TEXT,
    Salary    TEXT,
    Type_Work TEXT,
    ValueTime TEXT
);
CREATE INDEX IF NOT EXISTS ix_Salary_HumanID ON Salary (HumanID);

-- Vacation days, one row per employee.
CREATE TABLE IF NOT EXISTS DateRelax (
    HumanID TEXT,
    dRelax  TEXT
);
CREATE INDEX IF NOT EXISTS ix_DateRelax_HumanID ON DateRelax (HumanID);

-- Employee photos: the picture file's bytes and their count.
CREATE TABLE IF NOT EXISTS tbl_Userimage (
    HumanID    TEXT,
    USR_Image  BLOB,
    Image_Size INTEGER
);
CREATE INDEX IF NOT EXISTS ix_tbl_Userimage_HumanID ON tbl_Userimage (HumanID);

-- Positions; departments exist only as DepartmentName.
CREATE TABLE IF NOT EXISTS nPosition (
    PosID          TEXT NOT NULL PRIMARY KEY,
    PositionName   TEXT,
    PosPeriod      TEXT,
    DepartmentName TEXT,
    pComment       TEXT,
    WorkID         TEXT
);

-- Weekly schedule of a position, one row per weekday (long Thai weekday name).
-- Several rows for one position and weekday are tolerated: the first one is used.
CREATE TABLE IF NOT EXISTS wSetTimeEmp (
    wID          INTEGER,
    PosID        TEXT,
    wDateType    TEXT,
    wDateStatus  TEXT,
    wTimeStart   TEXT,
    wRecordIN1   TEXT,
    wRecordOUT1  TEXT,
    wRecordIN2   TEXT,
    wRecordOUT2  TEXT,
    wRecordIN3   TEXT,
    wRecordOUT3  TEXT,
    wRecordIN4   TEXT,
    wRecordOUT4  TEXT,
    wRecordIN5   TEXT,
    wRecordOUT5  TEXT,
    wRecordIN6   TEXT,
    wRecordOUT6  TEXT,
    wOTstate     TEXT,
    wOTin        TEXT,
    wOTout       TEXT,
    wRecordCount TEXT,
    wTimeLate    TEXT
);
CREATE INDEX IF NOT EXISTS ix_wSetTimeEmp_PosID_wDateType ON wSetTimeEmp (PosID, wDateType);

-- Holidays by day key "yyyy/mm/dd" (Buddhist era).
CREATE TABLE IF NOT EXISTS HolidayType (
    hID   INTEGER,
    hDate TEXT,
    hType TEXT
);
CREATE INDEX IF NOT EXISTS ix_HolidayType_hDate ON HolidayType (hDate);

-- Raw punches. The column order is fixed (readers take StampDateTime as the third
-- column), every column is text, and the table has no key: equal punches may repeat.
CREATE TABLE IF NOT EXISTS tblTransaction (
    TerminalID    TEXT,
    HumanID       TEXT,
    StampDateTime TEXT,
    StampStat     TEXT,
    Process       TEXT,
    Upload        TEXT
);
CREATE INDEX IF NOT EXISTS ix_tblTransaction_HumanID_Stamp ON tblTransaction (HumanID, StampDateTime);
-- Processing runs find an employee's punches whose Process mark is not '0' through it.
CREATE INDEX IF NOT EXISTS ix_tblTransaction_HumanID_Process ON tblTransaction (HumanID, Process);

-- Older fingerprint templates: hexadecimal text, two characters a byte.
CREATE TABLE IF NOT EXISTS DataFinger (
    HumanID        TEXT,
    FingerID       INTEGER,
    FingerTypeName TEXT,
    DataFinger     TEXT,
    Last_Update    TEXT,
    PRIO           TEXT
);

-- Change stamp of the templates: one row.
CREATE TABLE IF NOT EXISTS Finger_Update (
    Last_Update TEXT
);

-- Fingerprint templates of the enrolment program: raw bytes, one row per enrolled finger;
-- the program also makes it at its start when it is missing.
CREATE TABLE IF NOT EXISTS DataFinger2 (
    FingerID       INTEGER NOT NULL,
    HumanID        TEXT,
    FingerTypeName TEXT,
    DataFinger     BLOB,
    PRIO           TEXT,
    Last_Update    TEXT
);

-- Time windows around the scheduled IN and OUT times, one row per type.
CREATE TABLE IF NOT EXISTS BetweenTime (
    Time_Type TEXT,
    Time_Del  TEXT,
    Time_Add  TEXT
);

-- Day records of the processing runs, times "hh:mm:ss".
CREATE TABLE IF NOT EXISTS wDravoleEmp (
    wID           INTEGER,
    HumanID       TEXT,
    wDateType     TEXT,
    wDate         TEXT,
    wDateStatus   TEXT,
    wWorkStatus   TEXT,
    wRecordIN1    TEXT,
    wRecordOUT1   TEXT,
    wRecordIN2    TEXT,
    wRecordOUT2   TEXT,
    wRecordIN3    TEXT,
    wRecordOUT3   TEXT,
    wRecordIN4    TEXT,
    wRecordOUT4   TEXT,
    wRecordIN5    TEXT,
    wRecordOUT5   TEXT,
    wRecordIN6    TEXT,
    wRecordOUT6   TEXT,
    wTotalTime    TEXT,
    wOTstate      TEXT,
    wTotalOT      TEXT,
    comLeave_Lose TEXT,
    wProcessed    TEXT
);
CREATE INDEX IF NOT EXISTS ix_wDravoleEmp_HumanID_wDate ON wDravoleEmp (HumanID, wDate);

-- Processed day records, times "hh:mm". wSumtime: the total of the range a save of the
-- day-record grid summarised; wDateth: the short weekday and day of a row it added.
CREATE TABLE IF NOT EXISTS wDravole (
    wID           INTEGER,
    HumanID       TEXT,
    wDateType     TEXT,
    wDate         TEXT,
    wDateStatus   TEXT,
    wWorkStatus   TEXT,
    wRecordIN1    TEXT,
    wRecordOUT1   TEXT,
    wRecordIN2    TEXT,
    wRecordOUT2   TEXT,
    wRecordIN3    TEXT,
    wRecordOUT3   TEXT,
    wRecordIN4    TEXT,
    wRecordOUT4   TEXT,
    wRecordIN5    TEXT,
    wRecordOUT5   TEXT,
    wRecordIN6    TEXT,
    wRecordOUT6   TEXT,
    wTotalTime    TEXT,
    wOTstate      TEXT,
    wTotalOT      TEXT,
    comLeave_Lose TEXT,
    wProcessed    TEXT,
    wSumtime      TEXT,
    wDateth       TEXT
);
CREATE INDEX IF NOT EXISTS ix_wDravole_HumanID_wDate ON wDravole (HumanID, wDate);

-- Work-status words offered for hand entry, with the colour word of their rows.
CREATE TABLE IF NOT EXISTS LeaveState (
    LeaveID   INTEGER NOT NULL PRIMARY KEY,
    LeaveType TEXT,
    setColor  TEXT
);

-- The company header printed by the reports (one row) and the headers to choose from.
CREATE TABLE IF NOT EXISTS Company (
    com_Name    TEXT,
    com_Address TEXT,
    com_Tel     TEXT
);

CREATE TABLE IF NOT EXISTS CompanyList (
    com_index   INTEGER,
    com_Name    TEXT,
    com_Address TEXT,
    com_Tel     TEXT
);

-- Report work tables: a print replaces their whole content; no keys.
CREATE TABLE IF NOT EXISTS rptSumRecord (
    rID        INTEGER,
    rDep_Pos   TEXT,
    rName      TEXT,
    rTotalDate TEXT,
    rHoliday   TEXT,
    rUsual     TEXT,
    rLose      TEXT,
    rBisAll    TEXT,
    rBisMor    TEXT,
    rBisAfter  TEXT,
    rLateIn    TEXT,
    rLateOver  TEXT,
    rLateOut   TEXT,
    rDisAll    TEXT,
    rDisMor    TEXT,
    rDisAfter  TEXT,
    rSeminar   TEXT,
    rOverTime  TEXT,
    rNoRec     TEXT,
    rSick      TEXT,
    rSummer    TEXT,
    rSumTime   TEXT
);

CREATE TABLE IF NOT EXISTS rptEmp (
    rHumanID TEXT,
    rName    TEXT,
    rPos     TEXT,
    rDep     TEXT,
    rComm    TEXT
);

CREATE TABLE IF NOT EXISTS rptTimeIN_OUT (
    rID      INTEGER,
    rEmpName TEXT,
    rDate    TEXT,
    rIN_OUT  TEXT,
    rProcess TEXT,
    rComm    TEXT,
    HumanID  TEXT,
    rLate1   TEXT,
    rLate2   TEXT,
    rLate3   TEXT,
    rSumLate TEXT
);

CREATE TABLE IF NOT EXISTS rptTimeIN_OUT1 (
    rID      INTEGER,
    rEmpName TEXT,
    rDate    TEXT,
    rIN_OUT  TEXT,
    rProcess TEXT,
    rComm    TEXT
);

CREATE TABLE IF NOT EXISTS rptHoliday (
    rNo          INTEGER,
    rHoliday     TEXT,
    rHolidayName TEXT,
    rComm        TEXT
);

CREATE TABLE IF NOT EXISTS rptLateIN_OUT (
    rID       INTEGER,
    Late_Emp  TEXT,
    Late_Date TEXT,
    Late_IN   TEXT,
    Late_Over TEXT,
    Late_OUT  TEXT,
    Late_Comm TEXT
);

CREATE TABLE IF NOT EXISTS rptSumTimeIN_OUT (
    rID       INTEGER,
    Name      TEXT,
    sDate     TEXT,
    sTimeIN1  TEXT,
    sTimeOUT1 TEXT,
    sTimeIN2  TEXT,
    sTimeOUT2 TEXT,
    sTimeIN3  TEXT,
    sTimeOUT3 TEXT,
    sTimeIN   TEXT,
    sTimeOUT  TEXT,
    Comment   TEXT
);

-- The special reports' work table; printing also makes it when it is missing.
CREATE TABLE IF NOT EXISTS rptRewTimeIN_OUT (
    Name      TEXT NOT NULL,
    tDate     TEXT NOT NULL,
    sDate     TEXT NOT NULL,
    sTimeIN1  TEXT,
    sTimeOUT1 TEXT,
    sTimeIN2  TEXT,
    sTimeOUT2 TEXT,
    sTimeIN3  TEXT,
    sTimeOUT3 TEXT
);
