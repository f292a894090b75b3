#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "pc_model/presenter.h"

namespace pc_model {
namespace {

struct PresenterTest : ::testing::Test {
    std::unique_ptr<ScreenModel> model_owner = std::make_unique<ScreenModel>();
    std::unique_ptr<TerminalView> view_owner = std::make_unique<TerminalView>();
    ScreenModel& model = *model_owner;
    TerminalView& view = *view_owner;
    bool colour = true;

    void SetUp() override {
        model_reset(model);
        model.shape = CursorShape::hidden;
        view_resize(view, 80, 25);
    }
    std::string frame() {
        std::string bytes;
        render_frame(model, view, colour, bytes);
        return bytes;
    }
};

TEST_F(PresenterTest, FirstFrameEntersTheAlternateScreenAndDrawsOnlyWhatIsNotBlank) {
    model_move(model, 3, 2);
    model_print(model, "Hi");
    EXPECT_EQ(frame(), "\x1b[?1049h\x1b[0m\x1b[H\x1b[2J\x1b[2;3HHi\x1b[?25l");
    EXPECT_EQ(frame(), "");  // nothing changed, nothing sent
}

// A small terminal that keeps what the frames leave on the screen: each
// cell's character and the colour sequence in force when it was written,
// the cursor and whether it shows, the bells.
struct SeenTerminal {
    std::u32string text[25];
    std::string colour[25][80];
    int row = 1, column = 1;
    bool cursor_shown = true;
    int bells = 0;
    std::string in_force = "\x1b[0m";

    SeenTerminal() {
        for (auto& line : text) line.assign(80, U' ');
    }
    void put(char32_t glyph) {
        if (row >= 1 && row <= 25 && column >= 1 && column <= 80) {
            text[row - 1][column - 1] = glyph;
            colour[row - 1][column - 1] = in_force;
        }
        if (column < 80) ++column;
    }
    void apply(std::string_view bytes) {
        for (std::size_t k = 0; k < bytes.size();) {
            const auto byte = static_cast<unsigned char>(bytes[k]);
            if (byte == 0x1B && k + 1 < bytes.size() && bytes[k + 1] == '[') {
                std::size_t end = k + 2;
                while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7E)) ++end;
                const std::string parameters(bytes.substr(k + 2, end - k - 2));
                const char final = bytes[end];
                if (final == 'H') {
                    row = column = 1;
                    std::sscanf(parameters.c_str(), "%d;%d", &row, &column);
                } else if (final == 'J') {
                    for (auto& line : text) line.assign(80, U' ');
                } else if (final == 'm') {
                    in_force = std::string(bytes.substr(k, end - k + 1));
                } else if (parameters == "?25") {
                    cursor_shown = final == 'h';
                }
                k = end + 1;
            } else if (byte == '\a') {
                ++bells;
                ++k;
            } else {
                // UTF-8
                int length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
                char32_t glyph = length == 1 ? byte : byte & (0x7F >> length);
                for (int n = 1; n < length; ++n)
                    glyph = (glyph << 6) | (static_cast<unsigned char>(bytes[k + n]) & 0x3F);
                put(glyph);
                k += static_cast<std::size_t>(length);
            }
        }
    }
};

TEST_F(PresenterTest, SmallChangesShowAsTheModelHasThemAndCostLittle) {
    SeenTerminal seen;
    seen.apply(frame());
    // One cell, then the same text again with one more character.
    model_move(model, 15, 11);
    model_print(model, "E");
    std::string bytes = frame();
    seen.apply(bytes);
    EXPECT_EQ(seen.text[10][14], U'E');
    EXPECT_LE(bytes.size(), 10u) << "a one-cell change redraws more than that cell";
    model_move(model, 15, 11);
    model_print(model, "Ex");
    bytes = frame();
    seen.apply(bytes);
    EXPECT_EQ(seen.text[10].substr(14, 2), U"Ex");
    EXPECT_LE(bytes.size(), 10u) << "an unchanged character sent again";
    // A yellow bar cell over the default background, then a plain one.
    model_set_colour(model, 14);
    model_move(model, 15, 9);
    model_write(model, "\xDB\xDB");
    seen.apply(frame());
    EXPECT_EQ(seen.text[8].substr(14, 2), U"\u2588\u2588");
    EXPECT_EQ(seen.colour[8][14], sgr_sequence(model.cells[8][14].attribute, true));
    EXPECT_EQ(seen.colour[8][15], sgr_sequence(model.cells[8][15].attribute, true));
    model_move(model, 1, 21);
    model_print(model, "\xCD");
    seen.apply(frame());
    EXPECT_EQ(seen.text[20][0], U'\u2550');
    // Standard output takes the cell's attribute (default here).
    EXPECT_EQ(seen.colour[20][0], sgr_sequence(default_attribute, true));
    // The cursor shows where the model has it, and hides again.
    model_set_shape(model, CursorShape::normal);
    seen.apply(frame());
    EXPECT_TRUE(seen.cursor_shown);
    EXPECT_EQ((std::pair{seen.row, seen.column}), (std::pair{model.row, model.column}));
    model_move(model, 40, 5);
    model_set_shape(model, CursorShape::hidden);
    seen.apply(frame());
    EXPECT_FALSE(seen.cursor_shown);
    model_set_shape(model, CursorShape::normal);
    seen.apply(frame());
    EXPECT_TRUE(seen.cursor_shown);
    EXPECT_EQ((std::pair{seen.row, seen.column}), (std::pair{5, 40}));
    // Bells asked for in one frame ring once.
    model.pending_bells = 2;
    seen.apply(frame());
    EXPECT_EQ(seen.bells, 1);
    // Everything else on the screen stayed blank.
    int marked = 0;
    for (const auto& line : seen.text) {
        for (const char32_t glyph : line) marked += glyph != U' ';
    }
    EXPECT_EQ(marked, 5);
}

TEST_F(PresenterTest, PcColoursMapToTerminalColours) {
    const struct {
        Attribute attribute;
        const char* sgr;
    } cases[] = {
        {default_attribute, "\x1b[0m"},
        {default_background | 1, "\x1b[0;34m"},   // blue
        {default_background | 4, "\x1b[0;31m"},   // red
        {default_background | 6, "\x1b[0;33m"},   // brown
        {default_background | 3, "\x1b[0;36m"},   // cyan
        {default_background | 14, "\x1b[0;93m"},  // yellow
        {default_background | 9, "\x1b[0;94m"},   // light blue
        {0x1F, "\x1b[0;97;44m"},                  // white on blue
        {0xCE, "\x1b[0;5;93;41m"},                // blinking yellow on red
        {default_background | 0x80 | 2, "\x1b[0;5;32m"},
    };
    for (const auto& item : cases) EXPECT_EQ(sgr_sequence(item.attribute, true), item.sgr) << item.attribute;
    EXPECT_EQ(sgr_sequence(0x1F, false), "\x1b[0m");
    EXPECT_EQ(sgr_sequence(0xCE, false), "\x1b[0;5m");
}

TEST_F(PresenterTest, NoColourSendsNoColourSequence) {
    colour = false;
    frame();
    model_set_colour(model, 14);
    model_move(model, 15, 9);
    model_write(model, "\xDB");
    EXPECT_EQ(frame(), "\x1b[9;15H\u2588");
}

TEST_F(PresenterTest, SmallerTerminalCutsLargerShowsTopLeft) {
    view_resize(view, 80, 24);
    frame();
    model_move(model, 1, 25);
    model_print(model, "row 25");
    model_move(model, 80, 24);
    model_print(model, "!");
    // Row 25 does not fit. Column 80 is the last: the cursor's place is then
    // unknown, so the next change moves it again.
    EXPECT_EQ(frame(), "\x1b[24;80H!");
    model_move(model, 1, 1);
    model_print(model, "a");
    EXPECT_EQ(frame(), "\x1b[1;1Ha");
    // Growing back redraws everything, row 25 included.
    view_resize(view, 100, 30);
    EXPECT_EQ(frame(), "\x1b[0m\x1b[H\x1b[2Ja\x1b[24;80H!\x1b[25;1Hrow 25");
}

// A VT52 reads no ANSI sequence: its own addressing (ESC Y, row and
// column plus 32) and clear, no attributes, no cursor visibility, ASCII.
TEST_F(PresenterTest, Vt52GetsItsOwnSequencesOnly) {
    view.dialect = TerminalDialect::vt52;
    view.use_alternate = false;
    view.character_set = CharacterSet::ascii;
    model_move(model, 3, 2);
    model_print(model, "Hi");
    model_set_colour(model, 14 + 128);
    model_move(model, 15, 9);
    model_write(model, "\xDB\xCD");
    EXPECT_EQ(frame(), "\x1bH\x1bJ\x1bY!\"Hi\x1bY(.#=");
    model_set_shape(model, CursorShape::normal);
    model_move(model, 80, 25);
    EXPECT_EQ(frame(), "\x1bY8o");
    // Only a change of colour: nothing to show.
    model.cells[1][2].attribute = default_background | 4;
    model.changed = true;
    EXPECT_EQ(frame(), "");
}

TEST_F(PresenterTest, ControlCharactersNeverReachTheTerminal) {
    frame();
    model.cells[1][0].glyph = 0x1B;  // only through a bug elsewhere; still safe
    model.cells[1][1].glyph = U'\u2190';
    EXPECT_EQ(frame(), "\x1b[2;1H \u2190");
}

}  // namespace
}  // namespace pc_model
