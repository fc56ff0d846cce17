-- The terminal tool's work database (dataexport.db in the tool's folder), SQLite form.
-- Columns keep the order the tool relies on; every column is text.

-- Punches downloaded from the terminals. A row is the six values together; the index
-- keeps a punch from being stored twice however often a log is converted.
CREATE TABLE tblExport (
    HID    TEXT,
    FID    TEXT,
    GID    TEXT,
    wDate  TEXT,
    wTime  TEXT,
    Status TEXT
);
CREATE UNIQUE INDEX ux_tblExport_Row ON tblExport (HID, FID, GID, wDate, wTime, Status);

-- The work table of an export run: rebuilt from the selected punches by each run, read
-- back by HID, wDate, wTime. One punch may stand in it twice.
CREATE TABLE tblExport1 (
    HID    TEXT,
    FID    TEXT,
    GID    TEXT,
    wDate  TEXT,
    wTime  TEXT,
    Status TEXT
);
CREATE INDEX ix_tblExport1_Order ON tblExport1 (HID, wDate, wTime);

-- Punches in the suite's common form, kept for the same layout as the other databases.
CREATE TABLE tblTransaction (
    TerminalID    TEXT,
    HumanID       TEXT,
    StampDateTime TEXT,
    StampStat     TEXT,
    Process       TEXT,
    Upload        TEXT
);
