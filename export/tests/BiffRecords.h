// Splits BIFF bytes into records, for the tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace qx::test {

// A record as read back, with readers for the cell layout the writer uses: row at body offset 0,
// column at 2, three attribute bytes, then a number's double from offset 7, or a label's length
// byte at 7 with its text from 8.
struct TBiffRecord {
    std::uint16_t id = 0;
    std::string body;
    // Little-endian 16-bit word at byte offset at; at + 1 must lie inside the body.
    std::uint16_t Word(std::size_t at) const {
        return static_cast<std::uint16_t>(static_cast<unsigned char>(body[at]) |
                                          static_cast<unsigned char>(body[at + 1]) << 8);
    }
    double Number() const {
        double v;
        // Copied bytewise because offset 7 has no alignment for a double.
        std::memcpy(&v, body.data() + 7, 8);
        return v;
    }
    std::string Label() const { return body.substr(8, static_cast<unsigned char>(body[7])); }
};

// nullopt when the bytes do not split into whole records.
inline std::optional<std::vector<TBiffRecord>> SplitRecords(const std::string& bytes) {
    std::vector<TBiffRecord> records;
    std::size_t at = 0;
    while (at < bytes.size()) {
        // Fewer than four bytes left cannot hold an identifier and a length, so trailing bytes
        // fail the split.
        if (bytes.size() - at < 4) return std::nullopt;
        TBiffRecord r;
        r.id = static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                          static_cast<unsigned char>(bytes[at + 1]) << 8);
        const std::size_t length = static_cast<unsigned char>(bytes[at + 2]) |
                                   static_cast<unsigned char>(bytes[at + 3]) << 8;
        // The declared body length is compared with the bytes left after the header; a body
        // running past the end fails the split.
        if (bytes.size() - at - 4 < length) return std::nullopt;
        r.body = bytes.substr(at + 4, length);
        records.push_back(std::move(r));
        at += 4 + length;
    }
    return records;
}

// A sink that takes `limit` bytes and then fails.
class TFailingSink final : public TByteSink {
public:
    explicit TFailingSink(std::size_t limit) : limit_(limit) {}
    // Keeps at most what is left of the limit and reports failure when the piece did not fit
    // whole: with limit 1000 and 990 kept, a 20-byte piece keeps 10 and returns false. Since
    // written never passes the limit, room cannot underflow.
    bool Write(const char* data, std::size_t size) override {
        const std::size_t room = limit_ - written.size();
        written.append(data, size < room ? size : room);
        return size <= room;
    }
    std::string ErrorText() const override { return "disk full"; }
    std::string written;

private:
    std::size_t limit_;
};

}  // namespace qx::test
