// What a window may be asked for when it opens, kept apart from SDL so that tests name it.
#pragma once

// Where the window's pixels are kept: in the window's own framebuffer when it has one, else in
// a texture of SDL's; tests ask for the texture to try that path.
enum class FramebufferChoice { OwnWhereThereIsOne, Texture };
