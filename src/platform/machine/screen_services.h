// The 320x200, 256-colour screen with its keyboard, clock and random generator.
#pragma once

#include <array>
#include <cctype>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/backend.h"
#include "platform/machine/sprite_block.h"

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;
inline constexpr int kKeyBufferSize = 15;
inline constexpr double kRetracesPerSecond = 70.0;
// The blanking interval of a 70 Hz display: about a tenth of each frame.
inline constexpr double kRetraceFraction = 0.1;

// The graphics cursor: whole pixels plus fractions in 1/256 of a pixel. The whole parts saturate
// at +-kCursorLimit so that no sequence of moves can overflow.
struct GraphicsCursor {
  int X = 0;
  int Y = 0;
  int FractionX = 128;
  int FractionY = 128;
};
inline constexpr int kCursorLimit = 1 << 29;

struct Rgb6 {
  std::uint8_t Red = 0;  // 6-bit levels: only the low 6 bits count
  std::uint8_t Green = 0;
  std::uint8_t Blue = 0;
  friend bool operator==(const Rgb6&, const Rgb6&) = default;
};

enum class PasteMode { Or = 0, And = 1, Copy = 3 };
enum class LineKind { Line = 0, Box = 1, FilledBox = 2 };

struct ScreenServices {
  explicit ScreenServices(Backend& backendToUse) : backend(&backendToUse) {}

  Backend* backend;
  std::array<std::uint8_t, kScreenWidth * kScreenHeight> Frame{};
  std::array<Rgb6, 256> Palette{};
  int Colour = 15;
  GraphicsCursor Cursor;
  // Clipping rectangle in screen coordinates, and the origin that points are counted from.
  int ClipLeft = 0, ClipTop = 0, ClipRight = kScreenWidth - 1, ClipBottom = kScreenHeight - 1;
  int OriginX = 0, OriginY = 0;
  // Drawing-command state kept from one string to the next: rotation in degrees
  // counter-clockwise (-1 for none) and scale in quarters (0 for none).
  int Rotation = -1;
  int Scale = 0;
  // The work drawing commands may still do, for a picture from outside that must not hold the
  // game up; -1 for no limit. Counted by DrawCommands (see draw_commands.h).
  long long DrawingBudget = -1;
  // The flood fill's marks of the pixels it has painted, one a pixel: a pixel is marked in the
  // present fill when its entry equals FillMark, so a fill starts clean without clearing them.
  std::vector<std::uint8_t> FillMarks;
  std::uint8_t FillMark = 0;
  // What ClockSeconds last computed: Value for every back-end time from ClockFrom up to (not
  // including) ClockUntil, so that the reads within one timer tick skip the arithmetic.
  double ClockFrom = 0, ClockUntil = 0;
  float ClockValue = 0;
  std::deque<std::string> Keys;  // key texts waiting, oldest first
  std::uint32_t RandomState = 0x50000;
  bool TextMode = false;
  int TextRow = 0;  // the built-in font's cursor, in 8x8 cells
  int TextColumn = 0;
  int TextForeground = 7, TextBackground = 0;
};

// The routines below are grouped by the file that defines each group, so that a name leads
// from its declaration to its definition: every one of those files has this header as its own.

// ---- default_palette.cpp: the graphics mode and the palette as a display shows it. ----

// Clears the frame and loads the default palette.
void SelectGraphicsMode(ScreenServices& screen);
// The palette the graphics mode starts with.
const std::array<Rgb6, 256>& DefaultPalette();
// A 6-bit level shown as 8 bits: round(v * 255 / 63) of its low 6 bits.
std::uint8_t LevelTo8Bit(std::uint8_t level);
// The palette as a display shows it, the lookup every back end presents the frame through: each
// entry's levels as 8 bits packed into one 32-bit pixel, red, green and blue at the bit shifts
// given, with the bits of opaque set (an alpha byte, or none).
std::array<std::uint32_t, 256> PackedPalette(const std::array<Rgb6, 256>& palette, int redShift,
                                             int greenShift, int blueShift,
                                             std::uint32_t opaque = 0);

// ---- screen_drawing.cpp: drawing into the frame. ----
// Coordinates are reals rounded to whole pixels and count from the viewport origin; every
// operation clips to the clipping rectangle.

// Plots a pixel in colour 15, which becomes the current colour; the cursor goes there.
void PlotPixel(ScreenServices& screen, double x, double y);
// Plots a pixel in colour, which becomes the current colour; the cursor goes there.
void PlotPixel(ScreenServices& screen, double x, double y, double colour);
// A line, a box outline or a filled box between two corners.
void DrawLine(ScreenServices& screen, double x1, double y1, double x2, double y2, double colour,
              LineKind kind);
// Paints from a point outwards up to pixels of the border colour.
void FloodFill(ScreenServices& screen, double x, double y, double paint, double border);
// The colour of a pixel; 0 off the screen.
int ReadPixel(const ScreenServices& screen, double x, double y);
// Copies the rectangle between two corners into block.
void CaptureBlock(ScreenServices& screen, double x1, double y1, double x2, double y2,
                  SpriteBlock& block);
// Draws block with its top left at (x, y), combining its pixels with the screen's by mode.
void PasteBlock(ScreenServices& screen, double x, double y, const SpriteBlock& block,
                PasteMode mode);
// Clips to the rectangle between two corners; relative counts points from its top left.
void SetViewport(ScreenServices& screen, double x1, double y1, double x2, double y2,
                 bool relative);
// Clips to the whole screen again, points counted from its top left.
void ResetViewport(ScreenServices& screen);
// Paints the whole frame in colour 0; the built-in font's cursor goes to the top left.
void ClearScreen(ScreenServices& screen);
// Low-level pixel access on screen coordinates, clipped; for the drawing-command interpreter.
void PutClippedPixel(ScreenServices& screen, int screenX, int screenY, int colour);
// Draws a line between two points in viewport coordinates in the current colour, clipped, in
// time bounded by the clipping rectangle however long the line is.
void DrawClippedLine(ScreenServices& screen, long long x1, long long y1, long long x2,
                     long long y2);

// ---- keyboard.cpp: the key buffer. ----
// A key text is "" when no key waits, one character, or for an extended key the byte 0 and the
// scan code.

// The next key text waiting, or "" at once when none does.
std::string PollKey(ScreenServices& screen);
// Waits for a key; gives one character at a time.
std::string WaitKey(ScreenServices& screen);
// Puts a key text into the buffer; dropped when the buffer is full.
void PushKey(ScreenServices& screen, std::string keyText);

// ---- Inline here: key texts compared, and the back end's host and status line. ----

// Key texts are compared upper-cased; an extended key is named by its second character.
// Inline, as every pass of a polling loop upper-cases its key, mostly none.
inline std::string UpperCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}
// Whether a key text's second character is code (an extended key's scan code).
inline bool SecondCharacterIs(const std::string& key, char code) {
  return key.size() >= 2 && key[1] == code;
}
// Lets the host run between long stretches of work (see Backend::Breathe); keys, frame and a
// waiting clock are left as they are.
inline void LetHostRun(ScreenServices& screen) { screen.backend->Breathe(); }
// Shows the player a line beside the picture, or takes it away (see Backend::ShowStatus).
inline void ShowStatus(ScreenServices& screen, const std::string& text) {
  screen.backend->ShowStatus(text);
}

// ---- clock.cpp: the time of day in timer ticks, and the display's retrace. ----

// The time of day in whole timer ticks, as seconds rounded to hundredths, at back-end time
// `now`; kept for the rest of its tick.
float ClockSecondsAt(ScreenServices& screen, double now);
// The time of day as the game reads it. Inline: the play loop reads the clock three times in
// every pass, mostly within one tick. Now() is read on every call: a back end may take a read
// as the game watching the clock.
inline float ClockSeconds(ScreenServices& screen) {
  const double now = screen.backend->Now();
  if (now >= screen.ClockFrom && now < screen.ClockUntil) return screen.ClockValue;
  return ClockSecondsAt(screen, now);
}
// Elapsed seconds from an earlier ClockSeconds reading, safe across midnight.
// Inline: the play loop asks it three times in every pass.
inline float ElapsedSeconds(float now, float earlier) {
  float elapsed = now - earlier;
  // At midnight the clock falls back to 0: the time since then continues the count.
  if (elapsed < 0) elapsed += 86400.0f;
  return elapsed;
}
// The time of day at which the timer tick whose ClockSeconds reading is `reading` began.
double TickStartOfReading(float reading);
// The first back-end time after now at which ClockSeconds gives another value: the next timer
// tick, or midnight when that comes first.
double NextClockTick(double now);
// The retrace a back-end time falls in (one every 1/70 s), counted from time 0; a time a hair
// below a retrace's start counts as at it.
int RetraceNumber(double time);
// Whether a back-end time falls in a retrace's blanking interval (its first tenth).
bool InRetraceAt(double time);
// The time of the first retrace after time.
double NextRetrace(double time);
// Whether the display is in a retrace's blanking interval now.
bool InVerticalRetrace(ScreenServices& screen);
// Waits until a retrace starts.
void WaitForRetraceStart(ScreenServices& screen);
// Waits until the retrace under way ends; at once outside a retrace.
void WaitForRetraceEnd(ScreenServices& screen);
// Waits for the start of a retrace and then for its end, as the two waits above in turn.
void WaitForWholeRetrace(ScreenServices& screen);

// ---- random.cpp: the random generator. ----

// The next random number, in [0, 1).
float RandomReal(ScreenServices& screen);
// Starts the random numbers from seed.
void SeedRandom(ScreenServices& screen, double seed);

// ---- text_output.cpp: text in the built-in 8x8 font. ----

// A line on the graphics screen in the built-in font, or on standard output in text mode.
void PrintLine(ScreenServices& screen, std::string_view text);
// Leaves graphics for the text screen (the window closes).
void SwitchToTextMode(ScreenServices& screen);
// The text screen's colours for what is printed next.
void SetTextModeColours(ScreenServices& screen, int foreground, int background);
