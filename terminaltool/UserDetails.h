#pragma once
// The user details asked before an enrolment or a verification on a terminal, and their
// checks.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <variant>

namespace att::terminaltool {

// "0 - Left thumb" ... "9 - Right little finger"; the position is the finger number.
const QStringList& fingerList();

// What the dialog holds.
struct UserDetailsInput {
    bool enrol = false;
    QString uid;
    QString group;
    int finger = -1;         // list position; -1: none chosen
    int securityLevel = 2;   // 0-3 (enrolment)
    bool vip = true;         // (enrolment)
};

// What the terminal is asked with.
struct UserRequest {
    QString uid;  // trimmed, 1-12 digits, not all zeros (1 to 999999999999)
    std::uint8_t group = 0;
    std::uint8_t finger = 0;
    std::uint8_t flags = 0;  // enrolment: the security level, plus 4 for a VIP
    QString fingerName;      // "Left thumb"
    bool operator==(const UserRequest&) const = default;
};

// The first failing check's message, or the request.
std::variant<QString, UserRequest> checkUserDetails(const UserDetailsInput& input);

// The user ID of an identify answer: bytes 0-11 up to the first byte 0.
QString identifiedUser(const unsigned char* answer);

}  // namespace att::terminaltool
