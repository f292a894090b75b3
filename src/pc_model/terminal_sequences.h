// Async-signal-safe: the give-back in the stop and fatal signals' handlers
// writes these sequences; the table is constant data and the functions
// write into the caller's buffer, allocating nothing.
//
// The sequences each terminal dialect reads, one row a dialect: what the
// presenter draws with and what the give-back undoes with. An empty
// sequence is one the dialect lacks (nothing is sent for it).
#pragma once

#include <cstddef>
#include <string_view>

#include "pc_model/screen_model.h"
#include "pc_model/terminal_kinds.h"

namespace pc_model {

// Room for the longest sequence a row's functions write.
constexpr std::size_t max_cursor_sequence = 16;

struct TerminalSequences {
    std::string_view clear;             // home, then the whole screen erased, attributes reset where it has them
    std::string_view reset_attributes;  // "" where it has no attributes (no SGR, no colours)
    std::string_view show_cursor;       // "" where the cursor always shows
    std::string_view hide_cursor;
    std::string_view enter_alternate;  // "" where it has no alternate screen
    std::string_view leave_alternate;
    std::string_view erase_below;  // from the cursor to the end of the screen
    // The cursor to `row`, `column` (from 0) into `to`
    // (max_cursor_sequence bytes); returns the length.
    std::size_t (*put_cursor_address)(char* to, int row, int column);
    // The sequence that selects `attribute` (default_foreground and
    // default_background: the terminal's own colours) into `to`, on a kind
    // of `colours` (terminal_kinds.h: 16 shows a bright foreground as its
    // own colour, 8 as bold); null where the dialect has no attributes.
    std::size_t (*put_attribute)(char* to, Attribute attribute, int colours);
};

// The row of `dialect`.
const TerminalSequences& terminal_sequences(TerminalDialect dialect);

}  // namespace pc_model
