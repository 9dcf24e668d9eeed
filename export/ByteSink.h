// Where the exporters' bytes go: a sink that takes whole runs of bytes and
// says when it could not, and a buffered writer over it that raises
// EInOutError on the first failure. A file sink, a text sink for tests and
// a device sink at the Qt boundary (pages/ChartTabExport.cpp) implement it.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qx {

// An output could not be created or written.
class EInOutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TByteSink {
public:
    virtual ~TByteSink() = default;
    // Writes all size bytes, or returns false.
    virtual bool Write(const char* data, std::size_t size) = 0;
    // Completes the output (a file is closed); false when that fails.
    virtual bool Finish() { return true; }
    // Why the last Write or Finish failed.
    virtual std::string ErrorText() const = 0;
};

// A file created (or truncated) for binary writing.
class TFileSink final : public TByteSink {
public:
    // Raises EInOutError when the file cannot be created.
    explicit TFileSink(const std::string& fileName);
    ~TFileSink() override;
    TFileSink(const TFileSink&) = delete;
    TFileSink& operator=(const TFileSink&) = delete;

    bool Write(const char* data, std::size_t size) override;
    bool Finish() override;
    std::string ErrorText() const override { return error_; }

private:
    int fd_ = -1;
    std::string fileName_;
    std::string error_;
};

// Appends to a string.
class TStringSink final : public TByteSink {
public:
    explicit TStringSink(std::string& out) : out_(out) {}
    bool Write(const char* data, std::size_t size) override {
        out_.append(data, size);
        return true;
    }
    std::string ErrorText() const override { return {}; }

private:
    std::string& out_;
};

// Collects bytes and hands them to the sink in runs of exactly kCapacity
// bytes (whole pages of a file) until the last. What is written past a run
// waits in a second run's room for the next one.
class TSinkWriter {
public:
    static constexpr std::size_t kCapacity = 1 << 16;

    explicit TSinkWriter(TByteSink& sink) : sink_(sink), buffer_(new char[2 * kCapacity]) {}

    void Put(const char* data, std::size_t size) {
        if (size_ >= kCapacity) SendRun();
        if (size > kCapacity) {
            Flush();
            return Send(data, size);
        }
        std::memcpy(buffer_.get() + size_, data, size);
        size_ += size;
    }
    void Put(std::string_view text) { Put(text.data(), text.size()); }

    // Room for n <= kCapacity bytes at the end: write them there, then
    // Advance to the end of what was written. Raises EInOutError.
    char* Room(std::size_t n) {
        (void)n;
        if (size_ >= kCapacity) SendRun();
        return buffer_.get() + size_;
    }
    // The same when the room is there without a write, else null.
    char* RoomWithoutFlush(std::size_t n) {
        (void)n;
        return size_ < kCapacity ? buffer_.get() + size_ : nullptr;
    }
    void Advance(const char* end) { size_ = static_cast<std::size_t>(end - buffer_.get()); }

    // Hands what is collected to the sink. Raises EInOutError.
    void Flush();
    // Flush, then completes the sink. Raises EInOutError.
    void Finish();

private:
    void Send(const char* data, std::size_t size);
    // Hands the first kCapacity bytes to the sink; the rest moves up.
    void SendRun();

    TByteSink& sink_;
    std::unique_ptr<char[]> buffer_;
    std::size_t size_ = 0;
};

}  // namespace qx
