// libFuzzer on the reassembly of length-prefixed messages with arbitrary
// read splits. The input is a list of reads, each a size byte and that
// many bytes of the stream (a size byte of 0xf0 or more stands for 4 KiB
// steps up to 64 KiB, so that reads as long as the socket's and messages
// across them come up). The messages cut from the reads must be those a
// plain parse of the whole stream finds, in order, and the buffer must never
// hold more than one incomplete message.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "net/MessageStream.h"

namespace {

// The rule, on the whole stream at once: a message is taken while more than
// its 2 length bytes remain and its payload is all there.
std::vector<std::string> Parse(const std::string& stream) {
    std::vector<std::string> messages;
    std::size_t at = 0;
    while (stream.size() - at > 2) {
        const std::size_t length =
            static_cast<std::uint8_t>(stream[at]) << 8 | static_cast<std::uint8_t>(stream[at + 1]);
        if (stream.size() - at - 2 < length) break;
        messages.push_back(stream.substr(at + 2, length));
        at += 2 + length;
    }
    return messages;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    host::MessageStream stream;
    std::vector<std::string> cut;
    std::string whole;
    std::size_t at = 0;
    while (at < size) {
        std::size_t length = data[at++];
        if (length >= 0xf0) length = (length - 0xef) * 4096;
        if (length > size - at) length = size - at;
        stream.Receive(data + at, length, [&cut](const std::uint8_t* payload, std::size_t n) {
            cut.emplace_back(reinterpret_cast<const char*>(payload), n);
        });
        whole.append(reinterpret_cast<const char*>(data + at), length);
        at += length;
        // At most the length bytes and all but one byte of the longest payload.
        if (stream.Buffered() > 2 + 65534) std::abort();
    }
    if (cut != Parse(whole)) std::abort();
    return 0;
}
