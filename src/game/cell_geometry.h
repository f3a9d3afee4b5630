// Where the cells of the Board sit on the screen: every cell is 30 by 30 pixels.
#pragma once

// The left screen pixel of column x.
inline int CellLeft(int x) { return 30 * x; }
// The top screen pixel of row y.
inline int CellTop(int y) { return 30 * y - 20; }
