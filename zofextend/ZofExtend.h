#ifndef ZOFEXTEND_H
#define ZOFEXTEND_H
/* ZofExtend: the client library of the terminal system's server.
 *
 * One TCP connection and one set of transfer state per process. Calls come from one
 * thread, one after the other; each blocks until the server's reply (and any data after
 * it) has arrived or its wait has run out. Every function returns 0 on success or one of
 * the codes below; a failure at the socket level returns the system's error number
 * (errno), and a reply that the server marks as failed returns the server's own code.
 *
 * The wait bounds the whole call, from sending the command to the last byte of the reply
 * and its data: 600 s for pulling, reading and deleting record logs (not the size
 * request) and for changing a user's type or sending a user to a controller for all users
 * ("ALL") or all controllers (111); 60 s for identifying and for initialising a
 * controller; 6 s for every other command. A call whose data at 32 KiB (32768 bytes) a
 * second would take longer than its wait - the record-log data after its size request, a
 * user list or a template after the reply that announces it - waits as long as that rate
 * needs for it (a record log of 64 MB, the most taken: 2048 s). A reply that stalls for
 * 10 s ends sooner. A reply, or its data, that has not arrived whole when the wait runs
 * out returns ZOF_NO_REPLY (a command that cannot be sent within it, ETIMEDOUT), and the
 * library closes the connection, since the rest of the reply would be taken for the next
 * one: later calls return ENOTCONN until ZofInitialize connects again. A partial reply
 * never returns success.
 *
 * Texts are zero-terminated single-byte strings. Numbers are 32-bit; of the byte-sized
 * ones (terminal, flag, group, finger, type, month, day, hour, minute and the like) only
 * the low byte is used. */

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define ZOF_API __attribute__((visibility("default")))
#else
#define ZOF_API
#endif

enum {
    ZOF_OK = 0,
    ZOF_CONNECT_FAILED = -1,       /* initialisation: the connection was not made */
    ZOF_NO_REPLY = 2001,           /* no reply, or no more data, within the wait */
    ZOF_NO_LOG_ENTRIES = 2009,     /* log data asked while the last size counted none */
    ZOF_NO_LOG_SIZE = 2010,        /* log data asked without a size request before it */
    ZOF_NO_USER_LIST = 2014,       /* user list asked while no list is held */
    ZOF_EMPTY_DATA = 2015,         /* the reply announces data of length 0 */
    ZOF_RECEIVE_FAILED = 2017,     /* the reply or its data could not be received */
    ZOF_BAD_ARGUMENT = 2020,       /* an argument is out of range or missing */
    ZOF_NO_TEMPLATE_FILE = 2021,   /* the template file to read does not exist */
    ZOF_TEMPLATE_FILE_ERROR = 2022,/* template file unreadable/unwritable, bad size, no path */
    ZOF_NO_USER_LIST_SIZE = 2030,  /* user list asked without a size request before it */
    ZOF_STATUS_BASE = 932          /* identify (and failed replies without a code): status + 932 */
};

/* Connection */
ZOF_API int ZofInitialize(const char* host, int port);
ZOF_API int ZofInitializeWithPassword(const char* host, int port, const char* password);
ZOF_API int ZofTerminate(void);

/* Record logs */
ZOF_API int ZofGetKelRALToZof(int terminal, int flag);
ZOF_API int ZofGetKelRALToZofByDayPeriods(int terminal, int firstYear, int firstMonth, int firstDay,
                                          int lastYear, int lastMonth, int lastDay, int flag);
ZOF_API int ZofGetRALSize(int year, int month, int day, int lastYear, int lastMonth, int lastDay,
                          int* outSize);
ZOF_API int ZofGetRALData(unsigned char* buffer, int flag);
ZOF_API int ZofDeleteRAL(int flag, int terminal);
ZOF_API int ZofDeleteRALByDayPeriods(int flag, int terminal, int firstYear, int firstMonth,
                                     int firstDay, int lastYear, int lastMonth, int lastDay);

/* Users and templates */
ZOF_API int ZofAddUserFromFile(int flag, int terminal, const char* templatePath, const char* name,
                               const char* userId, int group, int finger, int type);
ZOF_API int ZofAddFpUser(int flag, int terminal, int templateSize, const unsigned char* templ,
                         const char* name, const char* userId, int group, int finger, int type);
ZOF_API int ZofDeleteUser(int flag, int terminal, const char* userId);
ZOF_API int ZofChangeUserType(int terminal, const char* userId, int type);
ZOF_API int ZofSendUserFromZofToKel(int terminal, const char* userId);
ZOF_API int ZofIdentifyUser(const char* userId, int templateSize, const unsigned char* templ,
                            char* outUserId /* room for 16 bytes */);
ZOF_API int ZofGetKelUserToZof(int terminal, int b, int c, const char* userId, int d, int flag);
ZOF_API int ZofGetSizeOfUserList(int terminal, int* outSize);
ZOF_API int ZofGetUserList(unsigned char* buffer);
ZOF_API int ZofGetZofUserTemplateToFile(const char* userId, int finger, const char* path);
ZOF_API int ZofGetZofFpUserTemplate(const char* userId, int finger, int* outSize,
                                    unsigned char* buffer /* room for 7980 bytes */);

/* Controller settings */
ZOF_API int ZofSetKel(int flag, int terminal, const char* address);
ZOF_API int ZofSetKelWithPorts(int terminal, const char* address, int firstPort, int secondPort);
ZOF_API int ZofSetGroup(int flag, int terminal, const char* group);
ZOF_API int ZofSecurityLevel(int setFlag, int b, int terminal, unsigned char* level);
ZOF_API int ZofAddDenialSetting(int terminal, int subCode, int number, const char* userId,
                                int startMonth, int startDay, int startWeekday, int startHour,
                                int startMinute, int endMonth, int endDay, int endWeekday,
                                int endHour, int endMinute);
ZOF_API int ZofEditDenialSetting(int terminal, int kind, int n, int number, const char* userId);
ZOF_API int ZofUnlockKel(int terminal);
ZOF_API int ZofInitKel(int terminal);
ZOF_API int ZofSyncTimeKel(int terminal, int mode, unsigned char* value);
ZOF_API int ZofAddPOU(int flag, int terminal, const char* name, const char* userId, int type,
                      const char* code);
ZOF_API int ZofSetQM61Settings(int mode, int terminal, int a, int b, int c,
                               unsigned char* startHour, unsigned char* startMinute,
                               unsigned char* endHour, unsigned char* endMinute);
ZOF_API int ZofTurnOffQM61Alarm(int terminal);

#ifdef __cplusplus
}
#endif

#endif
