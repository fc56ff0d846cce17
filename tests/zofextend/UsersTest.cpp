// Users and templates: the frames the exports send, the user list and template transfers,
// the template file rules, argument checks.

#include "ZofTestSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace att::zof::test {
namespace {

using ZofUsers = ConnectedZofTest;

// Little-endian four bytes, the order the template size takes in files and frames: 5 becomes {5,
// 0, 0, 0}.
Bytes le32(std::uint32_t v)
{
    return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
}

// The user record as the server reads it.
Bytes record(std::string_view name, std::string_view id, std::uint8_t group, std::uint8_t finger, std::uint8_t type,
             const Bytes& header, const Bytes& templ)
{
    // With a 16-byte header the offsets are fixed: name at 0, ID at 64, group, finger and type at
    // 76 to 78, template size at 79, header at 83 and template at 99. A request's length is
    // therefore 99 plus the template size, such as 104 for 5 bytes.
    return field(name, 64) + field(id, 12) + Bytes{group, finger, type} + le32(std::uint32_t(templ.size())) + header
        + templ;
}

TEST_F(ZofUsers, SendsEachCommandByteForByte)
{
    // Statics again, because the capture-free lambdas below can only reach static data.
    static const Bytes templ = {0xDE, 0xAD, 0xBE, 0xEF, 0x01};
    static const Bytes fileHeader(16, 0x48);
    // The file holds the 4-byte size, the 16-byte header, then the template; adding from it sends
    // the header and template as stored.
    static const std::string file = writeTempFile("user.tpl", le32(5) + fileHeader + templ);
    static char idOut[16];
    // Adding from memory builds the header itself: the 12-byte ID field, then finger 2, a 0, group
    // 3 and a 0 for the call below with group 3 and finger 2.
    const Bytes header12345 = field("12345", 12) + Bytes{2, 0, 3, 0};
    expectEachSends({
        {"add from memory: header is ID field, finger, 0, group, 0",
         [] { return ZofAddFpUser(0, 7, 5, templ.data(), "Somchai", "12345", 3, 2, 0x21); },
         request(0x82, 7, 99 + 5, 0, record("Somchai", "12345", 3, 2, 0x21, header12345, templ))},
        {"add from memory, server side with the flag, empty ID",
         [] { return ZofAddFpUser(1, 100, 5, templ.data(), "", "", 0, 0, 0); },
         request(0x82, 100, 104, 1, record("", "", 0, 0, 0, field("", 12) + Bytes{0, 0, 0, 0}, templ))},
        {"add from a file: header and template as the file holds them",
         [] { return ZofAddUserFromFile(2, 111, file.c_str(), "Name", "987654321012", 99, 9, 0xFF); },
         request(0x82, 111, 104, 2, record("Name", "987654321012", 99, 9, 0xFF, fileHeader, templ))},
        {"delete: ID with letters", [] { return ZofDeleteUser(0, 7, "AB12"); }, request(0x83, 7, 12, 0, field("AB12", 12))},
        {"delete on the server side", [] { return ZofDeleteUser(4, 100, "1"); }, request(0x83, 100, 12, 4, field("1", 12))},
        {"change type: the type's low four bits", [] { return ZofChangeUserType(5, "123", 0x3A); },
         request(0x83, 5, 13, 17, field("123", 12) + Bytes{0x0A})},
        {"change type for all users", [] { return ZofChangeUserType(100, "ALL", 1); },
         request(0x83, 100, 13, 17, field("ALL", 12) + Bytes{1})},
        {"send to a controller", [] { return ZofSendUserFromZofToKel(111, "42"); },
         request(0x84, 111, 12, 0, field("42", 12))},
        {"identify", [] { return ZofIdentifyUser("77", 5, templ.data(), idOut); },
         request(0x85, 0, 17, 0, field("77", 12) + templ)},
        {"get a controller's user: b, c, d ride in the value",
         [] { return ZofGetKelUserToZof(9, 1, 2, "4567", 3, 6); },
         request(0x8C, 9 | 1 << 8 | 2 << 16 | 3u << 24, 4, 6, bytesOf("4567"))},
        {"user list size", [] {
             int size = 0;
             return ZofGetSizeOfUserList(100, &size);
         },
         request(0x8D, 100, 0, 0)},
        {"template: low 32 bits in the value, high 16 and the finger in the length", [] {
             // 999999999999 is 0xE8D4A50FFF: the low 32 bits 0xD4A50FFF go in the value, and the
             // high part 0xE8 with finger 4 << 16 goes in the length.
             int size = 0;
             static unsigned char buf[8000];
             return ZofGetZofFpUserTemplate("999999999999", 4, &size, buf);
         },
         request(0x8E, std::uint32_t(999999999999ull), std::uint32_t(999999999999ull >> 32) | 4 << 16, 0)},
        {"template to a file", [] {
             // Fetching into a file sends the same request, ID 5 in the value and finger 9 << 16
             // in the length; the path is not sent.
             static const std::string out = tempDir() + "/row.tpl";
             return ZofGetZofUserTemplateToFile("5", 9, out.c_str());
         },
         request(0x8E, 5, 9 << 16, 0)},
    });
}

TEST_F(ZofUsers, IdentifyWritesTheFortyEightBitUserId)
{
    const unsigned char templ[3] = {1, 2, 3};
    struct Case {
        std::uint32_t value, length;
        const char* id;
    };
    // The ID is the value plus the length's low 16 bits shifted up by 32: length 1 with value 2
    // gives 4294967298. The length's upper half 0xABCD is dropped, and 0xFFFF with 0xFFFFFFFF
    // gives 2^48 - 1.
    const Case cases[] = {{2, 1, "4294967298"}, {0, 0, "0"}, {123456, 0xABCD0000, "123456"},
                          {0xFFFFFFFF, 0xFFFF, "281474976710655"}};
    for (const Case& c : cases) {
        char out[16];
        // Filling with 'x' shows the export writes its own terminator after the digits.
        std::fill(std::begin(out), std::end(out), 'x');
        server.push(Answer::ok(c.value, c.length));
        ASSERT_EQ(ZofIdentifyUser("", 3, templ, out), 0);
        EXPECT_STREQ(out, c.id);
    }
    char out[16] = "keep";
    server.push(Answer::error(0x41, 5));
    // Here the server's code 5 comes back as 997, and the output text is not touched.
    EXPECT_EQ(ZofIdentifyUser("", 3, templ, out), 997);
    EXPECT_STREQ(out, "keep") << "nothing is written on failure";
}

TEST_F(ZofUsers, TheUserListIsHandedOverOnce)
{
    const Bytes list = {10, 20, 30, 40, 50, 60, 70};
    // The size request's reply already carries the 7 list bytes, which are held until
    // ZofGetUserList copies them out.
    server.push(Answer::ok(0, 7, list).inPieces(3));
    int size = 0;
    ASSERT_EQ(ZofGetSizeOfUserList(3, &size), 0);
    EXPECT_EQ(size, 7);
    Bytes got(7);
    ASSERT_EQ(ZofGetUserList(got.data()), 0);
    EXPECT_EQ(got, list);
    // The held list is released after one copy, so a second call finds no size.
    EXPECT_EQ(ZofGetUserList(got.data()), ZOF_NO_USER_LIST_SIZE);
    EXPECT_EQ(ZofGetUserList(nullptr), ZOF_BAD_ARGUMENT);
}

TEST_F(ZofUsers, UserListFailures)
{
    Bytes got(8);
    // With no size request yet there is no list to hand over.
    EXPECT_EQ(ZofGetUserList(got.data()), ZOF_NO_USER_LIST_SIZE);

    int size = -1;
    server.push(Answer::ok(0, 0));
    // An empty list fails with ZOF_EMPTY_DATA and leaves the out size as it was.
    EXPECT_EQ(ZofGetSizeOfUserList(3, &size), ZOF_EMPTY_DATA);
    EXPECT_EQ(size, -1);
    EXPECT_EQ(ZofGetUserList(got.data()), ZOF_NO_USER_LIST_SIZE);

    // A list held, then a later request answered with size 0: the held list is gone.
    server.push(Answer::ok(0, 2, {1, 2}));
    ASSERT_EQ(ZofGetSizeOfUserList(3, &size), 0);
    server.push(Answer::ok(0, 0));
    EXPECT_EQ(ZofGetSizeOfUserList(3, &size), ZOF_EMPTY_DATA);
    // After the empty reply the list call reports ZOF_EMPTY_DATA, not a missing size: the empty
    // result has replaced the held list.
    EXPECT_EQ(ZofGetUserList(got.data()), ZOF_EMPTY_DATA);

    // A list held, then a later request whose list breaks off: no list is held.
    server.push(Answer::ok(0, 2, {1, 2}));
    ASSERT_EQ(ZofGetSizeOfUserList(3, &size), 0);
    // The reply stops after 3 of its 8 list bytes.
    server.push(Answer::ok(0, 8, Bytes(8, 1)).cutAfter(13 + 3));
    EXPECT_EQ(ZofGetSizeOfUserList(3, &size), ZOF_RECEIVE_FAILED);
    // A broken-off reply leaves its own state: ZOF_NO_USER_LIST, not a missing size and not empty
    // data.
    EXPECT_EQ(ZofGetUserList(got.data()), ZOF_NO_USER_LIST);
}

TEST_F(ZofUsers, AnOversizedUserListDropsTheConnection)
{
    // Lengths over kMaxUserListBytes are refused, including 0x80000000 and 0xFFFFFFFF, which read
    // as negative in a signed 32-bit int. The list bytes stay unread, so the connection is dropped
    // and each pass reconnects.
    for (const std::uint32_t length : {std::uint32_t(kMaxUserListBytes + 1), 0x80000000u, 0xFFFFFFFFu}) {
        if (state().socket < 0)
            connect();
        server.push(Answer::ok(0, length, Bytes(100, 1)));
        int size = -1;
        EXPECT_NE(ZofGetSizeOfUserList(3, &size), 0) << length;
        EXPECT_EQ(size, -1);
        // ENOTCONN shows the connection was closed rather than left out of step with unread bytes.
        EXPECT_EQ(ZofUnlockKel(1), ENOTCONN) << length;
    }
}

TEST_F(ZofUsers, TemplateIntoMemoryDropsTheTwentyByteHead)
{
    // The reply starts with the same 20-byte head a template file has, the 4-byte size and 16
    // header bytes; only the 6 bytes after it reach the caller.
    Bytes data = le32(6) + Bytes(16, 0x11) + Bytes{1, 2, 3, 4, 5, 6};
    server.push(Answer::ok(0, std::uint32_t(data.size()), data));
    int size = -1;
    Bytes buf(8000, 0);
    ASSERT_EQ(ZofGetZofFpUserTemplate("123", 1, &size, buf.data()), 0);
    ASSERT_EQ(size, 6);
    EXPECT_EQ(Bytes(buf.begin(), buf.begin() + 6), (Bytes{1, 2, 3, 4, 5, 6}));

    // Exactly the head: success with nothing in it.
    server.push(Answer::ok(0, 20, Bytes(20, 9)));
    size = -1;
    // A 20-byte reply is all head, so the call succeeds with size 0.
    EXPECT_EQ(ZofGetZofFpUserTemplate("123", 1, &size, buf.data()), 0);
    EXPECT_EQ(size, 0);

    // Shorter than the head: not a template, and never success.
    for (std::uint32_t length : {1u, 19u}) {
        // Replies of 1 and 19 bytes are shorter than the head and fail, yet the size is set to 0
        // rather than left at -1.
        server.push(Answer::ok(0, length, Bytes(length, 9)));
        size = -1;
        EXPECT_EQ(ZofGetZofFpUserTemplate("123", 1, &size, buf.data()), ZOF_RECEIVE_FAILED) << length;
        EXPECT_EQ(size, 0);
    }
    EXPECT_EQ(ZofUnlockKel(1), 0) << "the short data was read off the connection";

    // A zero length is reported as ZOF_EMPTY_DATA, again with size 0.
    server.push(Answer::ok(0, 0));
    EXPECT_EQ(ZofGetZofFpUserTemplate("123", 1, &size, buf.data()), ZOF_EMPTY_DATA);
    EXPECT_EQ(size, 0);
}

TEST_F(ZofUsers, TemplateLargerThanTheAreaIsRefusedWithoutOverflow)
{
    // The caller's buffer holds 7980 bytes: exactly what an 8000-byte reply fills.
    std::vector<unsigned char> exact(7980);
    // 8000 bytes less the 20-byte head is 7980, which fills the caller's buffer exactly.
    server.push(Answer::ok(0, 8000, Bytes(8000, 3)));
    int size = -1;
    ASSERT_EQ(ZofGetZofFpUserTemplate("123", 1, &size, exact.data()), 0);
    EXPECT_EQ(size, 7980);

    // 8001 would put 7981 bytes into a 7980-byte buffer, so the call fails with size 0, while the
    // data is still read off the connection.
    server.push(Answer::ok(0, 8001, Bytes(8001, 3)));
    EXPECT_EQ(ZofGetZofFpUserTemplate("123", 1, &size, exact.data()), ZOF_RECEIVE_FAILED);
    EXPECT_EQ(size, 0);
    expectNothingSentAfter(2);  // the data was read off: the connection stays in step

    // Above kMaxTemplateData the data is not read at all, and the connection is dropped, as the
    // ENOTCONN from the next export shows.
    server.push(Answer::ok(0, std::uint32_t(kMaxTemplateData + 1)));
    EXPECT_EQ(ZofGetZofFpUserTemplate("123", 1, &size, exact.data()), ZOF_RECEIVE_FAILED);
    EXPECT_EQ(ZofUnlockKel(1), ENOTCONN);
}

TEST_F(ZofUsers, TemplateToFileWritesTheDataAsReceived)
{
    const std::string path = tempDir() + "/out.tpl";
    // A longer 500-byte file comes first, so the check proves the old content is replaced and not
    // overwritten in place.
    writeTempFile("out.tpl", Bytes(500, 0xFF));  // an earlier, longer file is replaced
    // Unlike the fetch into memory, the file gets the whole reply, 20-byte head included, the
    // layout that adding from a file reads.
    const Bytes data = le32(3) + Bytes(16, 0x22) + Bytes{7, 8, 9};
    server.push(Answer::ok(0, std::uint32_t(data.size()), data).inPieces(4));
    ASSERT_EQ(ZofGetZofUserTemplateToFile("123", 2, path.c_str()), 0);
    EXPECT_EQ(readFile(path), data);
    struct stat st{};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // Only the owner's read and write bits may be set on the written file.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "templates are kept from other users";

    // What was fetched into a file adds back from it unchanged.
    ASSERT_EQ(ZofAddUserFromFile(0, 1, path.c_str(), "N", "123", 1, 2, 0), 0);
    // The payload rebuilds the record from the file's 16 header bytes and 3 template bytes, so the
    // round trip keeps them unchanged.
    EXPECT_EQ(lastFrame().payload, record("N", "123", 1, 2, 0, Bytes(16, 0x22), Bytes{7, 8, 9}));
}

TEST_F(ZofUsers, TemplateToFileFailures)
{
    // Each failing fetch below must leave these three bytes intact.
    const std::string kept = writeTempFile("kept.tpl", Bytes{1, 2, 3});
    const Bytes data = le32(1) + Bytes(16, 0) + Bytes{5};

    server.push(Answer::ok(0, 0));
    EXPECT_EQ(ZofGetZofUserTemplateToFile("123", 2, kept.c_str()), ZOF_EMPTY_DATA);
    EXPECT_EQ(readFile(kept), (Bytes{1, 2, 3}));

    // 19 bytes fall short of the 20-byte head, so nothing is written.
    server.push(Answer::ok(0, 19, Bytes(19, 4)));
    EXPECT_EQ(ZofGetZofUserTemplateToFile("123", 2, kept.c_str()), ZOF_RECEIVE_FAILED);
    EXPECT_EQ(readFile(kept), (Bytes{1, 2, 3})) << "data shorter than a template head is not written";

    // The reply stops after 10 of its 21 data bytes.
    server.push(Answer::ok(0, 21, data).cutAfter(13 + 10));
    EXPECT_EQ(ZofGetZofUserTemplateToFile("123", 2, kept.c_str()), ZOF_RECEIVE_FAILED);
    EXPECT_EQ(readFile(kept), (Bytes{1, 2, 3})) << "a failed fetch leaves the file alone";

    // A fresh connection is opened before the file-error cases, as the broken-off reply can leave
    // the old one closed.
    connect();
    const std::string noFolder = tempDir() + "/missing/out.tpl";
    server.push(Answer::ok(0, 21, data));
    // A path in a folder that does not exist, and an empty path, both fail with
    // ZOF_TEMPLATE_FILE_ERROR.
    EXPECT_EQ(ZofGetZofUserTemplateToFile("123", 2, noFolder.c_str()), ZOF_TEMPLATE_FILE_ERROR);
    server.push(Answer::ok(0, 21, data));
    EXPECT_EQ(ZofGetZofUserTemplateToFile("123", 2, ""), ZOF_TEMPLATE_FILE_ERROR);

    // A path that names a folder: the data is written, but cannot take the folder's place.
    const std::string folder = tempDir() + "/a-folder";
    // A folder standing at the target path makes the final replace fail.
    std::filesystem::create_directory(folder);
    server.push(Answer::ok(0, 21, data));
    EXPECT_EQ(ZofGetZofUserTemplateToFile("123", 2, folder.c_str()), ZOF_TEMPLATE_FILE_ERROR);
    // Any entry whose name contains "a-folder." is a side file written for the target and left
    // behind after the failure.
    for (const auto& entry : std::filesystem::directory_iterator(tempDir()))
        EXPECT_EQ(entry.path().filename().string().find("a-folder."), std::string::npos)
            << "a half-made file was left behind: " << entry.path();
}

TEST_F(ZofUsers, TemplateFileRulesForAdding)
{
    const Bytes header(16, 0x33);
    struct Case {
        const char* what;
        Bytes content;
        int result;
    };
    // Sizes from 1 to 10000 are accepted. A size of 0, above 10000 or negative is refused, and so
    // is a file shorter than its size, its header or the size field; nothing is sent in these
    // cases.
    const Case cases[] = {
        {"size 1", le32(1) + header + Bytes{0x44}, 0},
        {"size 10000", le32(10000) + header + Bytes(10000, 0x44), 0},
        {"size 0", le32(0) + header, ZOF_TEMPLATE_FILE_ERROR},
        {"size 10001", le32(10001) + header + Bytes(10001, 0x44), ZOF_TEMPLATE_FILE_ERROR},
        {"negative size", le32(0xFFFFFFFF) + header, ZOF_TEMPLATE_FILE_ERROR},
        {"shorter than its size", le32(100) + header + Bytes(50, 0x44), ZOF_TEMPLATE_FILE_ERROR},
        {"header cut short", le32(1) + Bytes(10, 0x33), ZOF_TEMPLATE_FILE_ERROR},
        {"size cut short", Bytes{1, 0}, ZOF_TEMPLATE_FILE_ERROR},
        {"empty file", Bytes{}, ZOF_TEMPLATE_FILE_ERROR},
    };
    for (const Case& c : cases) {
        // The frame count is kept so a success is found as the next frame and a failure is shown
        // to send none.
        const std::size_t before = server.frames().size();
        const std::string path = writeTempFile("case.tpl", c.content);
        EXPECT_EQ(ZofAddUserFromFile(0, 1, path.c_str(), "N", "1", 0, 0, 0), c.result) << c.what;
        if (c.result == 0) {
            const ReceivedFrame f = frameNumber(before + 1);
            // The length is the template size plus 99: the file size less its 4-byte size field
            // and 16-byte header, plus the 99-byte record head.
            EXPECT_EQ(f.length(), std::uint32_t(c.content.size() - 20 + 99)) << c.what;
            // From offset 83 the payload must equal the file after its 4-byte size field: the
            // header and the template exactly as stored.
            EXPECT_EQ(Bytes(f.payload.begin() + 83, f.payload.end()), Bytes(c.content.begin() + 4, c.content.end()))
                << c.what;
        } else {
            expectNothingSentAfter(before);
        }
    }
    const std::string missing = tempDir() + "/no-such.tpl";
    // A missing file has its own code, ZOF_NO_TEMPLATE_FILE, while a folder or an unreadable file
    // gives ZOF_TEMPLATE_FILE_ERROR.
    EXPECT_EQ(ZofAddUserFromFile(0, 1, missing.c_str(), "N", "1", 0, 0, 0), ZOF_NO_TEMPLATE_FILE);
    EXPECT_EQ(ZofAddUserFromFile(0, 1, tempDir().c_str(), "N", "1", 0, 0, 0), ZOF_TEMPLATE_FILE_ERROR)
        << "a folder is no template file";
    if (::geteuid() != 0) {  // root reads any file
        const std::string locked = writeTempFile("locked.tpl", le32(1) + header + Bytes{1});
        ::chmod(locked.c_str(), 0);
        EXPECT_EQ(ZofAddUserFromFile(0, 1, locked.c_str(), "N", "1", 0, 0, 0), ZOF_TEMPLATE_FILE_ERROR);
    }
    expectNothingSentAfter(server.frames().size());
}

TEST_F(ZofUsers, ArgumentsOutOfRangeSendNothing)
{
    // Statics for the capture-free lambdas, as in the frame tests.
    static const unsigned char templ[4] = {1, 2, 3, 4};
    static const std::string file = writeTempFile("args.tpl", le32(4) + Bytes(16, 0) + Bytes(4, 1));
    static const std::string name65(65, 'n');
    // A path of 256 characters, refused for fetches into a file.
    static const std::string longPath(256, 'p');
    static char out[16];
    static int size;
    static unsigned char buf[8000];
    // Terminal 100 needs the flag, and 112 is refused even with it. Adding needs an ID of at most
    // 12 digits, while delete accepts letters but refuses 13 characters. Template fetches also
    // refuse IDs of zero value or empty, so "0" and "000" fail.
    expectEachRefused({
        {"add: terminal 100 without the flag", [] { return ZofAddFpUser(0, 100, 4, templ, "N", "1", 0, 0, 0); }},
        {"add: terminal 112", [] { return ZofAddFpUser(1, 112, 4, templ, "N", "1", 0, 0, 0); }},
        {"add: group 100", [] { return ZofAddFpUser(0, 1, 4, templ, "N", "1", 100, 0, 0); }},
        {"add: finger 10", [] { return ZofAddFpUser(0, 1, 4, templ, "N", "1", 0, 10, 0); }},
        {"add: 65-character name", [] { return ZofAddFpUser(0, 1, 4, templ, name65.c_str(), "1", 0, 0, 0); }},
        {"add: ID with a letter", [] { return ZofAddFpUser(0, 1, 4, templ, "N", "12a", 0, 0, 0); }},
        {"add: 13-digit ID", [] { return ZofAddFpUser(0, 1, 4, templ, "N", "1234567890123", 0, 0, 0); }},
        {"add: no name", [] { return ZofAddFpUser(0, 1, 4, templ, nullptr, "1", 0, 0, 0); }},
        {"add: no ID", [] { return ZofAddFpUser(0, 1, 4, templ, "N", nullptr, 0, 0, 0); }},
        {"add: no template", [] { return ZofAddFpUser(0, 1, 4, nullptr, "N", "1", 0, 0, 0); }},
        {"add: template size 0", [] { return ZofAddFpUser(0, 1, 0, templ, "N", "1", 0, 0, 0); }},
        {"add: negative template size", [] { return ZofAddFpUser(0, 1, -4, templ, "N", "1", 0, 0, 0); }},
        {"add from file: no path", [] { return ZofAddUserFromFile(0, 1, nullptr, "N", "1", 0, 0, 0); }},
        {"add from file: finger 10", [] { return ZofAddUserFromFile(0, 1, file.c_str(), "N", "1", 0, 10, 0); }},
        {"add from file: terminal 100 without flag",
         [] { return ZofAddUserFromFile(0, 100, file.c_str(), "N", "1", 0, 0, 0); }},
        {"delete: 13-character ID", [] { return ZofDeleteUser(0, 1, "ABCDEFGHIJKLM"); }},
        {"delete: no ID", [] { return ZofDeleteUser(0, 1, nullptr); }},
        {"delete: terminal 100 without the flag", [] { return ZofDeleteUser(0, 100, "1"); }},
        {"change type: terminal 101", [] { return ZofChangeUserType(101, "1", 0); }},
        {"change type: 13-character ID", [] { return ZofChangeUserType(1, "1234567890123", 0); }},
        {"send to controller: terminal 100", [] { return ZofSendUserFromZofToKel(100, "1"); }},
        {"send to controller: no ID", [] { return ZofSendUserFromZofToKel(1, nullptr); }},
        {"identify: 13-character ID", [] { return ZofIdentifyUser("1234567890123", 4, templ, out); }},
        {"identify: negative size", [] { return ZofIdentifyUser("1", -1, templ, out); }},
        {"identify: no template", [] { return ZofIdentifyUser("1", 4, nullptr, out); }},
        {"identify: no out text", [] { return ZofIdentifyUser("1", 4, templ, nullptr); }},
        {"get controller user: terminal 100", [] { return ZofGetKelUserToZof(100, 0, 0, "1", 0, 0); }},
        {"get controller user: ID with a letter", [] { return ZofGetKelUserToZof(1, 0, 0, "1x", 0, 0); }},
        {"user list size: terminal 101", [] { return ZofGetSizeOfUserList(101, &size); }},
        {"user list size: no out size", [] { return ZofGetSizeOfUserList(1, nullptr); }},
        {"template to file: ID 0", [] { return ZofGetZofUserTemplateToFile("0", 1, "x.tpl"); }},
        {"template to file: empty ID", [] { return ZofGetZofUserTemplateToFile("", 1, "x.tpl"); }},
        {"template to file: ID with a letter", [] { return ZofGetZofUserTemplateToFile("1a", 1, "x.tpl"); }},
        {"template to file: finger 10", [] { return ZofGetZofUserTemplateToFile("1", 10, "x.tpl"); }},
        {"template to file: no path", [] { return ZofGetZofUserTemplateToFile("1", 1, nullptr); }},
        {"template to file: 256-character path", [] { return ZofGetZofUserTemplateToFile("1", 1, longPath.c_str()); }},
        {"template: ID 000", [] { return ZofGetZofFpUserTemplate("000", 1, &size, buf); }},
        {"template: finger 10", [] { return ZofGetZofFpUserTemplate("1", 10, &size, buf); }},
        {"template: no buffer", [] { return ZofGetZofFpUserTemplate("1", 1, &size, nullptr); }},
        {"template: no out size", [] { return ZofGetZofFpUserTemplate("1", 1, nullptr, buf); }},
    });
}

}  // namespace
}  // namespace att::zof::test
