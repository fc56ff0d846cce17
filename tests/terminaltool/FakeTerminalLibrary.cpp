// A native terminal library for the loader's test: every routine answers a fixed value
// that tells which routine ran and with what.

#include <cstdint>
#include <cstring>

extern "C" {

__attribute__((visibility("default"))) std::int32_t Qm44Initialize(std::uint32_t* h, const char* address, std::int32_t port)
{
    *h = 7;
    return std::strcmp(address, "10.0.0.7") == 0 && port == 5001 ? 0 : 48;
}
// Returns 0 only for handle 7, and 71 for any other handle.
__attribute__((visibility("default"))) std::int32_t Qm44Terminate(std::uint32_t h) { return h == 7 ? 0 : 71; }
__attribute__((visibility("default"))) std::int32_t Qm44GetLogSize(std::uint32_t, std::uint32_t* size)
{
    *size = 32;
    return 0;
}
__attribute__((visibility("default"))) std::int32_t Qm44GetLogData(std::uint32_t, std::uint32_t size, unsigned char* b)
{
    // Fills exactly size bytes with 0xAB, so the buffer has to hold size bytes.
    std::memset(b, 0xAB, size);
    return 0;
}
__attribute__((visibility("default"))) std::int32_t Qm44EraseLogData(std::uint32_t) { return 1; }
__attribute__((visibility("default"))) std::int32_t Qm44ExchangeKey(std::uint32_t) { return 2; }
__attribute__((visibility("default"))) std::int32_t Qm44OpenDoor(std::uint32_t) { return 3; }
__attribute__((visibility("default"))) std::int32_t Qm44CheckFinger(std::uint32_t) { return 65; }
__attribute__((visibility("default"))) std::int32_t Qm44CaptureImage(std::uint32_t) { return 4; }
__attribute__((visibility("default"))) std::int32_t Qm44DownloadRawImage(std::uint32_t, unsigned char* b)
{
    // Writes only the last byte of a 320 × 480 frame, index 153599, so the buffer has to be 153600
    // bytes long.
    b[320 * 480 - 1] = 9;
    return 5;
}
__attribute__((visibility("default"))) std::int32_t Qm44ProcessImage(std::uint32_t) { return 6; }
// For example, sample 2 answers 12.
__attribute__((visibility("default"))) std::int32_t Qm44StoreSample(std::uint32_t, std::int32_t sample) { return 10 + sample; }
__attribute__((visibility("default"))) std::int32_t Qm44StoreTemplate(std::uint32_t, const char* id, std::uint8_t group,
                                                                      std::uint8_t finger, std::uint8_t flags)
{
    // For id A1, the answer packs the arguments as decimal digits: group 1, finger 2 and flags 3
    // give 123. Any other id gives -1.
    return std::strcmp(id, "A1") == 0 ? group * 100 + finger * 10 + flags : -1;
}
__attribute__((visibility("default"))) std::int32_t Qm44Verify(std::uint32_t, const char* id, std::uint8_t group,
                                                               std::uint8_t finger)
{
    // For id A1, group 1 and finger 2 give 12; any other id gives -1.
    return std::strcmp(id, "A1") == 0 ? group * 10 + finger : -1;
}
__attribute__((visibility("default"))) std::int32_t Qm44Identify(std::uint32_t, unsigned char* b)
{
    // Copies 17 bytes, the 16 characters and their terminating zero, so the buffer has to hold 17
    // bytes.
    std::memcpy(b, "123456789012XXXX", 17);
    return 0;
}
}
