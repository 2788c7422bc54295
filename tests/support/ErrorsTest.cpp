/*
 * Pins status codes to fixed numbers, checks the mapping from errno values to them, and checks
 * that listed codes have a text distinct from that of an unknown number.
 */
#include <Errors.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

TEST(Errors, CodesHaveTheirFixedValues)
{
    EXPECT_EQ(B_OK, 0);
    EXPECT_EQ(B_ERROR, -1);
    // Compared as unsigned, because 0x80006003 has its top bit set and is negative as a signed
    // 32-bit status.
    EXPECT_EQ(uint32_t(B_ENTRY_NOT_FOUND), 0x80006003u);
}

TEST(Errors, ErrnoMapsOntoKitCodes)
{
    // EXDEV stands for the errno values without a code of their own: they must come out as the
    // general B_ERROR, not as B_OK.
    struct Case {
        int error;
        int32_t status;
    } cases[] = {
        {0, B_OK},
        {ENOENT, B_ENTRY_NOT_FOUND},
        {ENOMEM, B_NO_MEMORY},
        {EACCES, B_PERMISSION_DENIED},
        {EPERM, B_PERMISSION_DENIED},
        {EEXIST, B_FILE_EXISTS},
        {ENOTDIR, B_NOT_A_DIRECTORY},
        {EISDIR, B_IS_A_DIRECTORY},
        {ENAMETOOLONG, B_NAME_TOO_LONG},
        {ENOSPC, B_DEVICE_FULL},
        {EROFS, B_READ_ONLY_DEVICE},
        {EMFILE, B_NO_MORE_FDS},
        {ENOTEMPTY, B_DIRECTORY_NOT_EMPTY},
        {EINTR, B_INTERRUPTED},
        {ETIMEDOUT, B_TIMED_OUT},
        {EINVAL, B_BAD_VALUE},
        {ENOTSUP, B_NOT_SUPPORTED},
        {EIO, B_IO_ERROR},
        {EXDEV, B_ERROR},
    };
    for (const Case& c : cases)
        EXPECT_EQ(status_from_errno(c.error), c.status) << "errno " << c.error;
}

TEST(Errors, EveryCodeHasItsOwnText)
{
    const int32_t codes[] = {B_OK,
                             B_ERROR,
                             B_NO_MEMORY,
                             B_BAD_VALUE,
                             B_BAD_DATA,
                             B_BAD_TYPE,
                             B_ENTRY_NOT_FOUND,
                             B_ATTRIBUTES_NOT_SUPPORTED,
                             B_MISSING_SYMBOL};
    const char* unknown = strstatus(12345);
    for (int32_t code : codes) {
        // A null text would count as different from the unknown one in the next check, so it is
        // ruled out first.
        ASSERT_NE(strstatus(code), nullptr);
        EXPECT_STRNE(strstatus(code), unknown) << code;
    }
}
