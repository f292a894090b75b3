#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pc_model/presenter.h"

namespace console {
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

TEST_F(PresenterTest, SmallChangesAgainstGoldenBytes) {
    frame();
    // One cell.
    model_move(model, 15, 11);
    model_print(model, "E");
    EXPECT_EQ(frame(), "\x1b[11;15HE");
    // Same text again: only the characters that differ.
    model_move(model, 15, 11);
    model_print(model, "Ex");
    EXPECT_EQ(frame(), "x");  // the terminal cursor already stands behind the E
    // A yellow bar cell over the default background, then a plain one.
    model_set_colour(model, 14);
    model_move(model, 15, 9);
    model_write(model, "\xDB\xDB");
    EXPECT_EQ(frame(), "\x1b[9;15H\x1b[0;93m\u2588\u2588");
    model_move(model, 1, 21);
    model_print(model, "\xCD");
    // Standard output takes the cell's attribute (default here).
    EXPECT_EQ(frame(), "\x1b[21;1H\x1b[0m\u2550");
    // Cursor shown at the model's cursor, then hidden again.
    model_set_shape(model, CursorShape::normal);
    EXPECT_EQ(frame(), "\x1b[?25h");
    model_move(model, 40, 5);
    model_set_shape(model, CursorShape::hidden);
    EXPECT_EQ(frame(), "\x1b[?25l");
    model_set_shape(model, CursorShape::normal);
    EXPECT_EQ(frame(), "\x1b[5;40H\x1b[?25h");
    // A bell rings once per frame.
    model.pending_bells = 2;
    EXPECT_EQ(frame(), "\a");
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

TEST_F(PresenterTest, ControlCharactersNeverReachTheTerminal) {
    frame();
    model.cells[1][0].glyph = 0x1B;  // only through a bug elsewhere; still safe
    model.cells[1][1].glyph = U'\u2190';
    EXPECT_EQ(frame(), "\x1b[2;1H \u2190");
}

}  // namespace
}  // namespace console
