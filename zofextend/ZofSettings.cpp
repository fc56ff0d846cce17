// Controller settings through the server: network address and group text, security
// level, denial settings, unlock and initialise, time synchronisation, code users and the
// alarm times of the QM61 model.

#include "zofextend/ZofExtend.h"
#include "zofextend/ZofLibrary.h"

#include <cstring>

using namespace att::zof;

namespace {

constexpr std::size_t kMaxAddressText = 16;

// The span borrows the text's characters, so the text must outlive the send.
std::span<const std::uint8_t> bytesOf(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A controller address: present, at most 16 characters, in the protocol's dotted form.
std::optional<std::string> controllerAddress(const char* address)
{
    const auto text = boundedText(address, kMaxAddressText);
    if (!text)
        return std::nullopt;
    return checkIpAddress(*text);
}

// Flag 0 clears a setting: one controller or all of them, sub-code 1, no payload.
int clearSetting(std::uint8_t command, std::uint8_t terminal)
{
    // Clearing accepts terminal 111 (all controllers), while setting needs a single controller.
    if (!isControllerOrAll(terminal))
        return ZOF_BAD_ARGUMENT;
    return sendSimple(command, terminal, 1);
}

struct DayTime {
    std::uint8_t month, day, weekday, hour, minute;
};

bool validDayTime(const DayTime& t)
{
    const std::uint8_t maxDay = t.month == 2 ? 29 : 31;
    return t.month <= 12 && t.day <= maxDay && t.weekday <= 7 && t.hour <= 23 && t.minute <= 59;
}

}  // namespace

extern "C" ZOF_API int ZofSetKel(int flag, int terminal, const char* address)
{
    const std::uint8_t t = lowByte(terminal);
    // Flag 0 clears without looking at the address, even when it is null.
    if (lowByte(flag) == 0)
        return clearSetting(cmd::SetKel, t);
    const auto normal = controllerAddress(address);
    if (!isController(t) || !normal)
        return ZOF_BAD_ARGUMENT;
    return sendWithPayload(cmd::SetKel, t, 0, bytesOf(*normal));
}

extern "C" ZOF_API int ZofSetKelWithPorts(int terminal, const char* address, int firstPort, int secondPort)
{
    const std::uint8_t t = lowByte(terminal);
    const auto normal = controllerAddress(address);
    const auto portOk = [](int p) { return p >= 1 && p <= 65535; };
    // Each port fits in 16 bits. firstPort sits above the terminal in value: terminal 3 with port
    // 4370 (0x1112) gives 0x111203.
    if (!isController(t) || !normal || !portOk(firstPort) || !portOk(secondPort))
        return ZOF_BAD_ARGUMENT;
    // The payload's length is the low byte of the length field; the second port rides above it.
    return sendCommand({.command = cmd::SetKel,
                        .value = t | static_cast<std::uint32_t>(firstPort) << 8,
                        .length = static_cast<std::uint32_t>(normal->size())
                            | static_cast<std::uint32_t>(secondPort) << 8,
                        .subCode = 2,
                        .payload = bytesOf(*normal)})
        .result;
}

extern "C" ZOF_API int ZofSetGroup(int flag, int terminal, const char* group)
{
    const std::uint8_t t = lowByte(terminal);
    if (lowByte(flag) == 0)
        return clearSetting(cmd::SetGroup, t);
    // A null or empty group is refused. The payload is the text without its terminating zero.
    if (!isController(t) || !group || group[0] == '\0')
        return ZOF_BAD_ARGUMENT;
    return sendWithPayload(cmd::SetGroup, t, 0, bytesOf(group));
}

extern "C" ZOF_API int ZofSecurityLevel(int setFlag, int b, int terminal, unsigned char* level)
{
    const std::uint8_t t = lowByte(terminal);
    const bool serverSide = lowByte(b) != 0;
    // Terminal 100 passes here in both modes; the read branch narrows it further.
    if (!level || !(isControllerOrAll(t) || t == 100))
        return ZOF_BAD_ARGUMENT;
    if (lowByte(setFlag) == 0) {
        // Reading: the server side (b non-zero) must name terminal 100, and a controller read must
        // name 0-99, so terminal 111 cannot be read.
        if (serverSide ? t != 100 : !isController(t))
            return ZOF_BAD_ARGUMENT;
        const Reply reply = sendCommand({.command = cmd::SecurityLevel,
                                         .value = t,
                                         .subCode = static_cast<std::uint8_t>(serverSide ? 1 : 0)});
        if (reply.result == ZOF_OK)
            *level = reply.frame[6];
        return reply.result;
    }
    // Setting: levels 0-3 go in the length field, with sub-code 17 for the server side and 16
    // otherwise. Terminals 111 and 100 both pass, whatever b says.
    if (*level > 3)
        return ZOF_BAD_ARGUMENT;
    return sendCommand({.command = cmd::SecurityLevel,
                        .value = t,
                        .length = *level,
                        .subCode = static_cast<std::uint8_t>(serverSide ? 17 : 16)})
        .result;
}

extern "C" ZOF_API int ZofAddDenialSetting(int terminal, int subCode, int number, const char* userId,
                                           int startMonth, int startDay, int startWeekday, int startHour,
                                           int startMinute, int endMonth, int endDay, int endWeekday,
                                           int endHour, int endMinute)
{
    const std::uint8_t t = lowByte(terminal);
    // A null user ID passes as empty. Non-digits or more than 12 digits fail.
    const auto id = digitUserId(userId, true);
    DayTime start{lowByte(startMonth), lowByte(startDay), lowByte(startWeekday), lowByte(startHour),
                  lowByte(startMinute)};
    DayTime end{lowByte(endMonth), lowByte(endDay), lowByte(endWeekday), lowByte(endHour), lowByte(endMinute)};
    // Month 0 and day 0 pass validDayTime, so a time can be given by weekday alone. February
    // allows up to 29 days.
    if (!isControllerOrAll(t) || lowByte(number) > 99 || !id || !validDayTime(start) || !validDayTime(end))
        return ZOF_BAD_ARGUMENT;
    // A date given by month and day needs no weekday.
    for (DayTime* d : {&start, &end})
        if (d->month != 0 && d->day != 0)
            d->weekday = 0;

    // Body: number (1 byte), user ID field (12), then month, day, weekday, hour and minute for
    // start and end (10), 23 bytes in all.
    std::array<std::uint8_t, 23> body{};
    body[0] = lowByte(number);
    const auto field = textField<kUserIdField>(*id);
    std::copy(field.begin(), field.end(), body.begin() + 1);
    std::size_t i = 13;
    for (const DayTime& d : {start, end})
        for (std::uint8_t v : {d.month, d.day, d.weekday, d.hour, d.minute})
            body[i++] = v;
    return sendWithPayload(cmd::Denial, t, lowByte(subCode), body);
}

extern "C" ZOF_API int ZofEditDenialSetting(int terminal, int kind, int n, int number, const char* userId)
{
    const std::uint8_t t = lowByte(terminal);
    const std::uint8_t num = lowByte(number);
    const auto id = digitUserId(userId, true);
    // number may also be 111. The sub-code is 16 * (kind + 1) + n, so kind 1 with n 2 gives 34.
    if (!isControllerOrAll(t) || !(num <= 99 || num == 111) || !id || lowByte(kind) > 2 || lowByte(n) > 2)
        return ZOF_BAD_ARGUMENT;
    std::array<std::uint8_t, 1 + kUserIdField> body{};
    body[0] = num;
    const auto field = textField<kUserIdField>(*id);
    std::copy(field.begin(), field.end(), body.begin() + 1);
    return sendWithPayload(cmd::Denial, t, static_cast<std::uint8_t>(16 * (lowByte(kind) + 1) + lowByte(n)), body);
}

extern "C" ZOF_API int ZofUnlockKel(int terminal)
{
    const std::uint8_t t = lowByte(terminal);
    if (!isController(t))
        return ZOF_BAD_ARGUMENT;
    return sendSimple(cmd::Unlock, t);
}

extern "C" ZOF_API int ZofInitKel(int terminal)
{
    const std::uint8_t t = lowByte(terminal);
    if (!isController(t))
        return ZOF_BAD_ARGUMENT;
    // Initialising uses the medium wait of 60 seconds; the other simple settings here use the
    // short one.
    return sendSimple(cmd::InitKel, t, 0, WaitClass::Medium);
}

extern "C" ZOF_API int ZofTurnOffQM61Alarm(int terminal)
{
    const std::uint8_t t = lowByte(terminal);
    if (!isController(t))
        return ZOF_BAD_ARGUMENT;
    // Sub-code 3 lies outside the 0-2 that ZofSetQM61Settings accepts, and no times are sent.
    return sendSimple(cmd::Alarm, t, 3);
}

extern "C" ZOF_API int ZofSyncTimeKel(int terminal, int mode, unsigned char* value)
{
    const std::uint8_t t = lowByte(terminal);
    const std::uint8_t m = lowByte(mode);
    if (!value || m > 2 || !isControllerOrAll(t))
        return ZOF_BAD_ARGUMENT;
    // Only an all-controllers request in mode 1 or 2 sends *value (0-24) in the length field;
    // other cases send 0 there.
    const bool carriesByte = t == 111 && m != 0;
    if (carriesByte && *value > 24)
        return ZOF_BAD_ARGUMENT;
    const Reply reply = sendCommand({.command = cmd::SyncTime,
                                     .value = t,
                                     .length = carriesByte ? *value : 0u,
                                     .subCode = m});
    // In mode 0 the reply's byte 6 overwrites *value.
    if (reply.result == ZOF_OK && m == 0)
        *value = reply.frame[6];
    return reply.result;
}

extern "C" ZOF_API int ZofAddPOU(int flag, int terminal, const char* name, const char* userId, int type,
                                 const char* code)
{
    const std::uint8_t t = lowByte(terminal);
    const std::uint8_t f = lowByte(flag);
    // The name may be up to 64 characters and the code up to 6; both must be present. The ID must
    // be digits.
    const auto nameText = boundedText(name, kNameField);
    const auto id = digitUserId(userId);
    const auto codeText = boundedText(code, 6);
    if (!isControllerAllOrServer(t, f) || lowByte(type) > 99 || !nameText || !id || !codeText)
        return ZOF_BAD_ARGUMENT;
    // 78 fixed bytes plus the code: name 0-63, ID 64-75, type 76, code length 77, and the code
    // from 78. A 4-character code gives 82 bytes.
    std::vector<std::uint8_t> record(kNameField + kUserIdField + 2 + codeText->size(), 0);
    const auto nameField = textField<kNameField>(*nameText);
    const auto idField = textField<kUserIdField>(*id);
    std::copy(nameField.begin(), nameField.end(), record.begin());
    std::copy(idField.begin(), idField.end(), record.begin() + kNameField);
    record[76] = lowByte(type);
    record[77] = static_cast<std::uint8_t>(codeText->size());
    std::copy(codeText->begin(), codeText->end(), record.begin() + 78);
    // The flag goes as the sub-code, which is also what lets terminal 100 through the check above.
    return sendWithPayload(cmd::AddCodeUser, t, f, record);
}

extern "C" ZOF_API int ZofSetQM61Settings(int mode, int terminal, int a, int b, int c, unsigned char* startHour,
                                          unsigned char* startMinute, unsigned char* endHour,
                                          unsigned char* endMinute)
{
    const std::uint8_t t = lowByte(terminal);
    const std::uint8_t m = lowByte(mode);
    // All four pointers are required in every mode, because each mode validates them and mode 0
    // also writes them.
    if (!startHour || !startMinute || !endHour || !endMinute)
        return ZOF_BAD_ARGUMENT;
    if (!isController(t) || m > 2 || lowByte(a) > 1 || lowByte(b) > 6 || lowByte(c) > 3 || *startHour > 23
        || *endHour > 23 || *startMinute > 59 || *endMinute > 59)
        return ZOF_BAD_ARGUMENT;
    // Mode 1 needs the end strictly after the start on the same day: 08:30 to 08:30 (510 minutes
    // each) is refused.
    if (m == 1 && *endHour * 60 + *endMinute <= *startHour * 60 + *startMinute)
        return ZOF_BAD_ARGUMENT;
    // value packs terminal, a, b and c one per byte. times packs start minute, start hour, end
    // minute and end hour from the low byte up, so 08:30-17:00 gives 0x1100081E.
    const std::uint32_t value = t | std::uint32_t(lowByte(a)) << 8 | std::uint32_t(lowByte(b)) << 16
        | std::uint32_t(lowByte(c)) << 24;
    const std::uint32_t times = std::uint32_t(*startMinute) | std::uint32_t(*startHour) << 8
        | std::uint32_t(*endMinute) << 16 | std::uint32_t(*endHour) << 24;
    const Reply reply = sendCommand({.command = cmd::Alarm, .value = value, .length = times, .subCode = m});
    // Mode 0 reads the times back from bytes 6-9, the length field, in the same order they were
    // packed.
    if (reply.result == ZOF_OK && m == 0) {
        *startMinute = reply.frame[6];
        *startHour = reply.frame[7];
        *endMinute = reply.frame[8];
        *endHour = reply.frame[9];
    }
    return reply.result;
}
