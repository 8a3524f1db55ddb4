#pragma once

#include <QRect>
#include <cmath>

// The window's geometry is designed in twips, TwipsPerPixel to a pixel at 96 dpi. Qt scales
// logical pixels on high-dpi screens itself.
constexpr int TwipsPerPixel = 15;

constexpr int Px(int twips)
{
    return (twips + TwipsPerPixel / 2) / TwipsPerPixel;
}

constexpr QRect TwipsRect(int left, int top, int width, int height)
{
    return QRect(Px(left), Px(top), Px(width), Px(height));
}
