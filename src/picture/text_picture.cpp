/*
 * Draws the adapter's screen into a pixel frame and reports which rectangles changed. A render
 * first picks candidate rows from generations, pointer moves and blink phases, then compares each
 * cell's look with the one last drawn and repaints only those that differ. The remembered looks,
 * generation, identity, phases and pointer place belong to one frame, so they must be updated
 * together with its pixels.
 */
#include "picture/text_picture.hpp"

#include <algorithm>

#include "picture/pixel_font.hpp"

namespace nb::host {

namespace {

// Codes C0h-DFh (the line and block characters that reach the right edge) repeat their eighth
// pixel column in the ninth, so lines join from cell to cell; others leave it in the background.
bool repeats_eighth_column(std::uint8_t ch) {
    return ch >= 0xC0 && ch <= 0xDF;
}

// The 9 pixels of one scan line of a cell, bit 8 the leftmost.
unsigned line_bits(const CellLook& look, int line) {
    // The cursor comes first: it fills its lines in the foreground colour even while a blinking
    // glyph is in its off phase.
    if (look.cursor.drawn() && line >= look.cursor.first && line <= look.cursor.last) {
        return 0x1FF;
    }
    // Tested before the underline, so a blinking character's underline vanishes with it.
    if (!look.glyph_shown) return 0;
    if (look.underline && line == UNDERLINE_LINE) return 0x1FF;
    const unsigned glyph = glyph_row(look.ch, line);
    const unsigned ninth = repeats_eighth_column(look.ch) ? glyph & 1 : 0;
    // The glyph's 8 bits move up to make room for the ninth: a row of FFh gives 1FFh for a joining
    // character and 1FEh for others.
    return glyph << 1 | ninth;
}

// Changed cells of one row: columns first..last, none when first > last.
struct Span {
    int first = 0;
    int last = -1;
};

}  // namespace

Frame::Frame(PixelOrder order)
    : order_(order),
      pixels_(static_cast<std::size_t>(PICTURE_WIDTH * PICTURE_HEIGHT), pixel_of(0, order)) {}

// Frame and palette take the same pixel order, since draw copies palette entries into the frame
// unconverted. The looks are sized for 80 columns; a 40-column screen uses the first half.
TextPicture::TextPicture(PixelOrder order)
    : frame_(order),
      palette_(cga_pixels(order)),
      looks_(static_cast<std::size_t>(80 * PICTURE_ROWS)) {}

CellLook TextPicture::look_at(const pc::VideoAdapter& video, const pc::MouseDriver& mouse,
                              BlinkPhases phases, int column, int row) const {
    // Rows the adapter does not have stay black.
    if (row >= video.rows()) return CellLook{' ', 0, 0, true, false, {}};
    pc::Cell cell = video.cell(column, row);
    // The mouse counts in virtual units, so its position is divided by the units per column and
    // per row to find the cell it is over.
    if (mouse.installed() && mouse.pointer_shown() &&
        column == mouse.x() / (pc::MouseDriver::VIRTUAL_WIDTH / video.columns()) &&
        row == mouse.y() / pc::MouseDriver::UNITS_PER_ROW) {
        cell = under_pointer(cell);
    }
    const bool mono = video.mode() == pc::MODE_80X25_MONO;
    CellLook look =
        mono ? mono_look(cell, video.blink(), phases) : colour_look(cell, video.blink(), phases);
    // The cursor goes into the look only in its on phase, so a phase flip makes the look differ
    // and the cell is repainted.
    if (video.cursor_visible() && phases.cursor_on && column == video.cursor_column() &&
        row == video.cursor_row()) {
        look.cursor = cursor_lines(video.cursor_start(), video.cursor_end(), video.mode());
    }
    return look;
}

void TextPicture::draw(int column, int row, const CellLook& look) {
    // The picture keeps its width in both modes: 720 / (80 * 9) draws each pixel once, 720 / (40 *
    // 9) draws it twice.
    const int scale = PICTURE_WIDTH / (columns_ * CELL_WIDTH);
    const std::uint32_t foreground = palette_[look.foreground & 0x0F];
    const std::uint32_t background = palette_[look.background & 0x0F];
    const int left = column * CELL_WIDTH * scale;
    for (int line = 0; line < CELL_HEIGHT; ++line) {
        const unsigned bits = line_bits(look, line);
        std::uint32_t* out = frame_.row(row * CELL_HEIGHT + line) + left;
        for (int x = 0; x < CELL_WIDTH; ++x) {
            const std::uint32_t pixel =
                (bits >> (CELL_WIDTH - 1 - x) & 1) != 0 ? foreground : background;
            for (int copy = 0; copy < scale; ++copy) *out++ = pixel;
        }
    }
}

std::vector<Rect> TextPicture::render(const pc::VideoAdapter& video, const pc::MouseDriver& mouse,
                                      BlinkPhases phases) {
    std::vector<Rect> damage;
    render(video, mouse, phases, damage);
    return damage;
}

void TextPicture::render(const pc::VideoAdapter& video, const pc::MouseDriver& mouse,
                         BlinkPhases phases, std::vector<Rect>& damage) {
    damage.clear();
    const int columns = video.columns();
    // The looks are indexed by row * columns + column, so after a change of width an entry belongs
    // to another cell and comparing with it would mean nothing; every cell is drawn instead.
    const bool everything = columns != columns_;
    columns_ = columns;
    const int cell_width = PICTURE_WIDTH / columns;

    // The rows to look at: those the adapter marks as changed since the last render, the rows
    // the pointer left and entered, the cursor's row when its phase changed; every row when
    // the characters' phase changed.
    const bool pointer = mouse.installed() && mouse.pointer_shown();
    const int pointer_row = pointer ? mouse.y() / pc::MouseDriver::UNITS_PER_ROW : -1;
    const int pointer_column =
        pointer ? mouse.x() / (pc::MouseDriver::VIRTUAL_WIDTH / columns) : -1;
    // Generations count per adapter, so another adapter's numbers cannot be compared with the
    // remembered one and every row is looked at.
    const bool all_rows = everything || video.identity() != seen_identity_ ||
                          phases.characters_on != seen_phases_.characters_on;
    std::array<bool, PICTURE_ROWS> rows_to_look_at{};
    for (int row = 0; row < PICTURE_ROWS; ++row) {
        rows_to_look_at[static_cast<std::size_t>(row)] =
            all_rows || video.row_generation(row) > seen_generation_;
    }
    const auto look_at_row = [&](int row) {
        if (row >= 0 && row < PICTURE_ROWS) rows_to_look_at[static_cast<std::size_t>(row)] = true;
    };
    // The old row must lose the pointer and the new one gain it. A hidden pointer has row -1,
    // which look_at_row ignores, so showing and hiding take the same path.
    if (pointer_row != pointer_row_ || pointer_column != pointer_column_) {
        look_at_row(pointer_row_);
        look_at_row(pointer_row);
    }
    if (phases.cursor_on != seen_phases_.cursor_on) look_at_row(video.cursor_row());
    // Remembered only after the comparisons above, which need the values of the previous render.
    seen_generation_ = video.generation();
    seen_identity_ = video.identity();
    seen_phases_ = phases;
    pointer_row_ = pointer_row;
    pointer_column_ = pointer_column;

    for (int row = 0; row < PICTURE_ROWS; ++row) {
        if (!rows_to_look_at[static_cast<std::size_t>(row)]) continue;
        Span changed;
        for (int column = 0; column < columns; ++column) {
            const CellLook look = look_at(video, mouse, phases, column, row);
            CellLook& last = looks_[static_cast<std::size_t>(row * columns + column)];
            // A marked row may hold few real changes, or none; equal looks would give equal
            // pixels, so the cell is skipped.
            if (!everything && look == last) continue;
            last = look;
            draw(column, row, look);
            if (changed.first > changed.last) changed.first = column;
            changed.last = column;
        }
        if (changed.first > changed.last) continue;
        // One band spans from the first to the last changed cell, with unchanged ones between them
        // included: columns 3 and 10 at 9 pixels give x 27 and width 72.
        const Rect band{changed.first * cell_width, row * CELL_HEIGHT,
                        (changed.last - changed.first + 1) * cell_width, CELL_HEIGHT};
        // A band directly below the previous one with the same left edge and width extends it, so
        // a full repaint ends as a single rectangle.
        if (!damage.empty() && damage.back().x == band.x && damage.back().width == band.width &&
            damage.back().y + damage.back().height == band.y) {
            damage.back().height += CELL_HEIGHT;
        } else {
            damage.push_back(band);
        }
    }
}

}  // namespace nb::host
