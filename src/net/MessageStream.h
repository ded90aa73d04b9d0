#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace host {

// The reassembly buffer of a connection: the bytes read so far, cut into
// messages of a 2-byte big-endian payload length and the payload. It keeps
// at most one incomplete message (under 64 KiB), whatever the peer sends.
class MessageStream {
public:
    // Appends the bytes read and passes the payload of each message they
    // complete to onMessage(const std::uint8_t*, std::size_t), in order. A
    // message is taken only while more than its 2 length bytes are buffered,
    // so one with an empty payload waits for a byte after it.
    template <class F>
    void Receive(const std::uint8_t* data, std::size_t size, F&& onMessage) {
        if (mBytes.empty()) {
            // Most reads end on a message boundary: cut them where they are.
            const std::size_t used = Cut(data, size, onMessage);
            mBytes.assign(data + used, data + size);
            return;
        }
        mBytes.insert(mBytes.end(), data, data + size);
        const std::size_t used = Cut(mBytes.data(), mBytes.size(), onMessage);
        mBytes.erase(mBytes.begin(), mBytes.begin() + static_cast<std::ptrdiff_t>(used));
    }

    // The bytes of the incomplete message held.
    std::size_t Buffered() const { return mBytes.size(); }

private:
    // Passes on the complete messages at the start of the bytes; gives how
    // many bytes they took.
    template <class F>
    static std::size_t Cut(const std::uint8_t* bytes, std::size_t size, F& onMessage) {
        std::size_t at = 0;
        while (size - at > 2) {
            const std::size_t length = std::size_t{bytes[at]} << 8 | bytes[at + 1];
            if (size - at - 2 < length) break;
            onMessage(bytes + at + 2, length);
            at += 2 + length;
        }
        return at;
    }

    std::vector<std::uint8_t> mBytes;
};

}  // namespace host
