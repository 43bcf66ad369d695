// The messages of socket errors: the Windows Sockets number and its standard text.
#include <cerrno>
#include <string>

#include "platform/http_client.h"

namespace twticker {

namespace {

struct SocketError {
  int posixErrno;
  int windowsNumber;
  const char* text;
};

// POSIX errors by name, with the Windows Sockets error of the same meaning.
constexpr SocketError kSocketErrors[] = {
    {EINTR, 10004, "Interrupted system call"},
    {EBADF, 10009, "Bad file number"},
    {EACCES, 10013, "Permission denied"},
    {EFAULT, 10014, "Bad address"},
    {EINVAL, 10022, "Invalid argument"},
    {EMFILE, 10024, "Too many open files"},
    {EWOULDBLOCK, 10035, "Operation would block"},
    {EAGAIN, 10035, "Operation would block"},
    {EINPROGRESS, 10036, "Operation now in progress"},
    {EALREADY, 10037, "Operation already in progress"},
    {ENOTSOCK, 10038, "Socket operation on non-socket"},
    {EDESTADDRREQ, 10039, "Destination address required"},
    {EMSGSIZE, 10040, "Message too long"},
    {EPROTOTYPE, 10041, "Protocol wrong type for socket"},
    {ENOPROTOOPT, 10042, "Protocol not available"},
    {EPROTONOSUPPORT, 10043, "Protocol not supported"},
    {ESOCKTNOSUPPORT, 10044, "Socket type not supported"},
    {EOPNOTSUPP, 10045, "Operation not supported on socket"},
    {EPFNOSUPPORT, 10046, "Protocol family not supported"},
    {EAFNOSUPPORT, 10047, "Address family not supported by protocol family"},
    {EADDRINUSE, 10048, "Address already in use"},
    {EADDRNOTAVAIL, 10049, "Can't assign requested address"},
    {ENETDOWN, 10050, "Network is down"},
    {ENETUNREACH, 10051, "Network is unreachable"},
    {ENETRESET, 10052, "Network dropped connection on reset"},
    {ECONNABORTED, 10053, "Software caused connection abort"},
    {ECONNRESET, 10054, "Connection reset by peer"},
    {ENOBUFS, 10055, "No buffer space available"},
    {EISCONN, 10056, "Socket is already connected"},
    {ENOTCONN, 10057, "Socket is not connected"},
    {ESHUTDOWN, 10058, "Can't send after socket shutdown"},
    {EPIPE, 10058, "Can't send after socket shutdown"},
    {ETOOMANYREFS, 10059, "Too many references: can't splice"},
    {ETIMEDOUT, 10060, "Connection timed out"},
    {ECONNREFUSED, 10061, "Connection refused"},
    {ELOOP, 10062, "Too many levels of symbolic links"},
    {ENAMETOOLONG, 10063, "File name too long"},
    {EHOSTDOWN, 10064, "Host is down"},
    {EHOSTUNREACH, 10065, "No route to host"},
    {ENOTEMPTY, 10066, "Directory not empty"},
    {EUSERS, 10068, "Too many users"},
    {EDQUOT, 10069, "Disc quota exceeded"},
    {ESTALE, 10070, "Stale NFS file handle"},
    {EREMOTE, 10071, "Too many levels of remote in path"},
};

}  // namespace

std::string socketErrorMessage(int posixErrno) {
  for (const SocketError& e : kSocketErrors) {
    if (e.posixErrno == posixErrno) return std::to_string(e.windowsNumber) + ":" + e.text;
  }
  return "Unknown Error No. " + std::to_string(posixErrno);
}

}  // namespace twticker
