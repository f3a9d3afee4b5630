// Where everything goes on the page, decided at once for a page's size: the game's 4:3 room, the
// touch controls' two clusters, the page's corner buttons and the hall of fame's panel, none of
// them over another or over the game. The game takes what the others leave it.
"use strict";

var PathloomLayout = (function () {
  const kGap = 8;           // between two keys, two buttons, or a cluster and the game
  const kMargin = 12;       // between the page's edge and what is along it
  const kSmallestKey = 44;  // the least a fingertip needs
  const kLargestKey = 64;
  const kKeysAcross = 12;   // a key is a twelfth of the page's shorter side, within those sizes
  const kButtonWidth = 124; // a corner button ("Leave fullscreen" the longest text)
  const kButtonHeight = 30;
  const kPanelWidth = 220;  // the hall of fame beside a landscape page, at most half of it
  const kPanelLeast = 160;  // and below a portrait page, at least
  // The panel takes its room unless the game would keep less than this share of its width
  // without it; the page's button then shows it on request.
  const kPanelCost = 0.75;

  // A rectangle of the page, in CSS pixels.
  const Rect = (x, y, width, height) => ({ x, y, width, height });
  // How far count things of a size reach with the gaps between them.
  const Span = (count, size) => count * size + (count - 1) * kGap;
  // value held within low and high.
  const Clamp = (value, low, high) => Math.max(low, Math.min(high, value));

  // The largest 4:3 room of the free rectangle (of whole CSS pixels), as near the centre of the
  // page's room (room width by height) as the free rectangle lets it be.
  function GameIn(free, room) {
    const area = PathloomArea.AreaForOutput(Math.floor(free.width), Math.floor(free.height));
    const At = (low, size, whole, own) =>
      Clamp(Math.floor((whole - own) / 2), low, Math.max(low, low + size - own));
    return Rect(At(free.x, free.width, room.width, area.width),
      At(free.y, free.height, room.height, area.height), area.width, area.height);
  }

  // The corner's buttons (inCorner.buttons of them) in rows of at most perRow, and under them
  // the page's status line when it shows (inCorner.status high): the rectangle they take at
  // (x, y).
  function Corner(x, y, { buttons, status }, perRow) {
    const across = Math.max(1, Math.min(buttons, perRow));
    const rows = Math.ceil(buttons / across);
    const height = Span(rows, kButtonHeight) + (status > 0 ? kGap + status : 0);
    return { ...Rect(x, y, Span(across, kButtonWidth), height), across };
  }

  // How many corner buttons go in a row across width.
  const ButtonsAcross = (width) =>
    Math.floor((width - 2 * kMargin + kGap) / (kButtonWidth + kGap));

  // Without touch controls: the corner buttons in a column down the room's right edge...
  function ButtonsBeside(room, inCorner) {
    const corner = Corner(0, kMargin, inCorner, 1);
    corner.x = room.width - kMargin - corner.width;
    const band = corner.width + 2 * kMargin;
    return { corner, game: GameIn(Rect(0, 0, room.width - band, room.height), room) };
  }

  // ... or in a row along its top.
  function ButtonsAbove(room, inCorner) {
    const corner = Corner(0, kMargin, inCorner, ButtonsAcross(room.width));
    corner.x = room.width - kMargin - corner.width;
    const band = corner.height + 2 * kMargin;
    return { corner, game: GameIn(Rect(0, band, room.width, room.height - band), room) };
  }

  // With touch controls, in a room wider than tall: the arrows at the bottom of a column on the
  // left, under the corner buttons, and the other keys in two columns at the bottom right.
  function KeysBeside(room, inCorner, key) {
    const padSize = Span(3, key);
    const corner = Corner(kMargin, kMargin, inCorner, 1);
    if (corner.height + kGap + padSize + 2 * kMargin > room.height) return null;
    const actions = { ...Rect(0, 0, Span(2, key), Span(3, key)), columns: 2 };
    actions.x = room.width - kMargin - actions.width;
    actions.y = room.height - kMargin - actions.height;
    const pad = Rect(kMargin, room.height - kMargin - padSize, padSize, padSize);
    const left = Math.max(padSize, corner.width) + 2 * kMargin;
    const right = actions.width + 2 * kMargin;
    const free = Rect(left, 0, room.width - left - right, room.height);
    return { corner, pad, actions, game: GameIn(free, room) };
  }

  // In a room taller than wide: the game at the top, the corner buttons under it, and the keys
  // along the room's bottom, the arrows on the left and the others in three columns on the right.
  function KeysBelow(room, inCorner, key) {
    const padSize = Span(3, key);
    const actions = { ...Rect(0, 0, Span(3, key), Span(2, key)), columns: 3 };
    const corner = Corner(0, 0, inCorner, ButtonsAcross(room.width));
    const band = corner.height + padSize + kGap + 2 * kMargin;
    const game = GameIn(Rect(0, 0, room.width, room.height - band),
      { width: room.width, height: 0 });
    corner.x = room.width - kMargin - corner.width;
    corner.y = game.y + game.height + kMargin;
    const pad = Rect(kMargin, room.height - kMargin - padSize, padSize, padSize);
    actions.x = room.width - kMargin - actions.width;
    actions.y = pad.y + (padSize - actions.height) / 2;
    return { corner, pad, actions, game, used: game.y + game.height + band };
  }

  // The best of the arrangements for a room: the one whose game is largest.
  function Best(room, touch, inCorner) {
    const key = Clamp(Math.floor(Math.min(room.width, room.height) / kKeysAcross),
      kSmallestKey, kLargestKey);
    const candidates = touch ? [KeysBeside(room, inCorner, key), KeysBelow(room, inCorner, key)]
      : [ButtonsBeside(room, inCorner), ButtonsAbove(room, inCorner)];
    const fitting = candidates.filter((candidate) => candidate !== null);
    return { key, ...fitting.reduce((best, candidate) =>
      candidate.game.width > best.game.width ? candidate : best) };
  }

  // How far down a layout's boxes reach, with a margin below (the keys below the game: how far
  // the game and they need to reach).
  const Used = (laidOut) => laidOut.used ?? Math.ceil(Math.max(...[laidOut.game,
    laidOut.corner, laidOut.pad, laidOut.actions].filter((box) => box !== undefined)
    .map((box) => box.y + box.height))) + kMargin;

  // The page's layout with the panel given its room: beside a landscape page, below a portrait
  // one, where it takes all the game and the controls leave (they are laid out again in the
  // room they use, so that the keys sit right above the panel).
  function WithPanel(width, height, touch, inCorner) {
    if (width >= height) {
      const panelWidth = Math.min(kPanelWidth, Math.floor(width / 2));
      const laidOut = Best({ width: width - panelWidth, height }, touch, inCorner);
      return { ...laidOut, panel: Rect(width - panelWidth, 0, panelWidth, height) };
    }
    const loose = Best({ width, height: height - kPanelLeast }, touch, inCorner);
    const used = Math.min(Used(loose), height - kPanelLeast);
    const laidOut = Best({ width, height: used }, touch, inCorner);
    return { ...laidOut, panel: Rect(0, used, width, height - used) };
  }

  // The layout of a page of width by height CSS pixels. touch: the touch controls show; corner:
  // how many corner buttons show, and the height of the status line under them (0 when it is
  // hidden); hallOfFame: the page keeps a hall of fame, whose panel shows
  // when panelWanted says so or, where it is null, when it leaves the game enough room.
  function Arrange({ width, height, touch, corner, hallOfFame, panelWanted }) {
    const without = { ...Best({ width, height }, touch, corner), panel: null };
    if (!hallOfFame) return without;
    const withPanel = WithPanel(width, height, touch, corner);
    const shown = panelWanted ?? withPanel.game.width >= kPanelCost * without.game.width;
    return shown ? withPanel : without;
  }

  return { Arrange, kButtonWidth, kButtonHeight, kGap };
})();
