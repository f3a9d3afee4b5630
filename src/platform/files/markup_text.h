// Text bound for HTML or SVG: whatever bytes a name or a label holds, shown as text.
#pragma once

#include <string>
#include <string_view>

// Text made safe inside HTML or XML text and quoted attributes: & < > " ' as character
// references, every other byte as it is.
std::string MarkupEscaped(std::string_view text);
