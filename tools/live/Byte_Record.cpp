#include "live/Byte_Record.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "kernel/Connections.h"

namespace live {

Byte_Record::~Byte_Record() {
    if (fd_ >= 0) ::close(fd_);
}

bool Byte_Record::Create(const std::string& path, std::string* problem) {
    if (fd_ >= 0) ::close(fd_);
    path_ = path;
    fd_ = Above_Standard_Streams(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (fd_ >= 0) return true;
    if (problem) *problem = "cannot create " + path + ": " + std::strerror(errno);
    return false;
}

void Byte_Record::Write(const unsigned char* data, size_t n) {
    if (fd_ < 0 || failed_) return;
    if (Write_All(fd_, data, n) == n) return;
    failed_ = true;
    if (say_)
        say_("cannot write " + path_ + ": " + std::strerror(errno) +
             "; the copy of the bytes ends here");
}

}  // namespace live
