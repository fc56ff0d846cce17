-- Attendance database, MariaDB form.
-- Every table that the programs open but do not create themselves. Columns keep the
-- order the programs rely on. Texts are utf8mb4 with a binary collation that does not
-- pad, so codes such as HumanID match only by their exact text (letter case and
-- trailing blanks included), as they do in SQLite.
-- Text columns have room well beyond the longest value the programs write: the ODBC
-- driver refuses a bound text whose length equals the declared size.
-- Indexed text columns stay within VARCHAR(191) to respect the index key limits.
-- The script may run on a database that already has the tables: nothing is replaced.
-- A database made before the later columns, tables and index (shared/db/SchemaUpdate.cpp)
-- gets them from `attdb init` or a program's start-up, each as it is declared here.

-- Users of the back office and the enrolment program; several rows per user are allowed.
-- DepartmentName and PositionName: the user's scope (empty: everything).
CREATE TABLE IF NOT EXISTS Admin (
    userid      VARCHAR(255),
    pwd         VARCHAR(255),
    privilege   INT,
    data_status VARCHAR(50),
    DepartmentName VARCHAR(255),
    PositionName VARCHAR(255)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;

-- Employees; HumanID is the employee code.
-- NumBank: the bank account number.
CREATE TABLE IF NOT EXISTS Employee (
    HumanID     VARCHAR(100) NOT NULL,
    InidialTH   VARCHAR(100),
    Name        VARCHAR(255),
    PosID       VARCHAR(100),
    PathPicture VARCHAR(255),
    StampID     VARCHAR(50),
    TypeWorkID  VARCHAR(50),
    InidialEN   VARCHAR(100),
    NameEN      VARCHAR(255),
    Address     TEXT,
    Country     VARCHAR(255),
    Post        VARCHAR(100),
    Tel         VARCHAR(100),
    NumPeople   VARCHAR(50),
    BirthDay    VARCHAR(50),
    Blood       VARCHAR(100),
    WorkStatus  VARCHAR(50),
    WorkStart   VARCHAR(50),
    UseKeys     INT,
    NumBank     VARCHAR(50),
    PRIMARY KEY (HumanID)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;
CREATE INDEX IF NOT EXISTS ix_Employee_PosID ON Employee (PosID);

-- Pay fields; ValueTime: working hours a day.
CREATE TABLE IF NOT EXISTS Salary (
    HumanID   VARCHAR(100),
    Salary    VARCHAR(50),
    Type_Work VARCHAR(50),
    ValueTime VARCHAR(50)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;
CREATE INDEX IF NOT EXISTS ix_Salary_HumanID ON Salary (HumanID);

-- Vacation days, one row per employee.
CREATE TABLE IF NOT EXISTS DateRelax (
    HumanID VARCHAR(100),
    dRelax  VARCHAR(100)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;
CREATE INDEX IF NOT EXISTS ix_DateRelax_HumanID ON DateRelax (HumanID);

-- Employee photos: the picture file's bytes and their count.
CREATE TABLE IF NOT EXISTS tbl_Userimage (
    HumanID    VARCHAR(100),
    USR_Image  LONGBLOB,
    Image_Size INT
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;
CREATE INDEX IF NOT EXISTS ix_tbl_Userimage_HumanID ON tbl_Userimage (HumanID);

-- Positions; departments exist only as DepartmentName.
CREATE TABLE IF NOT EXISTS nPosition (
    PosID          VARCHAR(100) NOT NULL,
    PositionName   VARCHAR(255),
    PosPeriod      VARCHAR(100),
    DepartmentName VARCHAR(255),
    pComment       TEXT,
    WorkID         VARCHAR(50),
    PRIMARY KEY (PosID)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;

-- Weekly schedule of a position, one row per weekday (long Thai weekday name).
-- Several rows for one position and weekday are tolerated: the first one is used.
CREATE TABLE IF NOT EXISTS wSetTimeEmp (
    wID          INT,
    PosID        VARCHAR(100),
    wDateType    VARCHAR(100),
    wDateStatus  VARCHAR(100),
    wTimeStart   VARCHAR(50),
    wRecordIN1   VARCHAR(50),
    wRecordOUT1  VARCHAR(50),
    wRecordIN2   VARCHAR(50),
    wRecordOUT2  VARCHAR(50),
    wRecordIN3   VARCHAR(50),
    wRecordOUT3  VARCHAR(50),
    wRecordIN4   VARCHAR(50),
    wRecordOUT4  VARCHAR(50),
    wRecordIN5   VARCHAR(50),
    wRecordOUT5  VARCHAR(50),
    wRecordIN6   VARCHAR(50),
    wRecordOUT6  VARCHAR(50),
    wOTstate     VARCHAR(50),
    wOTin        VARCHAR(50),
    wOTout       VARCHAR(50),
    wRecordCount VARCHAR(50),
    wTimeLate    VARCHAR(50)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;
CREATE INDEX IF NOT EXISTS ix_wSetTimeEmp_PosID_wDateType ON wSetTimeEmp (PosID, wDateType);

-- Holidays by day key "yyyy/mm/dd" (Buddhist era).
CREATE TABLE IF NOT EXISTS HolidayType (
    hID   INT,
    hDate VARCHAR(50),
    hType VARCHAR(255)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;
CREATE INDEX IF NOT EXISTS ix_HolidayType_hDate ON HolidayType (hDate);

-- Raw punches. The column order is fixed (readers take StampDateTime as the third
-- column), every column is text, and the table has no key: equal punches may repeat.
CREATE TABLE IF NOT EXISTS tblTransaction (
    TerminalID    VARCHAR(100),
    HumanID       VARCHAR(100),
    StampDateTime VARCHAR(50),
    StampStat     VARCHAR(50),
    Process       VARCHAR(50),
    Upload        VARCHAR(50)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;
CREATE INDEX IF NOT EXISTS ix_tblTransaction_HumanID_Stamp ON tblTransaction (HumanID, StampDateTime);
-- Processing runs find an employee's punches whose Process mark is not '0' through it.
CREATE INDEX IF NOT EXISTS ix_tblTransaction_HumanID_Process ON tblTransaction (HumanID, Process);

-- Older fingerprint templates: hexadecimal text, two characters a byte.
CREATE TABLE IF NOT EXISTS DataFinger (
    HumanID        VARCHAR(100),
    FingerID       INT,
    FingerTypeName VARCHAR(255),
    DataFinger     LONGTEXT,
    Last_Update    VARCHAR(50),
    PRIO           VARCHAR(50)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;

-- Change stamp of the templates: one row.
CREATE TABLE IF NOT EXISTS Finger_Update (
    Last_Update VARCHAR(50)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;

-- Fingerprint templates of the enrolment program: raw bytes, one row per enrolled finger;
-- the program also makes it at its start when it is missing.
CREATE TABLE IF NOT EXISTS DataFinger2 (
    FingerID       INT NOT NULL,
    HumanID        VARCHAR(100) NULL,
    FingerTypeName VARCHAR(255) NULL,
    DataFinger     LONGBLOB NULL,
    PRIO           VARCHAR(1) NULL,
    Last_Update    VARCHAR(19) NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;

-- Time windows around the scheduled IN and OUT times, one row per type.
CREATE TABLE IF NOT EXISTS BetweenTime (
    Time_Type VARCHAR(50),
    Time_Del  VARCHAR(50),
    Time_Add  VARCHAR(50)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;

-- Day records of the processing runs, times "hh:mm:ss".
CREATE TABLE IF NOT EXISTS wDravoleEmp (
    wID           INT,
    HumanID       VARCHAR(100),
    wDateType     VARCHAR(100),
    wDate         VARCHAR(50),
    wDateStatus   VARCHAR(100),
    wWorkStatus   VARCHAR(255),
    wRecordIN1    VARCHAR(50),
    wRecordOUT1   VARCHAR(50),
    wRecordIN2    VARCHAR(50),
    wRecordOUT2   VARCHAR(50),
    wRecordIN3    VARCHAR(50),
    wRecordOUT3   VARCHAR(50),
    wRecordIN4    VARCHAR(50),
    wRecordOUT4   VARCHAR(50),
    wRecordIN5    VARCHAR(50),
    wRecordOUT5   VARCHAR(50),
    wRecordIN6    VARCHAR(50),
    wRecordOUT6   VARCHAR(50),
    wTotalTime    VARCHAR(50),
    wOTstate      VARCHAR(50),
    wTotalOT      VARCHAR(50),
    comLeave_Lose VARCHAR(255),
    wProcessed    VARCHAR(50)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;
CREATE INDEX IF NOT EXISTS ix_wDravoleEmp_HumanID_wDate ON wDravoleEmp (HumanID, wDate);

-- Processed day records, times "hh:mm". wSumtime: the total of the range a save of the
-- day-record grid summarised; wDateth: the short weekday and day of a row it added.
CREATE TABLE IF NOT EXISTS wDravole (
    wID           INT,
    HumanID       VARCHAR(100),
    wDateType     VARCHAR(100),
    wDate         VARCHAR(50),
    wDateStatus   VARCHAR(100),
    wWorkStatus   VARCHAR(255),
    wRecordIN1    VARCHAR(50),
    wRecordOUT1   VARCHAR(50),
    wRecordIN2    VARCHAR(50),
    wRecordOUT2   VARCHAR(50),
    wRecordIN3    VARCHAR(50),
    wRecordOUT3   VARCHAR(50),
    wRecordIN4    VARCHAR(50),
    wRecordOUT4   VARCHAR(50),
    wRecordIN5    VARCHAR(50),
    wRecordOUT5   VARCHAR(50),
    wRecordIN6    VARCHAR(50),
    wRecordOUT6   VARCHAR(50),
    wTotalTime    VARCHAR(50),
    wOTstate      VARCHAR(50),
    wTotalOT      VARCHAR(50),
    comLeave_Lose VARCHAR(255),
    wProcessed    VARCHAR(50),
    wSumtime      VARCHAR(50),
    wDateth       VARCHAR(50)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;
CREATE INDEX IF NOT EXISTS ix_wDravole_HumanID_wDate ON wDravole (HumanID, wDate);

-- Work-status words offered for hand entry, with the colour word of their rows.
CREATE TABLE IF NOT EXISTS LeaveState (
    LeaveID   INT NOT NULL,
    LeaveType VARCHAR(255),
    setColor  VARCHAR(50),
    PRIMARY KEY (LeaveID)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;

-- The company header printed by the reports (one row) and the headers to choose from.
CREATE TABLE IF NOT EXISTS Company (
    com_Name    VARCHAR(255),
    com_Address TEXT,
    com_Tel     VARCHAR(255)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;

CREATE TABLE IF NOT EXISTS CompanyList (
    com_index   INT,
    com_Name    VARCHAR(255),
    com_Address TEXT,
    com_Tel     VARCHAR(255)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;

-- Report work tables: a print replaces their whole content; no keys.
CREATE TABLE IF NOT EXISTS rptSumRecord (
    rID        INT,
    rDep_Pos   VARCHAR(255),
    rName      VARCHAR(255),
    rTotalDate VARCHAR(255),
    rHoliday   VARCHAR(255),
    rUsual     VARCHAR(255),
    rLose      VARCHAR(255),
    rBisAll    VARCHAR(255),
    rBisMor    VARCHAR(255),
    rBisAfter  VARCHAR(255),
    rLateIn    VARCHAR(255),
    rLateOver  VARCHAR(255),
    rLateOut   VARCHAR(255),
    rDisAll    VARCHAR(255),
    rDisMor    VARCHAR(255),
    rDisAfter  VARCHAR(255),
    rSeminar   VARCHAR(255),
    rOverTime  VARCHAR(255),
    rNoRec     VARCHAR(255),
    rSick      VARCHAR(255),
    rSummer    VARCHAR(255),
    rSumTime   VARCHAR(50)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;

CREATE TABLE IF NOT EXISTS rptEmp (
    rHumanID VARCHAR(255),
    rName    VARCHAR(255),
    rPos     VARCHAR(255),
    rDep     VARCHAR(255),
    rComm    TEXT
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;

CREATE TABLE IF NOT EXISTS rptTimeIN_OUT (
    rID      INT,
    rEmpName VARCHAR(255),
    rDate    VARCHAR(255),
    rIN_OUT  VARCHAR(255),
    rProcess VARCHAR(255),
    rComm    TEXT,
    HumanID  VARCHAR(255),
    rLate1   VARCHAR(255),
    rLate2   VARCHAR(255),
    rLate3   VARCHAR(255),
    rSumLate VARCHAR(255)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;

CREATE TABLE IF NOT EXISTS rptTimeIN_OUT1 (
    rID      INT,
    rEmpName VARCHAR(255),
    rDate    VARCHAR(255),
    rIN_OUT  VARCHAR(255),
    rProcess VARCHAR(255),
    rComm    TEXT
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;

CREATE TABLE IF NOT EXISTS rptHoliday (
    rNo          INT,
    rHoliday     VARCHAR(255),
    rHolidayName VARCHAR(255),
    rComm        TEXT
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;

CREATE TABLE IF NOT EXISTS rptLateIN_OUT (
    rID       INT,
    Late_Emp  VARCHAR(255),
    Late_Date VARCHAR(255),
    Late_IN   VARCHAR(255),
    Late_Over VARCHAR(255),
    Late_OUT  VARCHAR(255),
    Late_Comm TEXT
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;

CREATE TABLE IF NOT EXISTS rptSumTimeIN_OUT (
    rID       INT,
    Name      VARCHAR(255),
    sDate     VARCHAR(255),
    sTimeIN1  VARCHAR(255),
    sTimeOUT1 VARCHAR(255),
    sTimeIN2  VARCHAR(255),
    sTimeOUT2 VARCHAR(255),
    sTimeIN3  VARCHAR(255),
    sTimeOUT3 VARCHAR(255),
    sTimeIN   VARCHAR(255),
    sTimeOUT  VARCHAR(255),
    Comment   TEXT
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;

-- The special reports' work table; printing also makes it when it is missing.
CREATE TABLE IF NOT EXISTS rptRewTimeIN_OUT (
    Name      VARCHAR(255) NOT NULL,
    tDate     VARCHAR(255) NOT NULL,
    sDate     VARCHAR(255) NOT NULL,
    sTimeIN1  VARCHAR(255) NULL,
    sTimeOUT1 VARCHAR(255) NULL,
    sTimeIN2  VARCHAR(255) NULL,
    sTimeOUT2 VARCHAR(255) NULL,
    sTimeIN3  VARCHAR(255) NULL,
    sTimeOUT3 VARCHAR(255) NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;
