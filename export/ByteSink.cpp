/*
 * Writes bytes to a file descriptor, and buffers writes in front of any TByteSink. TFileSink
 * reports a failure through its return value and ErrorText, and TSinkWriter turns that failure
 * into EInOutError. Flush and SendRun drop the collected bytes before they throw, so a failed run
 * is never sent a second time.
 */
#include "export/ByteSink.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace qx {

TFileSink::TFileSink(const std::string& fileName) : fileName_(fileName) {
    // The file is created or truncated with mode 0666, which the umask then narrows. O_CLOEXEC
    // keeps the descriptor out of any child process the program starts.
    fd_ = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) throw EInOutError("cannot create " + fileName + ": " + std::strerror(errno));
}

TFileSink::~TFileSink() {
    if (fd_ >= 0) ::close(fd_);
}

bool TFileSink::Write(const char* data, std::size_t size) {
    if (fd_ < 0) {
        error_ = "file is closed";
        return false;
    }
    // A write may take fewer bytes than asked for. The loop sends the rest, and tries again when a
    // signal interrupts the call (EINTR).
    while (size > 0) {
        const ssize_t n = ::write(fd_, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            error_ = "cannot write " + fileName_ + ": " + std::strerror(errno);
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool TFileSink::Finish() {
    if (fd_ < 0) return true;
    const int fd = fd_;
    // The descriptor is marked closed before close is called. A failing close is then not tried
    // again, either by the destructor or by a second Finish.
    fd_ = -1;
    if (::close(fd) != 0) {
        error_ = "cannot close " + fileName_ + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

void TSinkWriter::Send(const char* data, std::size_t size) {
    if (!sink_.Write(data, size)) throw EInOutError(sink_.ErrorText());
}

void TSinkWriter::Flush() {
    if (size_ == 0) return;
    // Dropped either way: after a failure nothing is sent twice.
    const bool ok = sink_.Write(buffer_.get(), size_);
    size_ = 0;
    if (!ok) throw EInOutError(sink_.ErrorText());
}

void TSinkWriter::SendRun() {
    const bool ok = sink_.Write(buffer_.get(), kCapacity);
    // Dropped either way, as in Flush.
    const std::size_t rest = ok ? size_ - kCapacity : 0;
    if (rest > 0) std::memmove(buffer_.get(), buffer_.get() + kCapacity, rest);
    size_ = rest;
    if (!ok) throw EInOutError(sink_.ErrorText());
}

void TSinkWriter::Finish() {
    Flush();
    if (!sink_.Finish()) throw EInOutError(sink_.ErrorText());
}

}  // namespace qx
