/*
 * Checks the ways the program stops itself: I_Error, a failed I_Realloc, I_ASSERT and the new
 * handler. The death tests run their statement in a child process and match its exit status and
 * stderr, so the test program itself survives. Fatal errors exit with 255, while a failed
 * assertion aborts. The command line is set before the statement so that the child sees it when
 * I_Error runs.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <printf.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "i_system.h"
#include "m_argv.h"

// Let a failed allocation return null under AddressSanitizer, as the heap does, so that
// I_Realloc's own check is what stops the program.
extern "C" const char *__asan_default_options() {
    return "allocator_may_return_null=1";
}

namespace {

TEST(FatalErrorDeathTest, MessageAndBlankLineOnStderr) {
    const struct {
        const char *name;
        std::vector<std::string> line;
    } cases[] = {
        {"without box", {"prog", "-NOGUI"}},
        {"box cannot be shown without a display", {"prog"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        M_SetArgs(c.line);
        EXPECT_EXIT(I_Error("Bad value %d in '%s'", 42, "zarn.cfg"), testing::ExitedWithCode(255),
                    testing::EndsWith("Bad value 42 in 'zarn.cfg'\n\n"));
    }
}

// The text is 603 characters long, and the END mark shows whether its tail was cut off.
TEST(FatalErrorDeathTest, LongMessageIsWrittenWhole) {
    M_SetArgs({"prog", "-nogui"});
    const std::string long_text = std::string(600, 'x') + "END";
    EXPECT_EXIT(I_Error("%s", long_text.c_str()), testing::ExitedWithCode(255),
                testing::HasSubstr(long_text + "\n\n"));
}

// A printf conversion that raises a second fatal error while the first is being printed.
int PrintNested(FILE *, const printf_info *, const void *const *) {
    // This call ends the process, so no count of printed characters is returned.
    I_Error("nested");
}
// Tells printf that the conversion takes one int. The arrays have room for n entries, so nothing
// is written when n is 0.
int NestedArgInfo(const printf_info *, size_t n, int *types, int *sizes) {
    if (n > 0) {
        types[0] = PA_INT;
        sizes[0] = sizeof(int);
    }
    return 1;
}

// Printing the outer message reaches %Y, which calls PrintNested and so I_Error again before the
// first call has finished. The conversion is registered inside the statement, so only the child
// process has it.
TEST(FatalErrorDeathTest, RecursiveCallIsDetected) {
    M_SetArgs({"prog", "-nogui"});
    EXPECT_EXIT(
        {
            register_printf_specifier('Y', PrintNested, NestedArgInfo);
            const char *format = "outer %Y";
            I_Error(format, 1);
        },
        testing::ExitedWithCode(255), testing::EndsWith("Warning: recursive call to I_Error detected.\n"));
}

TEST(Realloc, GrowsAndKeepsTheContent) {
    char *block = static_cast<char *>(I_Realloc(nullptr, 4));
    ASSERT_NE(block, nullptr);
    // Copies the terminator as well, which EXPECT_STREQ needs after the block has grown and
    // perhaps moved.
    std::memcpy(block, "abc", 4);
    block = static_cast<char *>(I_Realloc(block, 4096));
    ASSERT_NE(block, nullptr);
    EXPECT_STREQ(block, "abc");
    // A size of 0 never stops the program, whatever the heap gives back.
    std::free(I_Realloc(block, 0));
}

TEST(ReallocDeathTest, FailureIsFatal) {
    M_SetArgs({"prog", "-nogui"});
    // Half the range of size_t is more than a heap can supply, so the allocation fails without
    // using up memory.
    const std::size_t huge = SIZE_MAX / 2;
    EXPECT_EXIT(
        I_Realloc(nullptr, huge), testing::ExitedWithCode(255),
        testing::HasSubstr("I_Realloc: failed on reallocation of " + std::to_string(huge) + " bytes"));
}

TEST(AssertDeathTest, AlwaysOnAssertionAborts) {
    const int *pointer = nullptr;
    EXPECT_EXIT(I_ASSERT(pointer != nullptr), testing::KilledBySignal(SIGABRT),
                "Assertion failed: pointer != nullptr");
    I_ASSERT(pointer == nullptr);  // a true condition does nothing
}

TEST(NewHandlerDeathTest, ExhaustedMemoryIsFatal) {
    M_SetArgs({"prog", "-nogui"});
    I_InstallNewHandler();
    // Calling the installed handler directly tests it without exhausting memory.
    std::new_handler handler = std::get_new_handler();
    ASSERT_NE(handler, nullptr);
    EXPECT_EXIT(handler(), testing::ExitedWithCode(255), "Out of memory");
}

}  // namespace
