// Users and fingerprint templates: add (from memory or a template file), delete, change a
// user's type, move users between the server and a controller, read a controller's user
// list, fetch a user's template and identify a template.

#include "zofextend/ZofExtend.h"
#include "zofextend/ZofLibrary.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <strings.h>

using namespace att::zof;

namespace {

// Validates new users, packs fingerprint template requests and writes template files, all behind
// the exported C entry points. The two add exports share checkNewUser and both build a payload
// with userRecord, differing only in where the template header comes from. Other commands go
// through sendWithPayload or sendCommand, with userWait choosing a longer wait for bulk requests.
// The user list is fetched in two calls that share state(): ZofGetSizeOfUserList stores the list
// and its size and sets a flag, and ZofGetUserList copies the list out once, then clears both the
// list and the flag.
struct UserFields {
    std::string_view name;
    std::string_view id;
    std::uint8_t group = 0;
    std::uint8_t finger = 0;
};

// The checks both add exports share: terminal, name, ID, group and finger.
std::optional<UserFields> checkNewUser(std::uint8_t terminal, std::uint8_t flag, const char* name,
                                       const char* userId, int group, int finger)
{
    const auto nameText = boundedText(name, kNameField);
    const auto id = digitUserId(userId);
    // Group and finger are checked after lowByte, so the limits (99 and 9) apply to that byte and
    // not to the full int.
    if (!isControllerAllOrServer(terminal, flag) || !nameText || !id || lowByte(group) > 99
        || lowByte(finger) > 9)
        return std::nullopt;
    return UserFields{*nameText, *id, lowByte(group), lowByte(finger)};
}

// Commands for every user, or for every controller, may keep the server busy for long.
WaitClass userWait(std::uint8_t terminal, std::string_view userId)
{
    // The match is case-insensitive and needs exactly three characters, so "all" counts but "ALLX"
    // does not.
    const bool allUsers = userId.size() == 3 && ::strncasecmp(userId.data(), "ALL", 3) == 0;
    return allUsers || terminal == 111 ? WaitClass::Long : WaitClass::Short;
}

// A template user ID: digits, at most 12, and not the number 0.
std::optional<std::uint64_t> templateUserId(const char* userId)
{
    const auto id = digitUserId(userId);
    if (!id)
        return std::nullopt;
    const std::uint64_t n = userIdNumber(*id);
    // An ID such as "000" passes the digit check but is refused here because its number is 0.
    if (n == 0)
        return std::nullopt;
    return n;
}

Reply requestTemplate(std::uint64_t id, std::uint8_t finger, std::size_t areaCapacity)
{
    // The ID is split across two fields: the low 32 bits go in value, bits 32 to 47 go in the low
    // half of length, and the finger goes in bits 16 to 23. For example, ID 5000000000
    // (0x12A05F200) with finger 3 gives value 0x2A05F200 and length 0x00030001.
    return sendCommand({.command = cmd::UserTemplate,
                        .value = static_cast<std::uint32_t>(id),
                        .length = static_cast<std::uint32_t>((id >> 32) & 0xFFFF) | std::uint32_t(finger) << 16,
                        .areaCapacity = areaCapacity});
}

bool readExactly(std::FILE* f, void* area, std::size_t n)
{
    // A short read, whether from end of file or an error, counts as failure.
    return std::fread(area, 1, n, f) == n;
}

// Writes the file beside its final place and moves it there, so that a failed write
// leaves an earlier file as it was. Templates are personal data: the file is the owner's.
bool writeFileReplacing(const std::string& path, std::span<const std::uint8_t> data)
{
    std::string temp = path + ".XXXXXX";
    // The temporary file sits in the same directory as the target, so the rename stays on one
    // filesystem.
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return false;
    std::size_t written = 0;
    while (written < data.size()) {
        const ssize_t n = ::write(fd, data.data() + written, data.size() - written);
        // A write interrupted by a signal is retried without counting anything as written.
        if (n < 0 && errno == EINTR)
            continue;
        // A zero-length write or any other error ends the loop, and the size check below then
        // fails.
        if (n <= 0)
            break;
        written += static_cast<std::size_t>(n);
    }
    // The rename runs only after every byte was written and the descriptor closed, so a reader
    // never sees a partial file at path.
    const bool ok = written == data.size() && ::close(fd) == 0 && ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}

}  // namespace

extern "C" ZOF_API int ZofAddUserFromFile(int flag, int terminal, const char* templatePath, const char* name,
                                          const char* userId, int group, int finger, int type)
{
    const std::uint8_t t = lowByte(terminal);
    const std::uint8_t f = lowByte(flag);
    const auto user = checkNewUser(t, f, name, userId, group, finger);
    if (!user || !templatePath)
        return ZOF_BAD_ARGUMENT;

    struct stat st{};
    // Checking with stat first gives a missing file its own error code, apart from a file that
    // exists but cannot be opened.
    if (::stat(templatePath, &st) != 0)
        return ZOF_NO_TEMPLATE_FILE;
    std::FILE* file = std::fopen(templatePath, "rbe");
    if (!file)
        return ZOF_TEMPLATE_FILE_ERROR;
    std::uint8_t sizeBytes[4] = {};
    std::array<std::uint8_t, kTemplateHeader> header{};
    std::vector<std::uint8_t> templ;
    bool ok = readExactly(file, sizeBytes, sizeof sizeBytes);
    // The file holds a 4-byte little-endian template size, then kTemplateHeader header bytes, then
    // the template itself. For example, bytes 00 02 00 00 give a size of 512.
    const auto size = static_cast<std::int32_t>(std::uint32_t(sizeBytes[0]) | std::uint32_t(sizeBytes[1]) << 8
                                                | std::uint32_t(sizeBytes[2]) << 16
                                                | std::uint32_t(sizeBytes[3]) << 24);
    // The size is read as signed, so a value with its top bit set turns negative and fails the
    // size >= 1 check.
    ok = ok && size >= 1 && size <= kMaxTemplateSize && readExactly(file, header.data(), header.size());
    if (ok) {
        templ.resize(static_cast<std::size_t>(size));
        ok = readExactly(file, templ.data(), templ.size());
    }
    std::fclose(file);
    if (!ok)
        return ZOF_TEMPLATE_FILE_ERROR;

    // The header read from the file is passed on unchanged, whereas ZofAddFpUser builds its header
    // from the user's fields.
    const auto record = userRecord(user->name, user->id, user->group, user->finger, lowByte(type), header, templ);
    return sendWithPayload(cmd::AddUser, t, f, record);
}

extern "C" ZOF_API int ZofAddFpUser(int flag, int terminal, int templateSize, const unsigned char* templ,
                                    const char* name, const char* userId, int group, int finger, int type)
{
    const std::uint8_t t = lowByte(terminal);
    const std::uint8_t f = lowByte(flag);
    const auto user = checkNewUser(t, f, name, userId, group, finger);
    if (!user || !templ || templateSize <= 0)
        return ZOF_BAD_ARGUMENT;
    const auto header = templateHeader(user->id, user->finger, user->group);
    const auto record = userRecord(user->name, user->id, user->group, user->finger, lowByte(type), header,
                                   {templ, static_cast<std::size_t>(templateSize)});
    return sendWithPayload(cmd::AddUser, t, f, record);
}

extern "C" ZOF_API int ZofDeleteUser(int flag, int terminal, const char* userId)
{
    const std::uint8_t t = lowByte(terminal);
    const std::uint8_t f = lowByte(flag);
    // The ID here is only length-checked with boundedText, not restricted to digits as in the add
    // exports.
    const auto id = boundedText(userId, kUserIdField);
    if (!isControllerAllOrServer(t, f) || !id)
        return ZOF_BAD_ARGUMENT;
    return sendWithPayload(cmd::DeleteUser, t, f, textField<kUserIdField>(*id));
}

extern "C" ZOF_API int ZofChangeUserType(int terminal, const char* userId, int type)
{
    const std::uint8_t t = lowByte(terminal);
    const auto id = boundedText(userId, kUserIdField);
    // Besides a controller or all controllers, terminal 100 is also accepted here.
    if (!(isControllerOrAll(t) || t == 100) || !id)
        return ZOF_BAD_ARGUMENT;
    std::array<std::uint8_t, kUserIdField + 1> payload{};
    const auto field = textField<kUserIdField>(*id);
    std::copy(field.begin(), field.end(), payload.begin());
    // Only the low four bits of the type are sent; for example, type 0x13 becomes 3.
    payload[kUserIdField] = lowByte(type) & 0x0F;
    // This goes through cmd::DeleteUser with flag 17 and a payload one byte longer than a
    // delete's.
    return sendWithPayload(cmd::DeleteUser, t, 17, payload, userWait(t, *id));
}

extern "C" ZOF_API int ZofSendUserFromZofToKel(int terminal, const char* userId)
{
    const std::uint8_t t = lowByte(terminal);
    const auto id = boundedText(userId, kUserIdField);
    if (!isControllerOrAll(t) || !id)
        return ZOF_BAD_ARGUMENT;
    return sendWithPayload(cmd::SendUser, t, 0, textField<kUserIdField>(*id), userWait(t, *id));
}

extern "C" ZOF_API int ZofIdentifyUser(const char* userId, int templateSize, const unsigned char* templ,
                                       char* outUserId)
{
    const auto id = boundedText(userId, kUserIdField);
    // A templateSize of 0 is allowed; the payload is then just the ID field.
    if (!id || templateSize < 0 || !templ || !outUserId)
        return ZOF_BAD_ARGUMENT;
    std::vector<std::uint8_t> payload(kUserIdField + static_cast<std::size_t>(templateSize));
    const auto field = textField<kUserIdField>(*id);
    std::copy(field.begin(), field.end(), payload.begin());
    std::copy(templ, templ + templateSize, payload.begin() + kUserIdField);
    const Reply reply = sendCommand({.command = cmd::Identify,
                                     .length = static_cast<std::uint32_t>(payload.size()),
                                     .payload = payload,
                                     .wait = WaitClass::Medium});
    if (reply.result == ZOF_OK) {
        const std::string found = identifiedUserId(parseFrame(reply.frame));
        // outUserId must hold at least 16 bytes; a longer ID is cut short and still ends with a
        // terminating null.
        std::snprintf(outUserId, 16, "%s", found.c_str());
    }
    return reply.result;
}

extern "C" ZOF_API int ZofGetKelUserToZof(int terminal, int b, int c, const char* userId, int d, int flag)
{
    const std::uint8_t t = lowByte(terminal);
    const auto id = digitUserId(userId);
    if (!isController(t) || !id)
        return ZOF_BAD_ARGUMENT;
    // Terminal, b, c and d fill bytes 0 to 3 of value; for example, t=5, b=1, c=2, d=3 gives
    // 0x03020105.
    const std::uint32_t value = t | std::uint32_t(lowByte(b)) << 8 | std::uint32_t(lowByte(c)) << 16
        | std::uint32_t(lowByte(d)) << 24;
    // The ID's digits are sent as they are, with no padding to a fixed field.
    return sendWithPayload(cmd::GetKelUser, value, lowByte(flag),
                           {reinterpret_cast<const std::uint8_t*>(id->data()), id->size()});
}

extern "C" ZOF_API int ZofGetSizeOfUserList(int terminal, int* outSize)
{
    const std::uint8_t t = lowByte(terminal);
    if (t > 100 || !outSize)
        return ZOF_BAD_ARGUMENT;
    Reply reply = sendCommand({.command = cmd::UserList, .value = t});
    auto& s = state();
    // A reply can arrive with a non-OK result. The held list is still cleared and the size
    // updated, but the error is returned and the size flag is left unchanged.
    if (reply.statusOk()) {
        // An answered request replaces whatever list was held before.
        s.userList.reset();
        s.userListSize = static_cast<std::int32_t>(parseFrame(reply.frame).length);
        if (reply.result == ZOF_OK)
            s.userList = std::move(reply.data);
    }
    if (reply.result != ZOF_OK)
        return reply.result;
    *outSize = s.userListSize;
    // This flag is what lets ZofGetUserList proceed, so the size must always be asked for first.
    s.userListSizeAsked = true;
    return ZOF_OK;
}

extern "C" ZOF_API int ZofGetUserList(unsigned char* buffer)
{
    if (!buffer)
        return ZOF_BAD_ARGUMENT;
    auto& s = state();
    if (!s.userListSizeAsked)
        return ZOF_NO_USER_LIST_SIZE;
    // A list size of zero or less is reported before the missing-list check, and the flag stays
    // set.
    if (s.userListSize <= 0)
        return ZOF_EMPTY_DATA;
    if (!s.userList)
        return ZOF_NO_USER_LIST;
    // buffer must have room for the size reported by the last ZofGetSizeOfUserList call.
    std::memcpy(buffer, s.userList->data(), s.userList->size());
    // The list can be copied out only once; a second copy needs a new size request.
    s.userList.reset();
    s.userListSizeAsked = false;
    return ZOF_OK;
}

extern "C" ZOF_API int ZofGetZofUserTemplateToFile(const char* userId, int finger, const char* path)
{
    const auto id = templateUserId(userId);
    const auto pathText = boundedText(path, kMaxPathLength);
    if (!id || lowByte(finger) > 9 || !pathText)
        return ZOF_BAD_ARGUMENT;
    auto& s = state();
    // The path is stored in the shared state before the request, and the write uses whatever value
    // that state holds once the reply arrives.
    s.templatePath = *pathText;
    // Here the area capacity is 0, unlike the kTemplateArea passed by the buffer variant.
    const Reply reply = requestTemplate(*id, lowByte(finger), 0);
    if (reply.result != ZOF_OK)
        return reply.result;
    // The whole reply is written to the file, including the kTemplateHead bytes that
    // ZofGetZofFpUserTemplate strips off.
    if (s.templatePath.empty() || !writeFileReplacing(s.templatePath, reply.data))
        return ZOF_TEMPLATE_FILE_ERROR;
    return ZOF_OK;
}

extern "C" ZOF_API int ZofGetZofFpUserTemplate(const char* userId, int finger, int* outSize,
                                               unsigned char* buffer)
{
    const auto id = templateUserId(userId);
    if (!id || lowByte(finger) > 9 || !outSize || !buffer)
        return ZOF_BAD_ARGUMENT;
    *outSize = 0;
    const Reply reply = requestTemplate(*id, lowByte(finger), kTemplateArea);
    // A reply of kTemplateHead bytes or fewer still returns its result, but with *outSize left at
    // 0 and buffer untouched.
    if (reply.result == ZOF_OK && reply.data.size() > kTemplateHead) {
        *outSize = static_cast<int>(reply.data.size() - kTemplateHead);
        std::memcpy(buffer, reply.data.data() + kTemplateHead, reply.data.size() - kTemplateHead);
    }
    return reply.result;
}
