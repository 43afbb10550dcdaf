// The colour text adapter: modes 1, 3 and 7, screen memory, cursor and attribute mode.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace nb::pc {

// Video modes the adapter knows.
enum VideoMode : std::uint8_t {
    MODE_40X25_COLOUR = 1,
    MODE_80X25_COLOUR = 3,
    MODE_80X25_MONO = 7,
};

// Screen memory segments. Mode 7 is decoded at B000h, every colour mode at B800h; the other
// segment reads as FFh (nothing answers there) and ignores writes.
inline constexpr std::uint16_t SEGMENT_MONO = 0xB000;
inline constexpr std::uint16_t SEGMENT_COLOUR = 0xB800;
inline constexpr std::size_t VIDEO_MEMORY_BYTES = 0x8000;  // 32 KiB: 80 x 50 cells and more
// Rows of screen memory, counted in the 40-column mode (the most rows), the last one partial.
inline constexpr int MEMORY_ROWS = static_cast<int>(VIDEO_MEMORY_BYTES / 2 / 40) + 1;

// A cell in screen memory: the character byte, then the attribute byte
// (bits 0-3 foreground, 4-6 background, 7 blink or bright background).
struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = 0x07;
    friend bool operator==(const Cell&, const Cell&) = default;
};

// A cell of the screen by its place, 0-based.
struct CellPosition {
    int column = 0;
    int row = 0;
    friend bool operator==(const CellPosition&, const CellPosition&) = default;
};

// The 16 text colours by their number in an attribute: eight, then the same eight bright.
enum Colour : std::uint8_t {
    BLACK,
    BLUE,
    GREEN,
    CYAN,
    RED,
    MAGENTA,
    BROWN,  // dark yellow with its green halved
    LIGHT_GREY,
    DARK_GREY,
    LIGHT_BLUE,
    LIGHT_GREEN,
    LIGHT_CYAN,
    LIGHT_RED,
    LIGHT_MAGENTA,
    YELLOW,
    WHITE,
};

// 0xRRGGBB of the 16 text colours as the colour adapter shows them, in their order.
inline constexpr std::array<std::uint32_t, 16> CGA_RGB = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

inline constexpr std::uint8_t ATTR_NORMAL = 0x07;  // light grey on black, what a mode set clears to
inline constexpr std::uint8_t CURSOR_HIDDEN_BIT = 0x20;  // bit 5 of the start scan line

// Every change a presenter would show counts one generation. Each row of screen memory keeps
// the generation of its last change, so a presenter that remembers the generation it last
// showed finds the rows changed since then without looking at their cells, and any number of
// presenters can read one adapter, each with its own count. A mode set, a change of the number
// of rows or of the blink mode changes every row; a cursor change changes the rows it leaves and
// enters (a pixel picture draws the cursor into the cell).
class VideoAdapter {
  public:
    VideoAdapter();

    // Mode set: the screen cleared to blanks in light grey on black, cursor to the upper left
    // with the mode's default shape, the attribute's top bit back to blinking.
    void set_mode(std::uint8_t mode);
    // A start screen with more (or fewer) rows than 25, as a host may have found it.
    void set_rows(int rows);

    std::uint8_t mode() const { return mode_; }
    int columns() const { return mode_ == MODE_40X25_COLOUR ? 40 : 80; }
    int rows() const { return rows_; }
    std::uint16_t segment() const {
        return mode_ == MODE_80X25_MONO ? SEGMENT_MONO : SEGMENT_COLOUR;
    }

    // Cells in 0-based column and row of the visible page; outside it a blank.
    Cell cell(int column, int row) const {
        if (column < 0 || column >= columns() || row < 0 || row >= rows_) return Cell{};
        const std::size_t at = offset_of(column, row);
        return Cell{memory_[at], memory_[at + 1]};
    }
    void set_cell(int column, int row, Cell value);
    void set_char(int column, int row, std::uint8_t ch);
    // Scroll the rectangle up by `lines` rows (0 or more than its height: blank it), new rows in
    // `attr`; the BIOS scroll service.
    void scroll_up(int left, int top, int right, int bottom, int lines, std::uint8_t attr);

    // Screen memory as the processor sees it at segment:offset.
    std::uint8_t read_byte(std::uint16_t segment, std::uint16_t offset) const;
    void write_byte(std::uint16_t segment, std::uint16_t offset, std::uint8_t value);
    std::span<const std::uint8_t> memory() const { return memory_; }

    // The cursor, 0-based, and its shape in scan lines.
    int cursor_column() const { return cursor_column_; }
    int cursor_row() const { return cursor_row_; }
    void set_cursor(int column, int row);
    std::uint8_t cursor_start() const { return cursor_start_; }
    std::uint8_t cursor_end() const { return cursor_end_; }
    void set_cursor_shape(std::uint8_t start, std::uint8_t end);
    bool cursor_visible() const { return (cursor_start_ & CURSOR_HIDDEN_BIT) == 0; }

    // Attribute bit 7: true while it means blink, false while it selects a bright background.
    bool blink() const { return blink_; }
    void set_blink(bool on);

    // Counts the changes a presenter would show; a host compares it with the count it last drew.
    std::uint64_t generation() const { return generation_; }
    // The generation of the last change of a 0-based row of screen memory: the row changed
    // after a presenter's look at generation g if this is greater than g. A row outside screen
    // memory counts as changed now.
    std::uint64_t row_generation(int row) const {
        if (row < 0 || row >= MEMORY_ROWS) return generation_;
        return row_generations_[static_cast<std::size_t>(row)];
    }
    // Tells one adapter from another for a presenter that may be handed more than one:
    // generations count per adapter. A copy, and an adapter assigned to, is another adapter.
    std::uint64_t identity() const { return identity_.value; }

  private:
    // A number no other adapter of the process has had.
    struct Identity {
        static std::uint64_t next();
        std::uint64_t value = next();
        Identity() = default;
        Identity(const Identity& /*other*/) : value(next()) {}
        Identity& operator=(const Identity& /*other*/) {
            value = next();
            return *this;
        }
    };

    std::size_t offset_of(int column, int row) const {
        return static_cast<std::size_t>((row * columns() + column) * 2);
    }
    bool mapped(std::uint16_t segment) const { return segment == this->segment(); }
    // One change, to one row or to rows first..last, or to every row.
    void change_row(int row) { change_rows(row, row); }
    void change_rows(int first, int last);
    void change_all_rows() { change_rows(0, MEMORY_ROWS - 1); }

    // What a presenter reads at every hand-over first, together, and screen memory (32 KiB, of
    // which a screen uses the first 4000 bytes) last.
    std::uint8_t mode_ = MODE_80X25_COLOUR;
    int rows_ = 25;
    int cursor_column_ = 0;
    int cursor_row_ = 0;
    std::uint8_t cursor_start_ = 6;
    std::uint8_t cursor_end_ = 7;
    bool blink_ = true;
    std::uint64_t generation_ = 0;
    Identity identity_;
    std::array<std::uint64_t, MEMORY_ROWS> row_generations_{};
    std::array<std::uint8_t, VIDEO_MEMORY_BYTES> memory_{};
};

}  // namespace nb::pc
