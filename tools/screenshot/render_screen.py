#!/usr/bin/python3
"""Draws a cell file written by zormel_capture_screens as a PNG: the exact CGA colours, each
character in a monospace font with box-drawing glyphs, bold cells in the bold face, underlined
ones with a line at the foot of the cell. Blinking cells are drawn in their visible phase."""

import argparse
import sys

from PIL import Image, ImageDraw, ImageFont

# The 16 colours of the PC's colour text modes, in the PC's order (1 blue, 4 red, 6 brown).
CGA = [
    (0x00, 0x00, 0x00), (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00), (0x00, 0xAA, 0xAA),
    (0xAA, 0x00, 0x00), (0xAA, 0x00, 0xAA), (0xAA, 0x55, 0x00), (0xAA, 0xAA, 0xAA),
    (0x55, 0x55, 0x55), (0x55, 0x55, 0xFF), (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF),
    (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55), (0xFF, 0xFF, 0xFF),
]

DEFAULT_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"
DEFAULT_BOLD_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf"
LINES_PER_ROW = 6
# At this size a cell of DejaVu Sans Mono is 18.06 x 34.9 pixels, so whole-pixel cells of 18 x 35
# let the box-drawing and block glyphs of neighbouring cells meet without seams.
DEFAULT_SIZE = 30


class CellFileError(Exception):
    pass


def read_cells(path):
    """Rows of (character, foreground, background) from a cell file."""
    with open(path, encoding="utf-8") as cell_file:
        lines = cell_file.read().split("\n")
    header = lines[0].split()
    if len(header) != 3 or header[0] != "zormel-screen":
        raise CellFileError(f"{path}: not a cell file")
    columns, rows = int(header[1]), int(header[2])
    if len(lines) < 1 + LINES_PER_ROW * rows:
        raise CellFileError(f"{path}: {rows} rows announced, fewer given")
    screen = []
    for row in range(rows):
        first = 1 + LINES_PER_ROW * row
        parts = lines[first:first + LINES_PER_ROW]
        characters, foregrounds, backgrounds, _blinks, underlines, bolds = parts
        if not all(len(part) == columns for part in parts):
            raise CellFileError(f"{path}: row {row + 1} is not {columns} cells wide")
        screen.append([(characters[column], int(foregrounds[column], 16),
                        int(backgrounds[column], 16), underlines[column] == "1",
                        bolds[column] == "1") for column in range(columns)])
    return screen


def render(screen, font_path, bold_font_path, size):
    font = ImageFont.truetype(font_path, size)
    bold_font = ImageFont.truetype(bold_font_path, size)
    ascent, descent = font.getmetrics()
    cell_width = round(font.getlength("\u2588"))
    cell_height = ascent + descent - 1
    image = Image.new("RGB", (cell_width * len(screen[0]), cell_height * len(screen)))
    draw = ImageDraw.Draw(image)
    for row, cells in enumerate(screen):
        for column, (character, foreground, background, underline, bold) in enumerate(cells):
            left, top = column * cell_width, row * cell_height
            draw.rectangle([left, top, left + cell_width - 1, top + cell_height - 1],
                           fill=CGA[background])
            if character != " ":
                draw.text((left, top), character, font=bold_font if bold else font,
                          fill=CGA[foreground])
            if underline:
                foot = top + cell_height - 4
                draw.rectangle([left, foot, left + cell_width - 1, foot + 1], fill=CGA[foreground])
    return image


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("cells", help="cell file from zormel_capture_screens")
    parser.add_argument("png", help="the picture to write")
    parser.add_argument("--font", default=DEFAULT_FONT, help="a monospace TrueType font")
    parser.add_argument("--bold-font", default=DEFAULT_BOLD_FONT, help="its bold face")
    parser.add_argument("--size", type=int, default=DEFAULT_SIZE, help="the font size in pixels")
    arguments = parser.parse_args()
    try:
        screen = read_cells(arguments.cells)
    except (OSError, ValueError, CellFileError) as failure:
        sys.exit(f"render_screen: {failure}")
    picture = render(screen, arguments.font, arguments.bold_font, arguments.size)
    picture.save(arguments.png, optimize=True)


if __name__ == "__main__":
    main()
