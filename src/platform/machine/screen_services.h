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

// Mode and palette.
void SelectGraphicsMode(ScreenServices& screen);  // clears the frame and loads the default palette
const std::array<Rgb6, 256>& DefaultPalette();
// A 6-bit level shown as 8 bits: round(v * 255 / 63) of its low 6 bits.
std::uint8_t LevelTo8Bit(std::uint8_t level);
// The palette as a display shows it, the lookup every back end presents the frame through: each
// entry's levels as 8 bits packed into one 32-bit pixel, red, green and blue at the bit shifts
// given, with the bits of opaque set (an alpha byte, or none).
std::array<std::uint32_t, 256> PackedPalette(const std::array<Rgb6, 256>& palette, int redShift,
                                             int greenShift, int blueShift,
                                             std::uint32_t opaque = 0);

// Drawing. Coordinates are reals rounded to whole pixels and count from the viewport origin;
// every operation clips to the clipping rectangle.
void PlotPixel(ScreenServices& screen, double x, double y);  // colour 15
void PlotPixel(ScreenServices& screen, double x, double y, double colour);
void DrawLine(ScreenServices& screen, double x1, double y1, double x2, double y2, double colour,
              LineKind kind);
void FloodFill(ScreenServices& screen, double x, double y, double paint, double border);
int ReadPixel(const ScreenServices& screen, double x, double y);  // 0 off the screen
void CaptureBlock(ScreenServices& screen, double x1, double y1, double x2, double y2,
                  SpriteBlock& block);
void PasteBlock(ScreenServices& screen, double x, double y, const SpriteBlock& block,
                PasteMode mode);
void SetViewport(ScreenServices& screen, double x1, double y1, double x2, double y2,
                 bool relative);
void ResetViewport(ScreenServices& screen);
void ClearScreen(ScreenServices& screen);

// Low-level pixel access on screen coordinates, clipped; for the drawing-command interpreter.
void PutClippedPixel(ScreenServices& screen, int screenX, int screenY, int colour);
// Draws a line between two points in viewport coordinates in the current colour, clipped, in
// time bounded by the clipping rectangle however long the line is.
void DrawClippedLine(ScreenServices& screen, long long x1, long long y1, long long x2,
                     long long y2);

// Keyboard: "" when no key waits, one character, or for an extended key the byte 0 and the scan
// code. WaitKey gives one character at a time.
std::string PollKey(ScreenServices& screen);
std::string WaitKey(ScreenServices& screen);
void PushKey(ScreenServices& screen, std::string keyText);  // dropped when the buffer is full
// Key texts are compared upper-cased; an extended key is named by its second character.
// Inline, as every pass of a polling loop upper-cases its key, mostly none.
inline std::string UpperCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}
inline bool SecondCharacterIs(const std::string& key, char code) {
  return key.size() >= 2 && key[1] == code;
}

// Lets the host run between long stretches of work (see Backend::Breathe); keys, frame and a
// waiting clock are left as they are.
inline void LetHostRun(ScreenServices& screen) { screen.backend->Breathe(); }

// Time: the time of day in whole timer ticks, as seconds rounded to hundredths.
// Computes the reading at back-end time `now` and keeps it for the rest of its tick.
float ClockSecondsAt(ScreenServices& screen, double now);
// Inline: the play loop reads the clock three times in every pass, mostly within one tick.
// Now() is read on every call: a back end may take a read as the game watching the clock.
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

// Retrace: one every 1/70 s of the back end's clock.
// The retrace a back-end time falls in, counted from time 0; a time a hair below a retrace's
// start counts as at it.
int RetraceNumber(double time);
// Whether a back-end time falls in a retrace's blanking interval (its first tenth).
bool InRetraceAt(double time);
// The time of the first retrace after time.
double NextRetrace(double time);
bool InVerticalRetrace(ScreenServices& screen);
void WaitForRetraceStart(ScreenServices& screen);
void WaitForRetraceEnd(ScreenServices& screen);
// Waits for the start of a retrace and then for its end, as the two waits above in turn.
void WaitForWholeRetrace(ScreenServices& screen);

// Random numbers in [0, 1).
float RandomReal(ScreenServices& screen);
void SeedRandom(ScreenServices& screen, double seed);

// Text output in the built-in 8x8 font on the graphics screen, or standard output in text mode.
void PrintLine(ScreenServices& screen, std::string_view text);
void SwitchToTextMode(ScreenServices& screen);
void SetTextModeColours(ScreenServices& screen, int foreground, int background);
