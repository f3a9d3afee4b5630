// The pictures the game shows, checked at start-up (see shown_pictures.h).
#include "game/shown_pictures.h"

#include "gfx/picture.h"

namespace {

constexpr std::size_t kListedScenarios = 8;

}  // namespace

void CheckPictures(const Game& game) {
  for (const char* name : kFixedPictures) OpenTextFile(ResolvePicturePath(name));
  for (std::size_t k = 1; k <= kListedScenarios; ++k) {
    OpenTextFile(ResolvePicturePath("pic/" + game.tables.ScenarioPicture[k]));
  }
}
