// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Turns the program's XPM icon into the .ico that Windows wants in the
// program file: one 32-bit image with its transparency mask. Plain C++, so
// that a cross build can make it with the machine's own compiler.
//
//   xpmToIco icon.xpm icon.ico
#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Every quoted string of the XPM's C array, in order.
std::vector<std::string> quotedStrings(const std::string &text)
{
    std::vector<std::string> strings;
    for (std::size_t at = text.find('"'); at != std::string::npos; at = text.find('"', at + 1)) {
        const std::size_t end = text.find('"', at + 1);
        if (end == std::string::npos)
            break;
        strings.push_back(text.substr(at + 1, end - at - 1));
        at = end;
    }
    return strings;
}

// 0xAARRGGBB; "None" is fully transparent.
std::uint32_t parseColour(const std::string &colourLine)
{
    std::istringstream words(colourLine);
    std::string word;
    while (words >> word) {
        if (word != "c")
            continue;
        std::string colour;
        words >> colour;
        if (colour == "None" || colour == "none")
            return 0;
        if (colour.size() == 7 && colour[0] == '#')
            return 0xFF000000u | std::uint32_t(std::stoul(colour.substr(1), nullptr, 16));
        throw std::runtime_error("unsupported colour " + colour);
    }
    throw std::runtime_error("no colour in \"" + colourLine + "\"");
}

void put16(std::string &out, std::uint16_t value)
{
    out += char(value & 0xFF);
    out += char(value >> 8);
}

void put32(std::string &out, std::uint32_t value)
{
    put16(out, std::uint16_t(value & 0xFFFF));
    put16(out, std::uint16_t(value >> 16));
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::cerr << "usage: xpmToIco icon.xpm icon.ico\n";
        return 2;
    }
    try {
        std::ifstream in(argv[1], std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::vector<std::string> strings = quotedStrings(text);
        if (strings.empty())
            throw std::runtime_error("not an XPM file");
        int width = 0, height = 0, colours = 0, perPixel = 0;
        std::istringstream(strings[0]) >> width >> height >> colours >> perPixel;
        if (width <= 0 || width > 256 || height <= 0 || height > 256 || perPixel <= 0
            || strings.size() < std::size_t(1 + colours + height))
            throw std::runtime_error("malformed XPM header");
        std::map<std::string, std::uint32_t> palette;
        for (int i = 0; i < colours; ++i) {
            const std::string &line = strings[std::size_t(1 + i)];
            palette[line.substr(0, std::size_t(perPixel))] = parseColour(line.substr(std::size_t(perPixel)));
        }

        const std::uint32_t maskStride = ((std::uint32_t(width) + 31) / 32) * 4;
        const std::uint32_t imageBytes =
            40 + std::uint32_t(width * height) * 4 + maskStride * std::uint32_t(height);
        std::string ico;
        put16(ico, 0); // reserved
        put16(ico, 1); // an icon
        put16(ico, 1); // one image
        ico += char(width == 256 ? 0 : width);
        ico += char(height == 256 ? 0 : height);
        ico += char(0); // no palette
        ico += char(0);
        put16(ico, 1);  // planes
        put16(ico, 32); // bits a pixel
        put32(ico, imageBytes);
        put32(ico, 22); // where the image starts
        // The image: a bitmap header of twice the height (colour and mask).
        put32(ico, 40);
        put32(ico, std::uint32_t(width));
        put32(ico, std::uint32_t(height) * 2);
        put16(ico, 1);
        put16(ico, 32);
        put32(ico, 0); // no compression
        put32(ico, imageBytes - 40);
        for (int i = 0; i < 4; ++i)
            put32(ico, 0);
        std::string mask;
        for (int row = height - 1; row >= 0; --row) { // bottom row first
            const std::string &line = strings[std::size_t(1 + colours + row)];
            std::string maskRow(maskStride, '\0');
            for (int column = 0; column < width; ++column) {
                const auto found =
                    palette.find(line.substr(std::size_t(column * perPixel), std::size_t(perPixel)));
                if (found == palette.end())
                    throw std::runtime_error("pixel of no colour in row " + std::to_string(row));
                const std::uint32_t argb = found->second;
                put32(ico, argb); // stored as B, G, R, A
                if ((argb >> 24) == 0)
                    maskRow[std::size_t(column / 8)] =
                        char(maskRow[std::size_t(column / 8)] | (0x80 >> (column % 8)));
            }
            mask += maskRow;
        }
        ico += mask;
        std::ofstream out(argv[2], std::ios::binary);
        out.write(ico.data(), std::streamsize(ico.size()));
        if (!out)
            throw std::runtime_error(std::string("cannot write ") + argv[2]);
    } catch (const std::exception &error) {
        std::cerr << "xpmToIco: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
