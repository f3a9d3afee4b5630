// Vector picture files: a header, then one drawing-command field per row or column.
#pragma once

#include <string>

#include "platform/machine/screen_services.h"
#include "platform/files/text_file.h"

// The file of a picture name such as "pic\TITLE" or "PIC/ready": name + ".TXT" found in the
// pic/ folder whatever the letter case. Throws FatalError "FILE: file not found" when there is
// none, FILE spelt as the asset folder would spell it ("pic/garden.txt", "pic/TITLE.TXT").
std::string ResolvePicturePath(const std::string& name);
// Opens the picture name (see ResolvePicturePath), draws it at (x, y) and closes it.
void DrawPicture(ScreenServices& screen, const std::string& name, double x, double y);
// Draws a picture file already opened.
void DrawPictureFile(ScreenServices& screen, TextFile& file, double x, double y);
