// Table-driven checks of the option scanner: each row is an option string,
// an argument vector, the results of successive calls (with the option
// argument and the number of report lines each call writes) and where
// arg_index stands at the end.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "options/scan_option.h"

namespace {

// Calls options::scan_option step by step and compares each result, and the state it leaves in the
// global option_scan_state, with what is expected. The scanner keeps its place between calls in
// that state, so each test resets it before its first call. The table rows run through one
// parameterized test, which builds a writable argument vector and captures standard error. The
// single tests below cover what a row cannot express: null entries, a count smaller than the
// vector, silent rejections, a report that cannot be written and another switch character.
constexpr const char* program_spec = "tTkKI:i:O:o:Ss";
// The tail is the C library's message for EINVAL, so the comparison depends on that wording.
const std::string report_line = "get command line option: Invalid argument\n";

// Sends file descriptor 2 to a temporary file while it lives; `text()` gives
// what was written so far.
struct StderrCapture {
    int saved = -1;
    std::FILE* file = nullptr;
};

// Standard error is flushed before descriptor 2 is redirected, so text buffered earlier goes to
// the old destination and not into the capture.
void capture_begin(StderrCapture& capture) {
    std::fflush(stderr);
    capture.file = std::tmpfile();
    ASSERT_NE(capture.file, nullptr);
    capture.saved = ::dup(2);
    ASSERT_GE(capture.saved, 0);
    ASSERT_NE(::dup2(::fileno(capture.file), 2), -1);  // the C runtime of Windows returns 0
}

// Returns everything written since capture_begin, not just the text since the last call, so
// callers compare against a running total.
std::string capture_text(StderrCapture& capture) {
    std::fflush(stderr);
    std::string text;
    // Read from the start and left at the end, where the next write goes
    // (no pread: the Windows build runs these too).
    const int fd = ::fileno(capture.file);
    // Descriptor 2 is a duplicate of this one and shares its file offset. Seeking to 0 therefore
    // moves the next write too, and reading exactly `size` bytes brings the offset back to the
    // end.
    const off_t size = ::lseek(fd, 0, SEEK_END);
    text.resize(static_cast<std::size_t>(size));
    if (size > 0) {
        ::lseek(fd, 0, SEEK_SET);
        EXPECT_EQ(::read(fd, text.data(), static_cast<unsigned>(text.size())), size);
    }
    return text;
}

// Flushes while descriptor 2 still leads to the file, then puts the saved descriptor back. Closing
// the stream also removes the file, so the text must be fetched before this.
void capture_end(StderrCapture& capture) {
    std::fflush(stderr);
    ::dup2(capture.saved, 2);
    ::close(capture.saved);
    std::fclose(capture.file);
}

struct Step {
    int result;
    std::optional<std::string> option_arg;  // nullopt: none expected
    int report_lines = 0;
};

struct Row {
    const char* name;
    const char* spec;
    std::vector<std::string> args;  // behind the program's name
    std::vector<Step> steps;
    // Index 0 is the program's name, so 1 means that the scan stopped at the first argument
    // without consuming it.
    int final_index;
};

// Keeps the test names short and the same from run to run.
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

constexpr int end = -1;
Step ok(int letter) { return {letter, std::nullopt, 0}; }
Step with_arg(int letter, std::string arg) { return {letter, std::move(arg), 0}; }
Step rejected() { return {'?', std::nullopt, 1}; }
Step ended() { return {end, std::nullopt, 0}; }

// The final index shows what was consumed. "--" and a lone "-" are stepped over, giving 2, while
// "in.txt" or an empty argument stays in place, giving 1. The high-byte rows need letters returned
// as unsigned values: 0xff taken as a signed char would be -1, the same as `end`.
const std::vector<Row> rows = {
    {"no_argument", program_spec, {}, {ended(), ended()}, 1},
    {"one_letter", program_spec, {"-S"}, {ok('S'), ended()}, 2},
    {"cluster", program_spec, {"-kts"}, {ok('k'), ok('t'), ok('s'), ended()}, 2},
    {"every_letter_both_cases",
     program_spec,
     {"-tTkKSs"},
     {ok('t'), ok('T'), ok('k'), ok('K'), ok('S'), ok('s'), ended()},
     2},
    {"attached_argument", program_spec, {"-Iin.txt"}, {with_arg('I', "in.txt"), ended()}, 2},
    {"detached_arguments",
     program_spec,
     {"-I", "in.txt", "-O", "out.txt"},
     {with_arg('I', "in.txt"), with_arg('O', "out.txt"), ended()},
     5},
    {"lower_case_name_letters", program_spec, {"-ia", "-o", "b"}, {with_arg('i', "a"), with_arg('o', "b"), ended()}, 4},
    {"missing_argument", program_spec, {"-I"}, {rejected(), ended()}, 2},
    {"missing_argument_after_cluster", program_spec, {"-kI"}, {ok('k'), rejected(), ended()}, 2},
    {"detached_argument_looks_like_option", program_spec, {"-I", "-S"}, {with_arg('I', "-S"), ended()}, 3},
    {"detached_argument_is_doubled_switch",
     program_spec,
     {"-O", "--", "-k"},
     {with_arg('O', "--"), ok('k'), ended()},
     4},
    {"detached_argument_is_empty", program_spec, {"-I", "", "-S"}, {with_arg('I', ""), ok('S'), ended()}, 4},
    {"unknown_then_valid", program_spec, {"-x", "-S"}, {rejected(), ok('S'), ended()}, 3},
    {"unknown_inside_cluster", program_spec, {"-Sx", "-I", "a"}, {ok('S'), rejected(), with_arg('I', "a"), ended()}, 4},
    {"unknown_first_in_cluster", program_spec, {"-xS"}, {rejected(), ok('S'), ended()}, 2},
    {"colon_as_letter", program_spec, {"-:"}, {rejected(), ended()}, 2},
    {"colon_inside_cluster", program_spec, {"-k:t"}, {ok('k'), rejected(), ok('t'), ended()}, 2},
    {"question_mark_as_letter", program_spec, {"-?"}, {rejected(), ended()}, 2},
    {"several_rejections_one_line_each", program_spec, {"-xyz"}, {rejected(), rejected(), rejected(), ended()}, 2},
    {"name_letter_ends_cluster", program_spec, {"-SIname"}, {ok('S'), with_arg('I', "name"), ended()}, 2},
    {"rest_of_cluster_is_the_argument", program_spec, {"-ISname"}, {with_arg('I', "Sname"), ended()}, 2},
    {"last_name_wins_order", program_spec, {"-Ia", "-Ib"}, {with_arg('I', "a"), with_arg('I', "b"), ended()}, 3},
    {"doubled_switch_ends", program_spec, {"--", "-S"}, {ended()}, 2},
    {"doubled_switch_with_tail_ends", program_spec, {"--S", "-S"}, {ended()}, 2},
    {"lone_switch_ends", program_spec, {"-", "-S"}, {ended()}, 2},
    {"ordinary_argument_ends", program_spec, {"in.txt", "-S"}, {ended(), ended()}, 1},
    {"options_then_ordinary_argument", program_spec, {"-k", "in.txt", "-S"}, {ok('k'), ended(), ended()}, 2},
    {"empty_argument_ends", program_spec, {"", "-S"}, {ended()}, 1},
    {"high_byte_rejected", program_spec, {"-\xe9"}, {rejected(), ended()}, 2},
    {"high_byte_letter_is_positive",
     "\xe9"
     "a",
     {"-\xe9"
      "a"},
     {ok(0xe9), ok('a'), ended()},
     2},
    {"high_byte_letter_with_argument", "\xff:", {"-\xff", "x"}, {with_arg(0xff, "x"), ended()}, 3},
    {"empty_spec_rejects_all", "", {"-a"}, {rejected(), ended()}, 2},
    {"first_occurrence_decides", "a:a", {"-ab"}, {with_arg('a', "b"), ended()}, 2},
    {"letter_before_colon_only", "a:b", {"-b", "x"}, {ok('b'), ended()}, 2},
    // A call after -1 starts again on the argument at arg_index.
    {"call_after_doubled_switch_resumes", program_spec, {"--", "-S"}, {ended(), ok('S'), ended()}, 3},
    {"call_after_lone_switch_resumes", program_spec, {"-", "-k", "-"}, {ended(), ok('k'), ended(), ended()}, 4},
};

// The vector holds pointers into `strings`, which is why it is taken by reference; the strings
// must outlive the result and stay unchanged. The closing null matches what main receives and is
// not counted in argc.
std::vector<char*> make_argv(std::vector<std::string>& strings) {
    std::vector<char*> argv;
    for (std::string& s : strings) argv.push_back(s.data());
    argv.push_back(nullptr);
    return argv;
}

// True when `p` points into one of the vector's own strings.
bool points_into(const char* p, const std::vector<std::string>& strings) {
    // The end is included because an empty argument has size 0 and its pointer stands on the
    // terminator, as in the row detached_argument_is_empty.
    for (const std::string& s : strings)
        if (p >= s.data() && p <= s.data() + s.size()) return true;
    return false;
}

class ScanOptionTable : public ::testing::TestWithParam<Row> {};

// Plays a row's steps in order on one argument vector, checking result, option argument, errno,
// position and report text after each call, and the final index once at the end.
TEST_P(ScanOptionTable, Results) {
    const Row& row = GetParam();
    options::option_scan_state = {};
    std::vector<std::string> strings{"tarnoval"};
    strings.insert(strings.end(), row.args.begin(), row.args.end());
    std::vector<char*> argv = make_argv(strings);
    const int argc = static_cast<int>(strings.size());

    StderrCapture capture;
    capture_begin(capture);
    // Grows along with the captured text. For "-xyz" the expected count after the four calls is 1,
    // 2, 3 and 3.
    std::size_t lines_expected = 0;
    for (std::size_t i = 0; i < row.steps.size(); ++i) {
        const Step& step = row.steps[i];
        // Cleared before each call, so an EINVAL seen afterwards comes from this call and not from
        // an earlier rejection.
        errno = 0;
        const int result = options::scan_option(argc, argv.data(), row.spec);
        const options::OptionScanState& state = options::option_scan_state;
        SCOPED_TRACE("call " + std::to_string(i + 1));
        EXPECT_EQ(result, step.result);
        if (step.option_arg) {
            ASSERT_NE(state.option_arg, nullptr);
            EXPECT_EQ(std::string(state.option_arg), *step.option_arg);
            EXPECT_TRUE(points_into(state.option_arg, strings)) << "the argument must not be copied";
        } else {
            EXPECT_EQ(state.option_arg, nullptr);
        }
        if (result == '?') {
            EXPECT_EQ(errno, EINVAL);
        }
        // No position inside an argument may survive the end, or a further call would resume in
        // the middle of an old cluster.
        if (result == end) {
            EXPECT_EQ(state.arg_pos, nullptr);
        }
        // Holds after a missing argument too: "-I" alone has argc 2 and leaves the index at 2, not
        // 3.
        EXPECT_LE(state.arg_index, argc);
        lines_expected += static_cast<std::size_t>(step.report_lines);
        std::string expected_text;
        for (std::size_t l = 0; l < lines_expected; ++l) expected_text += report_line;
        EXPECT_EQ(capture_text(capture), expected_text);
    }
    capture_end(capture);
    EXPECT_EQ(options::option_scan_state.arg_index, row.final_index);
}

// GoogleTest accepts only letters, digits and underscores here and wants each name unique, which
// binds the `name` of new rows.
INSTANTIATE_TEST_SUITE_P(Rows, ScanOptionTable, ::testing::ValuesIn(rows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// The count is given apart from the vector, so a test can make the two disagree or put a null
// inside the counted range.
struct RawCall {
    int argc;
    std::vector<const char*> argv;
};

int scan(RawCall& call, const char* spec = program_spec) {
    return options::scan_option(call.argc, call.argv.data(), spec);
}

TEST(ScanOption, NullEntriesInTheVector) {
    // A null where an argument should stand ends the scan...
    options::option_scan_state = {};
    // The scan stays at index 1, on the null, and never reaches the "-S" behind it.
    RawCall hole{3, {"tarnoval", nullptr, "-S", nullptr}};
    EXPECT_EQ(scan(hole), end);
    EXPECT_EQ(options::option_scan_state.arg_index, 1);

    // ...and a letter that takes an argument is never returned without one.
    options::option_scan_state = {};
    options::option_scan_state.report_errors = 0;
    // The count of 3 includes the null at index 2, so comparing the index with argc is not enough
    // to find the argument missing.
    RawCall detached{3, {"tarnoval", "-I", nullptr, nullptr}};
    EXPECT_EQ(scan(detached), '?');
    EXPECT_EQ(options::option_scan_state.option_arg, nullptr);
    EXPECT_EQ(scan(detached), end);
}

TEST(ScanOption, CountSmallerThanTheVectorIsRespected) {
    options::option_scan_state = {};
    options::option_scan_state.report_errors = 0;
    // "in.txt" is at index 2, which a count of 2 leaves out, so "-I" is rejected as if it stood
    // last.
    RawCall call{2, {"tarnoval", "-I", "in.txt", nullptr}};
    EXPECT_EQ(scan(call), '?');  // the detached name lies beyond the count
    EXPECT_EQ(options::option_scan_state.arg_index, 2);
    EXPECT_EQ(scan(call), end);
}

TEST(ScanOption, QuietRejectionStillSetsErrno) {
    options::option_scan_state = {};
    options::option_scan_state.report_errors = 0;
    // One case for each kind of rejection: an unknown letter, the colon, which is never a letter,
    // and a letter whose argument is missing.
    RawCall call{4, {"tarnoval", "-x", "-:", "-I", nullptr}};
    StderrCapture capture;
    capture_begin(capture);
    for (int i = 0; i < 3; ++i) {
        errno = 0;
        EXPECT_EQ(scan(call), '?');
        EXPECT_EQ(errno, EINVAL);
    }
    EXPECT_EQ(scan(call), end);
    // The capture is cumulative, so this one check covers all four calls.
    EXPECT_EQ(capture_text(capture), "");
    capture_end(capture);
}

TEST(ScanOption, ErrnoSurvivesAFailedReport) {
    // Standard error on a full device: the report cannot be written, but the
    // caller still sees the invalid-argument code.
    const int full = ::open("/dev/full", O_WRONLY);
    // The device is a Unix one; where it cannot be opened, a failing write cannot be provoked this
    // way.
    if (full < 0) GTEST_SKIP() << "no /dev/full";
    std::fflush(stderr);
    const int saved = ::dup(2);
    ::dup2(full, 2);
    options::option_scan_state = {};
    RawCall call{2, {"tarnoval", "-x", nullptr}};
    errno = 0;
    const int result = scan(call);
    // Read at once, because the calls that restore standard error may change errno themselves.
    const int seen = errno;
    ::dup2(saved, 2);
    ::close(saved);
    ::close(full);
    EXPECT_EQ(result, '?');
    EXPECT_EQ(seen, EINVAL);
}

TEST(ScanOption, SwitchCharacterIsTheStateField) {
    options::option_scan_state = {};
    options::option_scan_state.switch_char = '/';
    // "/kS" gives two letters and "//" is consumed as the end, which leaves the index at 3, on the
    // "/t" that was not scanned.
    RawCall call{4, {"tarnoval", "/kS", "//", "/t", nullptr}};
    EXPECT_EQ(scan(call), 'k');
    EXPECT_EQ(scan(call), 'S');
    EXPECT_EQ(scan(call), end);  // the doubled switch character
    EXPECT_EQ(options::option_scan_state.arg_index, 3);

    options::option_scan_state = {};
    options::option_scan_state.switch_char = '/';
    RawCall dash{2, {"tarnoval", "-S", nullptr}};
    EXPECT_EQ(scan(dash), end);  // '-' is an ordinary argument now
    EXPECT_EQ(options::option_scan_state.arg_index, 1);
}

TEST(ScanOption, ZeroSwitchCharacterIsAskedForAndIsDash) {
    options::option_scan_state = {};
    // A zero here does not switch options off: the scan takes "-S" as an option, and '-' is stored
    // in the field by the time the call returns.
    options::option_scan_state.switch_char = '\0';
    RawCall call{2, {"tarnoval", "-S", nullptr}};
    EXPECT_EQ(scan(call), 'S');
    EXPECT_EQ(options::option_scan_state.switch_char, '-');
}

}  // namespace
