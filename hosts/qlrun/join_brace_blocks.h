// join_brace_blocks.h - lets one statement spread over several lines between
// "{" and "}".
#pragma once

namespace qlrun {

// Edits text in place: each brace and each line break inside a block becomes
// a space, so the block reads as one line. Braces, quotes and line breaks
// inside strings and character constants are left alone. Gives false for a
// "}" outside any block and for a "{" inside one (blocks do not nest); a block
// left open runs to the end of the text.
bool join_brace_blocks(char* text);

}  // namespace qlrun
