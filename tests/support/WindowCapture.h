#pragma once

#include "support/RunProgram.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

// A pixel of a capture; -1 in every channel outside it.
struct Pixel {
    int r = -1, g = -1, b = -1;
    bool operator==(const Pixel&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Pixel& p)
{
    return out << "(" << p.r << "," << p.g << "," << p.b << ")";
}

// One capture of a window, as the X server holds it, read through ImageMagick.
struct Capture {
    int width = 0, height = 0;
    std::string rgb;

    Pixel at(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height) return {};
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
        return {static_cast<unsigned char>(rgb[i]), static_cast<unsigned char>(rgb[i + 1]),
                static_cast<unsigned char>(rgb[i + 2])};
    }
};

// Captures the X window with xwd into dir (name.xwd, name.ppm); the PNG (name.png in the current
// directory) stays beside the test for whoever wants to look at it. Empty when it failed.
inline Capture captureWindow(const std::string& window, const std::string& dir, const std::string& name)
{
    int code = 0;
    const std::string xwd = dir + "/" + name + ".xwd";
    const std::string ppm = dir + "/" + name + ".ppm";
    EXPECT_EQ(runProgram({"xwd", "-id", window, "-silent", "-out", xwd}, code), "");
    runProgram({"/usr/bin/convert", "xwd:" + xwd, name + ".png"}, code);
    runProgram({"/usr/bin/convert", "xwd:" + xwd, "-strip", "-depth", "8", "ppm:" + ppm}, code);
    EXPECT_EQ(code, 0);
    std::ifstream in(ppm, std::ios::binary);
    std::string magic;
    int maximum = 0;
    Capture c;
    // the window's name may still come as a comment line
    in >> magic >> std::ws;
    while (in.peek() == '#')
        in.ignore(1 << 20, '\n');
    in >> c.width >> c.height >> maximum;
    in.get();
    c.rgb.assign(std::istreambuf_iterator<char>(in), {});
    if (magic != "P6" || c.rgb.size() != static_cast<std::size_t>(c.width) * c.height * 3) c = Capture();
    return c;
}

// Captures until the condition holds (at most 100 times), as a frame may still be on its way.
template <class Condition>
Capture captureWindowWhen(const std::string& window, const std::string& dir, const std::string& name,
                          Condition condition)
{
    Capture c;
    for (int attempt = 0; attempt < 100; ++attempt) {
        c = captureWindow(window, dir, name);
        if (condition(c)) break;
    }
    return c;
}
