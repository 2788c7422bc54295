/*
 * Translates error codes in two independent steps: status_from_errno turns a system errno into a
 * kit status, and strstatus turns a status into short English text. Both are plain switches
 * without state, so they may be called from any thread. Several errno values share one status,
 * which means the original number cannot be recovered from the result. The constants must stay
 * distinct, since two equal case labels would not compile.
 */
#include <Errors.h>

#include <cerrno>

int32_t status_from_errno(int error)
{
    switch (error) {
    case 0:
        return B_OK;
    case ENOENT:
        return B_ENTRY_NOT_FOUND;
    case ENOMEM:
        return B_NO_MEMORY;
    // A denied access and a forbidden operation are not told apart.
    case EACCES:
    case EPERM:
        return B_PERMISSION_DENIED;
    case EEXIST:
        return B_FILE_EXISTS;
    case ENOTDIR:
        return B_NOT_A_DIRECTORY;
    case EISDIR:
        return B_IS_A_DIRECTORY;
    case ENAMETOOLONG:
        return B_NAME_TOO_LONG;
    case ENOSPC:
        return B_DEVICE_FULL;
    case EROFS:
        return B_READ_ONLY_DEVICE;
    // Covers both the limit of the process and that of the whole system.
    case EMFILE:
    case ENFILE:
        return B_NO_MORE_FDS;
    case ENOTEMPTY:
        return B_DIRECTORY_NOT_EMPTY;
    case EINTR:
        return B_INTERRUPTED;
    case ETIMEDOUT:
        return B_TIMED_OUT;
    case EINVAL:
        return B_BAD_VALUE;
    // On Linux EWOULDBLOCK has the same value, so this case serves both names.
    case EAGAIN:
        return B_WOULD_BLOCK;
    case EBUSY:
        return B_BUSY;
    // Linux calls such as getxattr and getcwd report a too small buffer this way.
    case ERANGE:
        return B_BUFFER_OVERFLOW;
    case ENOTSUP:
        return B_NOT_SUPPORTED;
    // Linux reports a missing extended attribute with ENODATA, so it gets the same status as a
    // missing file.
    case ENODATA:
        return B_ENTRY_NOT_FOUND;
    case EIO:
        return B_IO_ERROR;
    // Anything not listed loses its detail here; a caller that must tell such an error apart needs
    // its own case above.
    default:
        return B_ERROR;
    }
}

// The texts are string literals: the caller must not free them, and they stay valid for the whole
// run.
const char* strstatus(int32_t status)
{
    switch (status) {
    case B_OK:
        return "No error";
    case B_ERROR:
        return "General error";
    case B_NO_MEMORY:
        return "Out of memory";
    case B_IO_ERROR:
        return "Input/output error";
    case B_PERMISSION_DENIED:
        return "Permission denied";
    case B_BAD_INDEX:
        return "Index out of range";
    case B_BAD_TYPE:
        return "Wrong type";
    case B_BAD_VALUE:
        return "Invalid argument";
    case B_MISMATCHED_VALUES:
        return "Mismatched values";
    case B_NAME_NOT_FOUND:
        return "Name not found";
    case B_NAME_IN_USE:
        return "Name in use";
    case B_TIMED_OUT:
        return "Timed out";
    case B_INTERRUPTED:
        return "Interrupted";
    case B_WOULD_BLOCK:
        return "Operation would block";
    case B_CANCELED:
        return "Canceled";
    case B_NO_INIT:
        return "Not initialized";
    case B_BUSY:
        return "Busy";
    case B_NOT_ALLOWED:
        return "Not allowed";
    case B_BAD_DATA:
        return "Bad data";
    case B_NOT_SUPPORTED:
        return "Not supported";
    case B_BAD_SEM_ID:
        return "Bad semaphore id";
    case B_NO_MORE_SEMS:
        return "No more semaphores";
    case B_BAD_THREAD_ID:
        return "Bad thread id";
    case B_NO_MORE_THREADS:
        return "No more threads";
    case B_BAD_IMAGE_ID:
        return "Bad image id";
    case B_NOT_AN_EXECUTABLE:
        return "Not an executable";
    case B_MISSING_SYMBOL:
        return "Missing symbol";
    case B_BAD_REPLY:
        return "Bad reply";
    case B_DUPLICATE_REPLY:
        return "Duplicate reply";
    case B_MESSAGE_TO_SELF:
        return "Message sent to self";
    case B_BAD_HANDLER:
        return "Bad handler";
    case B_FILE_ERROR:
        return "File error";
    case B_FILE_EXISTS:
        return "File exists";
    // Missing attributes share this status, so they print this text too.
    case B_ENTRY_NOT_FOUND:
        return "No such file or directory";
    case B_NAME_TOO_LONG:
        return "Name too long";
    case B_NOT_A_DIRECTORY:
        return "Not a directory";
    case B_DIRECTORY_NOT_EMPTY:
        return "Directory not empty";
    case B_DEVICE_FULL:
        return "No space left on device";
    case B_READ_ONLY_DEVICE:
        return "Read-only file system";
    case B_IS_A_DIRECTORY:
        return "Is a directory";
    case B_NO_MORE_FDS:
        return "Too many open files";
    case B_BUFFER_OVERFLOW:
        return "Buffer too small";
    // status_from_errno never yields this status, as it maps ENOTSUP to B_NOT_SUPPORTED; attribute
    // code has to choose it itself.
    case B_ATTRIBUTES_NOT_SUPPORTED:
        return "Attributes not supported by the file system";
    // Unlisted values still get a text, so the result is never null.
    default:
        return "Unknown error";
    }
}
