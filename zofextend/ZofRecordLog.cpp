// Record logs: have the server pull a controller's log, read the server's log entries for
// a date range (size, then data) and delete logs.

#include "zofextend/ZofExtend.h"
#include "zofextend/ZofLibrary.h"

#include <cstring>

using namespace att::zof;

namespace {

// Years must be 2005-2099. Months and days are checked only on their low byte, and 0 passes: month
// 268 has low byte 12 and is accepted. First and last are not compared.
bool validDayRange(int firstYear, int firstMonth, int firstDay, int lastYear, int lastMonth, int lastDay)
{
    const auto yearOk = [](int y) { return y >= 2005 && y <= 2099; };
    return yearOk(firstYear) && yearOk(lastYear) && lowByte(firstMonth) <= 12
        && lowByte(lastMonth) <= 12 && lowByte(firstDay) <= 31 && lowByte(lastDay) <= 31;
}

int sendDayRange(std::uint8_t command, std::uint8_t terminal, std::uint8_t flag, int firstYear,
                 int firstMonth, int firstDay, int lastYear, int lastMonth, int lastDay)
{
    // Months and days are cut to their low byte here as in the check. Years go whole to
    // dayRangePayload, which stores year - 2000.
    const auto range = dayRangePayload(firstYear, lowByte(firstMonth), lowByte(firstDay), lastYear,
                                       lowByte(lastMonth), lowByte(lastDay));
    // Any non-zero flag becomes sub-code 1.
    return sendWithPayload(command, terminal, flag != 0 ? 1 : 0, range, WaitClass::Long);
}

}  // namespace

extern "C" ZOF_API int ZofGetKelRALToZof(int terminal, int flag)
{
    const std::uint8_t t = lowByte(terminal);
    if (!isControllerOrAll(t))
        return ZOF_BAD_ARGUMENT;
    // The flag's low byte goes unchanged as the sub-code.
    return sendSimple(cmd::PullLog, t, lowByte(flag), WaitClass::Long);
}

extern "C" ZOF_API int ZofGetKelRALToZofByDayPeriods(int terminal, int firstYear, int firstMonth,
                                                     int firstDay, int lastYear, int lastMonth,
                                                     int lastDay, int flag)
{
    const std::uint8_t t = lowByte(terminal);
    if (!isControllerOrAll(t) || !validDayRange(firstYear, firstMonth, firstDay, lastYear, lastMonth, lastDay))
        return ZOF_BAD_ARGUMENT;
    return sendDayRange(cmd::PullLogDays, t, lowByte(flag), firstYear, firstMonth, firstDay, lastYear,
                        lastMonth, lastDay);
}

extern "C" ZOF_API int ZofDeleteRAL(int flag, int terminal)
{
    const std::uint8_t t = lowByte(terminal);
    const std::uint8_t f = lowByte(flag);
    // Terminal 100 (the server side) is accepted only with a non-zero flag.
    if (!isControllerAllOrServer(t, f))
        return ZOF_BAD_ARGUMENT;
    return sendSimple(cmd::DeleteLog, t, f, WaitClass::Long);
}

extern "C" ZOF_API int ZofDeleteRALByDayPeriods(int flag, int terminal, int firstYear, int firstMonth,
                                                int firstDay, int lastYear, int lastMonth, int lastDay)
{
    const std::uint8_t t = lowByte(terminal);
    const std::uint8_t f = lowByte(flag);
    if (!isControllerAllOrServer(t, f)
        || !validDayRange(firstYear, firstMonth, firstDay, lastYear, lastMonth, lastDay))
        return ZOF_BAD_ARGUMENT;
    return sendDayRange(cmd::DeleteLogDays, t, f, firstYear, firstMonth, firstDay, lastYear, lastMonth,
                        lastDay);
}

extern "C" ZOF_API int ZofGetRALSize(int year, int month, int day, int lastYear, int lastMonth,
                                     int lastDay, int* outSize)
{
    if (!outSize)
        return ZOF_BAD_ARGUMENT;
    // value packs the first year in 16 bits, then month and day; length keeps only the low byte of
    // the last year. Example: 2024-03-05 gives value 0x07E80305, and a last year of 2024 goes as
    // 0xE8.
    const std::uint32_t value = static_cast<std::uint32_t>(year & 0xFFFF) << 16
        | std::uint32_t(lowByte(month)) << 8 | lowByte(day);
    const std::uint32_t length = std::uint32_t(lowByte(lastYear)) << 16
        | std::uint32_t(lowByte(lastMonth)) << 8 | lowByte(lastDay);
    // Sub-code 0 with the short wait: the reply frame's length field carries the entry count, and
    // no data follows.
    const Reply reply = sendCommand({.command = cmd::LogData, .value = value, .length = length});
    if (reply.result != ZOF_OK)
        return reply.result;
    const std::uint32_t count = parseFrame(reply.frame).length;
    // kMaxLogEntries is kMaxLogBytes / 17, so count * 17 stays within 64 MiB and fits in an int.
    // On this return and the one above, the stored count and flag keep their previous values.
    if (count > kMaxLogEntries)
        return ZOF_RECEIVE_FAILED;  // more than the library takes in one transfer
    auto& s = state();
    s.logCount = count;
    s.logSizeAsked = true;
    *outSize = static_cast<int>(count * kLogEntrySize);
    return ZOF_OK;
}

// The copy writes reply.data.size() bytes, which on success is logCount * 17, the size last
// reported by ZofGetRALSize.
extern "C" ZOF_API int ZofGetRALData(unsigned char* buffer, int flag)
{
    if (!buffer)
        return ZOF_BAD_ARGUMENT;
    auto& s = state();
    if (!s.logSizeAsked)
        return ZOF_NO_LOG_SIZE;
    // Nothing is sent here, and logSizeAsked stays set, so this result repeats until the next size
    // request.
    if (s.logCount == 0)
        return ZOF_NO_LOG_ENTRIES;
    // A non-zero flag picks sub-code 2 and zero picks sub-code 1. readReply reads exactly logBytes
    // after the frame.
    const Reply reply = sendCommand({.command = cmd::LogData,
                                     .subCode = static_cast<std::uint8_t>(lowByte(flag) != 0 ? 2 : 1),
                                     .wait = WaitClass::Long,
                                     .logBytes = s.logCount * kLogEntrySize});
    // Every data request needs a size request before it, whatever became of this one.
    s.logSizeAsked = false;
    // On failure the buffer is left untouched.
    if (reply.result == ZOF_OK)
        std::memcpy(buffer, reply.data.data(), reply.data.size());
    return reply.result;
}
