// The room for the copy on Windows, reserved where it pays and given back
// by a run that ends early.
#include <windows.h>

#include <gtest/gtest.h>

#include "windows_pair.h"

namespace {

using file_pair_test::WindowsPair;

TEST_F(WindowsPair, AReservationIsGivenBackByARunThatEndsEarly) {
    write(input, std::string(1 << 20, 'a'));
    ASSERT_TRUE(file_pair::open_input(files.input, input, {}));
    ASSERT_TRUE(file_pair::open_output(files.output, output, files.input, {}, false));
    if (!file_basics::file_system_kind_of(files.output.fd).reservation_pays) {
        GTEST_SKIP() << "no volume here on which a reservation pays";
    }
    // Wine reserves no room (its FileAllocationInfo is not implemented):
    // the run then leaves it to the writes, as on any volume that cannot.
    const std::string probe = folder + "/probe";
    write(probe, "");
    const HANDLE scratch = CreateFileW(wide(probe).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(scratch, INVALID_HANDLE_VALUE);
    FILE_ALLOCATION_INFO allocation{};
    allocation.AllocationSize.QuadPart = 4096;
    const bool reserves = SetFileInformationByHandle(scratch, FileAllocationInfo, &allocation, sizeof allocation) !=
                              0 ||
                          GetLastError() != ERROR_CALL_NOT_IMPLEMENTED;
    CloseHandle(scratch);
    if (!reserves) {
        file_pair::reserve_space(files.output, 1 << 20);
        EXPECT_EQ(files.output.reserved, 0) << "a reservation that was not made counted";
        GTEST_SKIP() << "this system reserves no room (wine)";
    }
    file_pair::reserve_space(files.output, 1 << 20);
    EXPECT_EQ(files.output.reserved, 1 << 20);
    FILE_STANDARD_INFO info{};
    ASSERT_NE(GetFileInformationByHandleEx(files.output.fd, FileStandardInfo, &info, sizeof info), 0);
    EXPECT_GE(info.AllocationSize.QuadPart, 1 << 20);
    EXPECT_EQ(info.EndOfFile.QuadPart, 0) << "the size stays as written";
    const unsigned char some[4096] = {};
    ASSERT_TRUE(file_pair::write_block(files.output, some, sizeof some));
    file_pair::give_back_reserved_space(files.output);
    ASSERT_NE(GetFileInformationByHandleEx(files.output.fd, FileStandardInfo, &info, sizeof info), 0);
    EXPECT_LT(info.AllocationSize.QuadPart, 1 << 20) << "the room for the rest kept";
    EXPECT_EQ(info.EndOfFile.QuadPart, 4096);
}

}  // namespace
