#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pc_model/screen_model.h"
#include "pc_model/text_decoding.h"

namespace pc_model {
namespace {

struct ModelTest : ::testing::Test {
    std::unique_ptr<ScreenModel> owned = std::make_unique<ScreenModel>();
    ScreenModel& model = *owned;
    void SetUp() override { model_reset(model); }
};

TEST_F(ModelTest, TeletypeControlsAsThePcPrintsThem) {
    model_print(model, "abc\rX");  // CR back to column 1
    EXPECT_EQ(model_row_text(model, 1), "Xbc");
    model_print(model, "\nnext");  // LF is CR+LF
    EXPECT_EQ(model_row_text(model, 2), "next");
    EXPECT_EQ(model.column, 5);
    model_print(model, "\b\bXY\b");  // backspace moves, does not erase
    EXPECT_EQ(model_row_text(model, 2), "neXY");
    EXPECT_EQ(model.column, 4);
    model_print(model, "\r\b\b");  // never past column 1
    EXPECT_EQ(model.column, 1);
    EXPECT_EQ(model.row, 2);
    model_print(model, "\a\a");  // a bell in a name is a glyph, and rings nothing
    EXPECT_EQ(model.pending_bells, 0u);
    EXPECT_EQ(model_row_text(model, 2), "\u2022\u2022XY");
    model_print(model, "\nab\tc");
    EXPECT_EQ(model_row_text(model, 3), "ab      c");
    model_print(model, "\x1b[1m");  // control bytes are glyphs, never escapes
    EXPECT_EQ(model_row_text(model, 3), "ab      c\u2190[1m");
}

TEST_F(ModelTest, WrapsAfterColumn80AtOnce) {
    model_print(model, std::string(80, 'x'));
    EXPECT_EQ(model.row, 2);
    EXPECT_EQ(model.column, 1);
    model_print(model, std::string(81, 'y'));
    EXPECT_EQ(model_row_text(model, 2), std::string(80, 'y'));
    EXPECT_EQ(model_row_text(model, 3), "y");
    EXPECT_EQ(model.column, 2);
}

TEST_F(ModelTest, ScrollsAtTheBottomKeepingTheLinesThatLeave) {
    model.keep_scrollback = true;
    for (int line = 1; line <= 27; ++line) model_print(model, "line " + std::to_string(line) + "  \n");
    // 27 lines and the cursor on a fresh row: 3 lines scrolled off.
    EXPECT_EQ(model.row, 25);
    EXPECT_EQ(model_row_text(model, 1), "line 4");
    EXPECT_EQ(model_row_text(model, 24), "line 27");
    EXPECT_EQ(model_row_text(model, 25), "");
    std::string expected;
    for (int line = 1; line <= 27; ++line) expected += "line " + std::to_string(line) + "  \n";
    EXPECT_EQ(model_transcript_text(model), expected);  // written blanks kept, scrolled-off lines too
}

TEST_F(ModelTest, ScrollbackStaysBounded) {
    model.keep_scrollback = true;
    for (std::size_t line = 0; line < scrollback_lines + 100; ++line) model_print(model, std::to_string(line) + "\n");
    const std::string transcript = model_transcript_text(model);
    // The oldest lines go; the newest scrolled-off line and the screen stay.
    EXPECT_EQ(transcript.rfind("76\n", 0), 0u);  // 576 lines left the screen, the last 500 stay
    EXPECT_NE(transcript.find(std::to_string(scrollback_lines + 99) + "\n"), std::string::npos);
    std::size_t lines = 0;
    for (const char c : transcript) lines += c == '\n';
    EXPECT_EQ(lines, scrollback_lines + 24);
}

// Byte-exact where text was written: written blanks stay, cells never
// written go; rows above the cursor are lines, blank rows below it are not.
TEST_F(ModelTest, TranscriptKeepsWhatWasWrittenAndDropsCellsNeverWritten) {
    model_move(model, 1, 3);
    model_print(model, "third");
    model_move(model, 40, 10);
    model_print(model, "tenth   ");
    model_move(model, 1, 5);
    EXPECT_EQ(model_transcript_text(model), "\n\nthird\n\n\n\n\n\n\n" + std::string(39, ' ') + "tenth   \n");
    model_clear(model);
    model_print(model, "Mar 21 1994 \nlast\n\n");
    EXPECT_EQ(model_transcript_text(model), "Mar 21 1994 \nlast\n\n");  // the final empty line too
    model_clear(model);
    model_write(model, "ab");
    model_move(model, 1, 1);
    model_write(model, " ");  // a blank written over text is written
    EXPECT_EQ(model_transcript_text(model), " b\n");
}

// Writing the complete lines before each wait and the rest at the end
// gives the same text as one transcript at the end, blank lines before a
// wait and lines that scrolled off in between included; nothing twice.
TEST_F(ModelTest, TranscriptInPartsBeforeEachWaitAddsUpToTheWhole) {
    model.keep_scrollback = true;
    std::string parts;
    std::size_t written = 0;
    const auto write_complete_lines = [&] {
        const std::size_t end = model_cursor_line(model);
        std::string part;
        model_transcript(
            model, CharacterSet::utf8,
            [](void* context, const char* bytes, std::size_t length) {
                static_cast<std::string*>(context)->append(bytes, length);
            },
            &part, written, end);
        parts += part;
        written = end;
    };
    model_print(model, "\ntitle\nPress any key to continue:\n\n\n");
    write_complete_lines();
    EXPECT_EQ(parts, "\ntitle\nPress any key to continue:\n\n\n");  // the blank rows before the wait too
    for (int line = 0; line < 30; ++line) model_print(model, "line " + std::to_string(line) + "\n");
    write_complete_lines();
    write_complete_lines();  // nothing new: nothing written
    model_print(model, "Press any key to continue:\n\n\nthe end");
    std::string rest;
    model_transcript(
        model, CharacterSet::utf8,
        [](void* context, const char* bytes, std::size_t length) {
            static_cast<std::string*>(context)->append(bytes, length);
        },
        &rest, written);
    EXPECT_EQ(parts + rest, model_transcript_text(model));
}

TEST_F(ModelTest, ColoursAndAttributes) {
    model_clear(model);
    EXPECT_EQ(model.cells[0][0].attribute, default_attribute);
    // Colour 14 over the terminal's own background keeps that background.
    model_set_colour(model, 14);
    EXPECT_EQ(model.text_attribute, default_background | 0x0E);
    model_set_colour(model, 4 | 128);
    EXPECT_EQ(model.text_attribute, default_background | 0x84);
    // A PC background survives a colour change.
    model.text_attribute = 0x1F;
    model_set_colour(model, 14);
    EXPECT_EQ(model.text_attribute, 0x1E);

    model.text_attribute = default_attribute;
    model_clear(model);
    model_set_colour(model, 14);
    model_move(model, 15, 9);
    model_write(model, "\xDB");  // console write: the text attribute
    EXPECT_EQ(model.cells[8][14].glyph, U'\u2588');
    EXPECT_EQ(model.cells[8][14].attribute, default_background | 0x0E);
    EXPECT_EQ(model.column, 16);
    model_move(model, 15, 9);
    model_print(model, "Z");  // standard output keeps the cell's attribute
    EXPECT_EQ(model.cells[8][14].glyph, U'Z');
    EXPECT_EQ(model.cells[8][14].attribute, default_background | 0x0E);
    model_print(model, "q");
    EXPECT_EQ(model.cells[8][15].attribute, default_attribute);
    // Clear screen fills with the current text attribute.
    model_clear(model);
    EXPECT_EQ(model.cells[24][79].attribute, default_background | 0x0E);
    EXPECT_EQ(model.column, 1);
    EXPECT_EQ(model.row, 1);
}

TEST_F(ModelTest, MovesOffTheScreenAreIgnored) {
    model_move(model, 7, 3);
    const int off_screen[][2] = {{0, 1}, {1, 0}, {81, 1}, {1, 26}, {-5, 10}, {80, 0}};
    for (const auto& place : off_screen) {
        model_move(model, place[0], place[1]);
        EXPECT_EQ(model.column, 7) << place[0] << "," << place[1];
        EXPECT_EQ(model.row, 3) << place[0] << "," << place[1];
    }
    model_move(model, 80, 25);
    EXPECT_EQ(model.column, 80);
    EXPECT_EQ(model.row, 25);
}

TEST_F(ModelTest, ConsoleWriteShowsEveryByteAsOneColumn) {
    model_move(model, 1, 2);
    model_write(model, "a\nb\x07");
    EXPECT_EQ(model_row_text(model, 2), "a\u25D9b\u2022");
    EXPECT_EQ(model.pending_bells, 0u);
}

// The program's CP437 texts and UTF-8 names side by side.
TEST(TextDecoding, Cp437FramesAndUtf8Names) {
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        // Frame edges: 0xCD before 0xBB/0xB9/0xBC would be valid UTF-8 alone,
        // but not within the whole run.
        {"\xC9\xCD\xCD\xD1\xCD\xBB", "╔══╤═╗"},
        {"\xCC\xCD\xCF\xCD\xB9", "╠═╧═╣"},
        {"\xC8\xCD\xCD\xBC", "╚══╝"},
        {"\xBA   \xBA", "║   ║"},
        {"\xDB", "█"},
        {"file Gr\xC3\xBC\xC3\x9F"
         "e.txt.",
         "file Grüße.txt."},
        {"\xE6\x97\xA5\xE6\x9C\xAC", "日本"},
        {"bad \xFF\xFE name", "bad \u00A0\u25A0 name"},
        {"\xC0\xAF", "└»"},       // overlong: not UTF-8
        {"\xED\xA0\x80", "φáÇ"},  // surrogate: not UTF-8
        {"\xC3", "├"},            // cut short
    };
    for (const auto& item : cases) {
        std::string shown;
        for_each_character(item.text, [&](char32_t glyph) { append_utf8(shown, glyph); });
        EXPECT_EQ(shown, item.shown) << item.text;
    }
    for (int byte = 0; byte < 256; ++byte) {
        EXPECT_EQ(cp437_byte(cp437_glyph(static_cast<std::uint8_t>(byte))), byte == 0                     ? 0x20
                                                                            : byte < 0x20 || byte == 0x7F ? -1
                                                                                                          : byte)
            << byte;
    }
}

}  // namespace
}  // namespace pc_model
