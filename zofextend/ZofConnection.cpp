// Connecting to the server, logging in and closing the connection.

#include "zofextend/ZofExtend.h"
#include "zofextend/ZofLibrary.h"

#include <cstring>

using namespace att::zof;

namespace {

bool validPort(int port)
{
    // 0 and values above 65535 cannot fit the 16-bit port and are refused.
    return port >= 1 && port <= 65535;
}

int connectTo(const char* host, int port)
{
    auto& s = state();
    // The host as given is stored first; connectToHost replaces it with the normalised form once
    // the name resolves.
    s.port = port;
    s.host = host;
    return connectToHost(s.host, s.port);
}

void forgetSizeRequests()
{
    // After a new connection, log or user-list data needs a fresh size request.
    state().logSizeAsked = false;
    state().userListSizeAsked = false;
}

}  // namespace

extern "C" ZOF_API int ZofInitialize(const char* host, int port)
{
    forgetSizeRequests();
    // Here a null or overlong host, or a bad port, returns ZOF_CONNECT_FAILED, not
    // ZOF_BAD_ARGUMENT.
    if (!boundedText(host, kMaxHostLength) || !validPort(port))
        return ZOF_CONNECT_FAILED;
    return connectTo(host, port);
}

extern "C" ZOF_API int ZofInitializeWithPassword(const char* host, int port, const char* password)
{
    const auto hostText = boundedText(host, kMaxHostLength);
    const auto pwd = boundedText(password, kMaxPasswordLength);
    // Empty as well as missing or overlong host and password are refused before any state changes.
    if (!hostText || hostText->empty() || !pwd || pwd->empty())
        return ZOF_BAD_ARGUMENT;
    // A login code set wrongly is the caller's setting out of range: nothing is sent.
    const std::optional<LoginCode> code = loginCodeSetting();
    if (!code)
        return ZOF_BAD_ARGUMENT;
    // This comes after the argument checks, so bad arguments keep the earlier size requests.
    forgetSizeRequests();
    if (!validPort(port) || connectTo(host, port) != ZOF_OK)
        return ZOF_CONNECT_FAILED;

    std::vector<std::uint8_t> payload = loginPayload(*pwd, *code);
    const int result = sendWithPayload(cmd::Login, 0, 0, payload);
    ::explicit_bzero(payload.data(), payload.size());
    // The result is the login reply's result, or the send or connection error.
    return result;
}

extern "C" ZOF_API int ZofTerminate(void)
{
    // Returns ZOF_OK even when no connection was open.
    closeConnection();
    return ZOF_OK;
}
