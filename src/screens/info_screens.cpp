// The about screen, the two pages of how to play, and the farewell that ends the program.
#include "screens/info_screens.h"

#include <initializer_list>
#include <string>

#include "game/blinds_wipe.h"
#include "game/character.h"
#include "gfx/draw_commands.h"
#include "gfx/vector_font.h"
#include "platform/machine/fatal_error.h"
#include "platform/machine/rounding.h"
#include "screens/credits.h"
#include "screens/title_plate.h"

namespace {

// Shows pages of fixed text and drawings: the about screen and the two how-to-play pages each wipe
// the area, draw a title plate and their contents, and wait for a key. Boldness and text colour
// stay set in game from one call to the next, so each page sets them again wherever its style
// changes. The farewell works differently: it leaves graphics for the text screen, prints its
// lines and throws ProgramExit, so it does not return to its caller.
struct PlacedLine {
  float X, Y;
  // Not owned: the text must stay valid until DrawPlacedLines returns.
  const char* Text;
};

// Lines of text each at its own place, all in one colour, plain or bold.
void DrawPlacedLines(Game& game, float bold, float colour,
                     std::initializer_list<PlacedLine> lines) {
  game.text.TextBold = bold;
  SetTextColour(game, colour);
  for (const PlacedLine& line : lines) {
    SetTextPosition(game, line.X, line.Y);
    DrawText(game, line.Text);
  }
}

void HowToPlayFirstPage(Game& game) {
  BlindsWipe(game, 0);
  DrawTitlePlate(game, 18, 10, "HOW TO PLAY?", 100);
  SetTextColour(game, 0);
  DrawShadowText(game, 126, 161, "NEXT PAGE >", 15);
  game.text.TextBold = 0;
  SetTextColour(game, 1);
  // The first lines start at x 44 to leave room for the character pasted at (20, 35). A DrawText
  // without a new position carries on from where the one before left off.
  SetTextPosition(game, 44, 38);
  DrawText(game, "When the countdown ends, guide");
  DrawText(game, "your character from the starting");
  SetTextPosition(game, 20, 60);
  DrawText(game, "tile to the exit tile and gain points");
  DrawText(game, "in your journey. Each tile you passes");
  DrawText(game, "through will earn you 10 points");
  // For a random value from 0 to 1 this gives 1 to 10: 0.5 makes 4.5, which rounds to the even 4,
  // so r is 5. The two end values come up half as often as the others. Keeping r shows the same
  // character in the text and on the route.
  const int r = RoundHalfEven(RandomReal(game) * 9.0) + 1;
  PasteCharacter(game, r, 20, 35);
  const Sprites& sprites = game.sprites;
  PasteBlock(game, 40, 110, sprites.StartMarkerImage, PasteMode::Copy);
  PasteBlock(game, 60, 110, sprites.TileImages[1], PasteMode::Copy);
  PasteBlock(game, 90, 110, sprites.TileImages[1], PasteMode::Copy);
  PasteBlock(game, 120, 110, sprites.TileImages[3], PasteMode::Copy);
  PasteBlock(game, 150, 110, sprites.TileImages[10], PasteMode::Copy);
  // The frame runs from (39, 109) to (180, 140), just outside the tiles, with top and right in 15
  // and bottom and left in 0.
  PlotPixel(game, 39, 109);
  DrawCommands(game, "c15 r141 d31 c0 l141 u31");
  PasteCharacter(game, r, 42, 115);
  // Cut the third cell of the route into stripes of background.
  SpriteBlock stripe(70);
  // Two columns by 35 rows make the 70 pixels of stripe. They are taken left of the frame and
  // reach past its top and bottom, so the eight pastes cut the frame lines as well.
  CaptureBlock(game, 30, 108, 31, 142, stripe);
  for (int x = 90; x <= 118; x += 4) PasteBlock(game, x, 108, stripe, PasteMode::Copy);
  PlotPixel(game, 65, 121);
  // The arrow closes on its start, then bf2 steps inside to fill with 40 up to the border colour
  // 112. The outline is retraced in 0 afterwards, since the fill needs an unbroken border in 112.
  DrawCommands(game, "c112 r80 u4 f7 g7 u4 l80 u6 bf2 p40,112");
  PlotPixel(game, 65, 121);
  DrawCommands(game, "c0 r80 u4 f7 g7 u4 l80 u6");
  WaitKey(game);
}

void HowToPlaySecondPage(Game& game) {
  BlindsWipe(game, 0);
  DrawTitlePlate(game, 18, 10, "HOW TO PLAY?", 100);
  DrawPlacedLines(game, 1, 4,
                  {{25, 35, "ARROW KEYS"}, {25, 70, "SPACE"}, {25, 105, "ENTER"}, {25, 130, "ESC"}});
  DrawPlacedLines(game, 0, 1,
                  {{35, 45, "Move the tile cursor to navigate"},
                   {35, 55, "around the map."},
                   {35, 80, "Shift the tile to fill in the"},
                   {35, 90, "empty space on the map"},
                   {35, 115, "Rotate the tile clock-wise"},
                   {35, 138, "Cancel the game (if you are that"},
                   {35, 150, "desperate enough!)"}});
  // DrawPlacedLines left the text plain, so bold has to be set again.
  game.text.TextBold = 1;
  SetTextColour(game, 0);
  DrawShadowText(game, 138, 161, "GOT IT? >", 15);
  WaitKey(game);
}

}  // namespace

void ShowAbout(Game& game) {
  BlindsWipe(game, 0);
  // Width 0 sizes the plate to its label.
  DrawTitlePlate(game, 18, 10, "ABOUT PATHLOOM", 0);
  DrawPlacedLines(game, 1, 4,
                  {{21, 40, "IDEA,GRAPHICS,PROGRAMMING"},
                   {21, 70, "EMAIL ME AT"},
                   {21, 100, "VISIT MY HOMEPAGE AT"}});
  DrawPlacedLines(game, 0, 1,
                  {{51, 53, kCreditLine},
                   {51, 83, kEmailLine},
                   {51, 113, kWebLine},
                   {25, 123, kSecondWebLine}});
  PlotPixel(game, 177, 120);
  // The b moves step without drawing, which separates the strokes into small shapes running right
  // from (177, 120).
  DrawCommands(game,
               "c4 nr2 d2 r2 d2 l2 br4 u4r2d4l2 br4 u4r2d4l2 br4 u4 f4 u4 br2 d2 bd2 d0");
  WaitKey(game);
}

void ShowHowToPlay(Game& game) {
  HowToPlayFirstPage(game);
  HowToPlaySecondPage(game);
}

void ShowExitScreen(Game& game) {
  ClearScreen(game);
  SwitchToTextMode(game);
  const std::string lines[] = {"Thanx for playing this game!",
                               "",
                               kCreditLine,
                               "",
                               kEmailLine,
                               "",
                               kWebLine,
                               std::string(11, ' ') + kSecondWebLine,
                               "",
                               "Nuff said! Have a nice day ^_^"};
  for (const std::string& line : lines) PrintLine(game, line);
  SetTextModeColours(game, 7, 0);
  // An exception rather than a direct exit, so destructors run on the way up to the handler.
  throw ProgramExit{0};
}
