-- Rows the attendance database is delivered with. Provisioning runs this file only
-- when LeaveState is empty, so it is not repeated on an existing database.

-- Work-status words in the order of the day-record grid's word list, each with the
-- colour word of its rows: green for days worked (normal, overtime), pink for an absent
-- day, orange for the kinds of leave, sky for work away from the desk (duty, seminar),
-- grey for days without work (shift day off, public holiday). Only colour words that
-- the grid shows on loading are used.
INSERT INTO LeaveState (LeaveID, LeaveType, setColor) VALUES
    (1, 'ปกติ', 'เขียว'),
    (2, 'ขาดงาน', 'ชมพู'),
    (3, 'ลางาน', 'ส้ม'),
    (4, 'ลาช่วงเช้า', 'ส้ม'),
    (5, 'ลาช่วงบ่าย', 'ส้ม'),
    (6, 'ลาป่วย', 'ส้ม'),
    (7, 'ลาพักร้อน', 'ส้ม'),
    (8, 'ปฎิบัติงาน', 'ฟ้า'),
    (9, 'ปฎิบัติงานเช้า', 'ฟ้า'),
    (10, 'ปฎิบัติงานบ่าย', 'ฟ้า'),
    (11, 'สัมมนา', 'ฟ้า'),
    (12, 'ล่วงเวลา', 'เขียว'),
    (13, 'เวรหยุด', 'เทา'),
    (14, 'วันนักขัตฤกษ์', 'เทา');
