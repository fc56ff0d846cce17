// Controller settings: the frames the exports send, the values they read back, argument
// checks.

#include "ZofTestSupport.h"

namespace att::zof::test {
namespace {

using ZofSettings = ConnectedZofTest;

TEST_F(ZofSettings, SendsEachCommandByteForByte)
{
    expectEachSends({
        {"address, rewritten", [] { return ZofSetKel(1, 7, "192.168.001.010"); },
         request(0x80, 7, 12, 0, bytesOf("192.168.1.10"))},
        {"clear the address", [] { return ZofSetKel(0, 111, nullptr); }, request(0x80, 111, 0, 1)},
        {"address with ports", [] { return ZofSetKelWithPorts(7, "010.0.0.5", 5001, 5002); },
         request(0x80, 0x00138907, 0x00138A08, 2, bytesOf("10.0.0.5"))},
        {"group text", [] { return ZofSetGroup(1, 7, "Group A"); }, request(0x81, 7, 7, 0, bytesOf("Group A"))},
        {"clear the group", [] { return ZofSetGroup(0, 111, nullptr); }, request(0x81, 111, 0, 1)},
        {"read the level", [] {
             // Reading the level sends the second argument as the flag: 0 for terminal 5 here, 1
             // for terminal 100 in the next case.
             unsigned char level = 0;
             return ZofSecurityLevel(0, 0, 5, &level);
         },
         request(0x89, 5, 0, 0)},
        {"read the server's level", [] {
             unsigned char level = 0;
             return ZofSecurityLevel(0, 1, 100, &level);
         },
         request(0x89, 100, 0, 1)},
        {"set the level", [] {
             // Setting adds 16 to the flag and sends the level in the length: setting 3 on
             // terminal 111 gives length 3 and flag 16.
             unsigned char level = 3;
             return ZofSecurityLevel(1, 0, 111, &level);
         },
         request(0x89, 111, 3, 16)},
        {"set the server's level", [] {
             // The server's level is set with flag 16 + 1 = 17, and a level of 0 is still sent.
             unsigned char level = 0;
             return ZofSecurityLevel(1, 1, 100, &level);
         },
         request(0x89, 100, 0, 17)},
        {"denial: a dated start sends weekday 0, an undated end keeps its weekday",
         [] { return ZofAddDenialSetting(7, 0x21, 5, "123", 3, 15, 4, 8, 30, 0, 0, 6, 17, 45); },
         request(0x8A, 7, 23, 0x21, Bytes{5} + field("123", 12) + Bytes{3, 15, 0, 8, 30, 0, 0, 6, 17, 45})},
        {"denial: no ID, 29 February, a dated end",
         [] { return ZofAddDenialSetting(111, 1, 0, nullptr, 2, 29, 0, 0, 0, 12, 31, 7, 23, 59); },
         request(0x8A, 111, 23, 1, Bytes{0} + field("", 12) + Bytes{2, 29, 0, 0, 0, 12, 31, 0, 23, 59})},
        {"denial: a day without a month keeps the weekday",
         [] { return ZofAddDenialSetting(1, 0, 1, "", 0, 15, 3, 0, 0, 5, 0, 2, 0, 0); },
         request(0x8A, 1, 23, 0, Bytes{1} + field("", 12) + Bytes{0, 15, 3, 0, 0, 5, 0, 2, 0, 0})},
        {"edit denial: kind 2, n 1, number 111", [] { return ZofEditDenialSetting(7, 2, 1, 111, "9"); },
         request(0x8A, 7, 13, 49, Bytes{111} + field("9", 12))},
        {"edit denial: kind 0, n 0, no ID", [] { return ZofEditDenialSetting(0, 0, 0, 0, nullptr); },
         request(0x8A, 0, 13, 16, Bytes{0} + field("", 12))},
        {"unlock", [] { return ZofUnlockKel(99); }, request(0x90, 99, 0, 0)},
        {"initialise", [] { return ZofInitKel(0); }, request(0x91, 0, 0, 0)},
        {"alarm off", [] { return ZofTurnOffQM61Alarm(5); }, request(0x99, 5, 0, 3)},
        {"sync all controllers carries the byte", [] {
             // With terminal 111 in mode 1 the byte 24 goes out in the length; for a single
             // controller in mode 2 the 77 is left out and the length is 0.
             unsigned char b = 24;
             return ZofSyncTimeKel(111, 1, &b);
         },
         request(0x92, 111, 24, 1)},
        {"sync one controller does not", [] {
             unsigned char b = 77;
             return ZofSyncTimeKel(5, 2, &b);
         },
         request(0x92, 5, 0, 2)},
        {"code user", [] { return ZofAddPOU(1, 100, "Name", "42", 99, "123456"); },
         request(0x93, 100, 84, 1, field("Name", 64) + field("42", 12) + Bytes{99, 6} + bytesOf("123456"))},
        {"code user without code", [] { return ZofAddPOU(0, 111, "", "", 0, ""); },
         request(0x93, 111, 78, 0, field("", 64) + field("", 12) + Bytes{0, 0})},
        {"alarm times in mode 2 go out in any order", [] {
             // Mode 2 lets the end come before the start. The length packs start minute, start
             // hour, end minute and end hour from low byte to high: 0 | 8 << 8 | 59 << 16 | 7 <<
             // 24. The value packs terminal 7 and the arguments 1, 6, 3 the same way.
             unsigned char sh = 8, sm = 0, eh = 7, em = 59;
             return ZofSetQM61Settings(2, 7, 1, 6, 3, &sh, &sm, &eh, &em);
         },
         request(0x99, 7 | 1 << 8 | 6 << 16 | 3u << 24, 0 | 8 << 8 | 59 << 16 | 7u << 24, 2)},
        {"alarm times in mode 1", [] {
             // Mode 1 needs the end after the start, 7:59 to 8:00 here, and with terminal and the
             // three further arguments all 0 the value is 0.
             unsigned char sh = 7, sm = 59, eh = 8, em = 0;
             return ZofSetQM61Settings(1, 0, 0, 0, 0, &sh, &sm, &eh, &em);
         },
         request(0x99, 0, 59 | 7 << 8 | 0 << 16 | 8u << 24, 1)},
    });
}

TEST_F(ZofSettings, ReadsValuesBackFromTheReply)
{
    // Starting at 9 makes the value copied back from the reply visible.
    unsigned char level = 9;
    // The level is taken from the reply's count, 2 here.
    server.push(Answer::ok(0, 0x00000002));
    ASSERT_EQ(ZofSecurityLevel(0, 0, 5, &level), 0);
    EXPECT_EQ(level, 2);

    unsigned char b = 0;
    // In mode 0 the sync byte is copied from the reply; in mode 1 the same reply leaves the
    // caller's 3 in place.
    server.push(Answer::ok(0, 0x11));
    ASSERT_EQ(ZofSyncTimeKel(5, 0, &b), 0);
    EXPECT_EQ(b, 0x11);
    b = 3;
    server.push(Answer::ok(0, 0x11));
    ASSERT_EQ(ZofSyncTimeKel(5, 1, &b), 0);
    EXPECT_EQ(b, 3) << "only mode 0 reads the byte back";

    unsigned char sh = 1, sm = 2, eh = 3, em = 4;
    // The reply packs minute, hour, end minute and end hour from low byte to high, the order the
    // set request uses, so 5, 9, 30, 18 come back as 9:05 to 18:30.
    server.push(Answer::ok(0, 5 | 9 << 8 | 30 << 16 | 18u << 24));
    ASSERT_EQ(ZofSetQM61Settings(0, 5, 0, 0, 0, &sh, &sm, &eh, &em), 0);
    EXPECT_EQ(sm, 5);
    EXPECT_EQ(sh, 9);
    EXPECT_EQ(em, 30);
    EXPECT_EQ(eh, 18);

    // A failed reply writes nothing back.
    server.push(Answer::error(0x41, 8));
    // The server's code 8 comes back as the result, and the level still holds the 2 read earlier.
    EXPECT_EQ(ZofSecurityLevel(0, 0, 5, &level), 8);
    EXPECT_EQ(level, 2);
    server.push(Answer::error(0x41, 8));
    EXPECT_EQ(ZofSetQM61Settings(0, 5, 0, 0, 0, &sh, &sm, &eh, &em), 8);
    EXPECT_EQ(sh, 9);
}

TEST_F(ZofSettings, ArgumentsOutOfRangeSendNothing)
{
    // The entries are lambdas without captures, which may only use variables of static storage, so
    // the values they set and pass live in statics.
    static unsigned char level = 0, b = 0, sh = 0, sm = 0, eh = 0, em = 0;
    // One character over the 64-byte name field.
    static const std::string name65(65, 'n');
    expectEachRefused({
        {"address: terminal 100", [] { return ZofSetKel(1, 100, "10.0.0.1"); }},
        {"address: 17 characters", [] { return ZofSetKel(1, 1, "0192.168.001.0101"); }},
        {"address: two dots", [] { return ZofSetKel(1, 1, "10.1.2"); }},
        {"address: missing", [] { return ZofSetKel(1, 1, nullptr); }},
        {"clear address: terminal 100", [] { return ZofSetKel(0, 100, nullptr); }},
        {"ports: terminal 111", [] { return ZofSetKelWithPorts(111, "10.0.0.1", 1, 1); }},
        {"ports: first port 0", [] { return ZofSetKelWithPorts(1, "10.0.0.1", 0, 1); }},
        {"ports: second port 65536", [] { return ZofSetKelWithPorts(1, "10.0.0.1", 1, 65536); }},
        {"ports: address part 255", [] { return ZofSetKelWithPorts(1, "10.0.0.255", 1, 1); }},
        {"group: empty text", [] { return ZofSetGroup(1, 1, ""); }},
        {"group: no text", [] { return ZofSetGroup(1, 1, nullptr); }},
        {"group: terminal 111 with the flag", [] { return ZofSetGroup(1, 111, "G"); }},
        {"clear group: terminal 100", [] { return ZofSetGroup(0, 100, nullptr); }},
        {"level: reading b 1 on terminal 5", [] { return ZofSecurityLevel(0, 1, 5, &level); }},
        {"level: reading b 0 on terminal 100", [] { return ZofSecurityLevel(0, 0, 100, &level); }},
        {"level: setting level 4", [] {
             // Levels run from 0 to 3, so setting 4 is refused.
             level = 4;
             return ZofSecurityLevel(1, 0, 5, &level);
         }},
        {"level: terminal 112", [] {
             // Terminal 112 is refused even with level 1; the cases above show that reading with b
             // 1 needs terminal 100, while reading with b 0 refuses it.
             level = 1;
             return ZofSecurityLevel(1, 0, 112, &level);
         }},
        {"level: no level", [] { return ZofSecurityLevel(0, 0, 5, nullptr); }},
        {"denial: 30 February", [] { return ZofAddDenialSetting(1, 0, 1, "", 2, 30, 0, 0, 0, 0, 0, 0, 0, 0); }},
        {"denial: month 13", [] { return ZofAddDenialSetting(1, 0, 1, "", 13, 1, 0, 0, 0, 0, 0, 0, 0, 0); }},
        {"denial: end day 32", [] { return ZofAddDenialSetting(1, 0, 1, "", 0, 0, 0, 0, 0, 1, 32, 0, 0, 0); }},
        {"denial: weekday 8", [] { return ZofAddDenialSetting(1, 0, 1, "", 0, 0, 8, 0, 0, 0, 0, 0, 0, 0); }},
        {"denial: hour 24", [] { return ZofAddDenialSetting(1, 0, 1, "", 0, 0, 0, 0, 0, 0, 0, 0, 24, 0); }},
        {"denial: minute 60", [] { return ZofAddDenialSetting(1, 0, 1, "", 0, 0, 0, 0, 60, 0, 0, 0, 0, 0); }},
        {"denial: number 100", [] { return ZofAddDenialSetting(1, 0, 100, "", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0); }},
        {"denial: terminal 100", [] { return ZofAddDenialSetting(100, 0, 1, "", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0); }},
        {"denial: ID with a letter", [] { return ZofAddDenialSetting(1, 0, 1, "1a", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0); }},
        {"denial: 13-digit ID",
         [] { return ZofAddDenialSetting(1, 0, 1, "1234567890123", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0); }},
        {"edit denial: kind 3", [] { return ZofEditDenialSetting(1, 3, 0, 1, nullptr); }},
        {"edit denial: n 3", [] { return ZofEditDenialSetting(1, 0, 3, 1, nullptr); }},
        {"edit denial: number 100", [] { return ZofEditDenialSetting(1, 0, 0, 100, nullptr); }},
        {"edit denial: terminal 100", [] { return ZofEditDenialSetting(100, 0, 0, 1, nullptr); }},
        {"unlock: terminal 100", [] { return ZofUnlockKel(100); }},
        {"unlock: terminal 111", [] { return ZofUnlockKel(111); }},
        {"initialise: terminal 111", [] { return ZofInitKel(111); }},
        {"alarm off: terminal 111", [] { return ZofTurnOffQM61Alarm(111); }},
        {"sync: mode 3", [] { return ZofSyncTimeKel(1, 3, &b); }},
        {"sync: terminal 100", [] { return ZofSyncTimeKel(100, 0, &b); }},
        {"sync all: byte 25", [] {
             // On terminal 111 the byte 25 is refused, while 24 went out in the frame tests.
             b = 25;
             return ZofSyncTimeKel(111, 2, &b);
         }},
        {"sync: no byte", [] { return ZofSyncTimeKel(1, 0, nullptr); }},
        {"code user: terminal 100 without the flag", [] { return ZofAddPOU(0, 100, "N", "1", 0, "1"); }},
        {"code user: type 100", [] { return ZofAddPOU(0, 1, "N", "1", 100, "1"); }},
        {"code user: 65-character name", [] { return ZofAddPOU(0, 1, name65.c_str(), "1", 0, "1"); }},
        {"code user: ID with a letter", [] { return ZofAddPOU(0, 1, "N", "x", 0, "1"); }},
        {"code user: 7-character code", [] { return ZofAddPOU(0, 1, "N", "1", 0, "1234567"); }},
        {"code user: no code", [] { return ZofAddPOU(0, 1, "N", "1", 0, nullptr); }},
        {"code user: no ID", [] { return ZofAddPOU(0, 1, "N", nullptr, 0, "1"); }},
        {"alarm: terminal 111", [] { return ZofSetQM61Settings(0, 111, 0, 0, 0, &sh, &sm, &eh, &em); }},
        {"alarm: mode 3", [] { return ZofSetQM61Settings(3, 1, 0, 0, 0, &sh, &sm, &eh, &em); }},
        {"alarm: a 2", [] { return ZofSetQM61Settings(0, 1, 2, 0, 0, &sh, &sm, &eh, &em); }},
        {"alarm: b 7", [] { return ZofSetQM61Settings(0, 1, 0, 7, 0, &sh, &sm, &eh, &em); }},
        {"alarm: c 4", [] { return ZofSetQM61Settings(0, 1, 0, 0, 4, &sh, &sm, &eh, &em); }},
        {"alarm: reading with hour 24", [] {
             // Even mode 0, which reads the times back, checks the times passed in, so hour 24 is
             // refused.
             sh = 24, sm = 0, eh = 0, em = 0;
             return ZofSetQM61Settings(0, 1, 0, 0, 0, &sh, &sm, &eh, &em);
         }},
        {"alarm: minute 60", [] {
             // Minutes run from 0 to 59; here the end minute is checked in mode 2.
             sh = 0, sm = 0, eh = 0, em = 60;
             return ZofSetQM61Settings(2, 1, 0, 0, 0, &sh, &sm, &eh, &em);
         }},
        {"alarm: mode 1 ends before it starts", [] {
             // Mode 1 refuses an end before its start, 8:00 to 7:59, which mode 2 accepted in the
             // frame tests.
             sh = 8, sm = 0, eh = 7, em = 59;
             return ZofSetQM61Settings(1, 1, 0, 0, 0, &sh, &sm, &eh, &em);
         }},
        {"alarm: mode 1 ends when it starts", [] {
             // An end equal to the start is refused too, so a mode 1 span must last at least one
             // minute.
             sh = 8, sm = 0, eh = 8, em = 0;
             return ZofSetQM61Settings(1, 1, 0, 0, 0, &sh, &sm, &eh, &em);
         }},
        {"alarm: a missing time", [] { return ZofSetQM61Settings(2, 1, 0, 0, 0, &sh, nullptr, &eh, &em); }},
    });
}

}  // namespace
}  // namespace att::zof::test
