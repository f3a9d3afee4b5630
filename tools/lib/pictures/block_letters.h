// Large block capitals for the pictures, built from rounded boxes, bars and slanted strokes.
#pragma once

#include <cstdint>
#include <string_view>

#include "image/indexed_image.h"

// The shape of every letter of a text: its height, the usual width of a letter, the thickness of
// its strokes and the radius of its rounded outer corners (inner corners get radius - stroke).
struct LetterStyle {
  int height = 34;
  int width = 18;
  int stroke = 7;
  int radius = 6;
};

// The characters the letters know: A D E G H I L M N O P R S T U W Y, "!" and the blank.
bool HasBlockLetter(char letter);
// How wide the letter is in this style: I and "!" are one stroke wide, M and W wider.
int BlockLetterWidth(char letter, const LetterStyle& style);
// Paints the letter with its top left at (x, y) in colour; only the letter's own pixels change.
void DrawBlockLetter(IndexedImage& image, char letter, int x, int y, const LetterStyle& style,
                     std::uint8_t colour);
// Paints a text of letters spacing pixels apart; gives the width it took.
int DrawBlockText(IndexedImage& image, std::string_view text, int x, int y,
                  const LetterStyle& style, int spacing, std::uint8_t colour);
int BlockTextWidth(std::string_view text, const LetterStyle& style, int spacing);
