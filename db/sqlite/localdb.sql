-- The time clock's local database (localdb.db in the clock's folder), SQLite form.
-- The clock records its punches here and reads the employees, positions, photos and
-- fingerprint templates that the database updater copies in from the attendance
-- database. Columns keep the order the programs rely on; texts compare byte for byte.

-- Punches recorded by the clock. The column order is fixed (readers take StampDateTime
-- as the third column), every column is text, and the table has no key.
CREATE TABLE tblTransaction (
    TerminalID    TEXT,
    HumanID       TEXT,
    StampDateTime TEXT,
    StampStat     TEXT,
    Process       TEXT,
    Upload        TEXT
);
CREATE INDEX ix_tblTransaction_HumanID_Stamp ON tblTransaction (HumanID, StampDateTime);
CREATE INDEX ix_tblTransaction_Upload ON tblTransaction (Upload);

-- Status by time of day ("hh:mm"), read whole at start in StampTime order.
CREATE TABLE tblStampStat (
    StampID   TEXT,
    StampTime TEXT,
    StampStat TEXT
);

-- Copies of the attendance database's employees, positions and photos, replaced whole
-- by every updater pass.
CREATE TABLE Employee (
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
    UseKeys     INTEGER
);

CREATE TABLE nPosition (
    PosID          TEXT NOT NULL PRIMARY KEY,
    PositionName   TEXT,
    PosPeriod      TEXT,
    DepartmentName TEXT,
    pComment       TEXT,
    WorkID         TEXT
);

CREATE TABLE tbl_Userimage (
    HumanID    TEXT,
    USR_Image  BLOB,
    Image_Size INTEGER
);
CREATE INDEX ix_tbl_Userimage_HumanID ON tbl_Userimage (HumanID);

-- Fingerprint templates matched by the clock: the template's raw bytes. Rows are matched
-- with the attendance database's rows by Last_Update.
CREATE TABLE DataFinger (
    HumanID        TEXT,
    FingerID       INTEGER,
    FingerTypeName TEXT,
    DataFinger     BLOB,
    Last_Update    TEXT,
    PRIO           TEXT
);
CREATE INDEX ix_DataFinger_HumanID ON DataFinger (HumanID);
CREATE INDEX ix_DataFinger_Last_Update ON DataFinger (Last_Update);

-- The attendance database's template stamp at the last template refresh: one row.
CREATE TABLE Finger_Update (
    Last_Update TEXT
);
