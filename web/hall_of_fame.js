// The hall of fame beside the game, on a page from pathloom-server: the deal of the day, the day's
// table, and a won session sent for its place. A page from any other server shows none of it.
"use strict";

var HallOfFame = (function () {
  const kDealWait = 3000;     // how long the game's start waits for the deal, at most (ms)
  const kTableWait = 5000;
  const kSendWait = 20000;
  const kRefresh = 60000;     // the table is read again this often while the page is visible
  const kPanelWidth = 220;    // CSS pixels beside a landscape page
  const kPanelHeight = 200;   // below a portrait page, at least
  const kShown = 10;

  // Asks the page's server; resolves to the answer's status and JSON body (null when the body
  // is no JSON), or rejects when the server cannot be reached in time.
  async function Ask(path, wait, options = {}) {
    const response = await fetch(path, { ...options, signal: AbortSignal.timeout(wait) });
    let body = null;
    try {
      body = await response.json();
    } catch {
      // Not JSON: the status tells.
    }
    return { status: response.status, body };
  }

  const Element = (tag, id, text) => {
    const element = document.createElement(tag);
    if (id) element.id = id;
    if (text) element.textContent = text;
    return element;
  };

  const style = Element("style");
  style.textContent = `
    #hall-of-fame { position: absolute; right: 0; bottom: 0; box-sizing: border-box;
                    padding: 12px; overflow: auto; color: #aaa; background: #000;
                    font: 14px sans-serif; border-left: 1px solid #333; }
    #hall-of-fame.below { border-left: none; border-top: 1px solid #333; }
    #hall-of-fame h2 { margin: 0; font-size: 15px; letter-spacing: 0.1em; color: #ddd; }
    #hall-of-fame-deal { margin: 2px 0 10px; font-size: 12px; }
    #hall-of-fame table { border-collapse: collapse; width: 100%; }
    #hall-of-fame td { padding: 1px 4px; }
    #hall-of-fame td.number { text-align: right; font-variant-numeric: tabular-nums; }
    #hall-of-fame td.name { white-space: pre; width: 100%; }
    #hall-of-fame a { color: #8cf; font-size: 12px; }
    #hall-of-fame-empty { margin: 0; font-size: 12px; }
    #hall-of-fame tr.sent td { color: #ff5; }
    #hall-of-fame-status { margin: 10px 0 0; font-size: 12px; white-space: pre-wrap; }
    #hall-of-fame-send { margin-top: 10px; width: 100%; border: 1px solid #888;
                         background: #222; color: #ddd; font: 13px sans-serif; padding: 6px;
                         cursor: pointer; white-space: normal; }
    #hall-of-fame-send:hover, #hall-of-fame-send:focus-visible { background: #333; }
    #hall-of-fame-offline { position: absolute; left: 8px; bottom: 8px; opacity: 0.35;
                            color: #ddd; font: 12px sans-serif; }`;
  const panel = Element("aside", "hall-of-fame");
  panel.hidden = true;
  const dealLine = Element("p", "hall-of-fame-deal");
  const table = Element("table", "hall-of-fame-table");
  const empty = Element("p", "hall-of-fame-empty", "No one has sent a won game of this deal yet.");
  empty.hidden = true;
  const status = Element("p", "hall-of-fame-status");
  status.setAttribute("aria-live", "polite");
  const sendButton = Element("button", "hall-of-fame-send");
  sendButton.type = "button";
  sendButton.hidden = true;
  panel.append(Element("h2", null, "HALL OF FAME"), dealLine, table, empty, status, sendButton);

  let deal = null;            // the server's deal of the day: { deal, clock }
  let readSession = null;     // gives the recorded session's text
  let sentPlaces = new Set(); // the places the last sent session took, marked in the table
  // The session as it stood when its latest won game took a name: what the button sends, the
  // same text however often a failed send is tried again.
  let offered = null;

  // A deal answer as the server gives it: the date and a start clock within the day.
  function IsDeal(body) {
    return body !== null && typeof body.deal === "string" &&
        /^\d{4}-\d{2}-\d{2}$/.test(body.deal) && Number.isFinite(body.clock) &&
        body.clock >= 0 && body.clock < 86400;
  }

  // Shows the day's table, best first; the places just taken stand out.
  function ShowTable(entries) {
    table.replaceChildren();
    empty.hidden = entries.length > 0;
    for (const { place, score, name, session } of entries) {
      const row = table.insertRow();
      if (sentPlaces.has(place)) row.className = "sent";
      const cells = [[String(place), "number"], [String(score), "number"], [String(name), "name"]];
      for (const [text, kind] of cells) {
        const cell = row.insertCell();
        cell.textContent = text;
        cell.className = kind;
      }
      // Each entry's session can be watched, in a tab of its own: the game here goes on.
      const watchCell = row.insertCell();
      if (typeof session === "string" && /^[0-9a-f]{32}$/.test(session)) {
        const link = Element("a", null, "Watch");
        link.href = Watch.Address(session);
        link.target = "_blank";
        link.rel = "noopener";
        link.setAttribute("aria-label", `Watch ${name}'s ${score}`);
        watchCell.append(link);
      }
    }
  }

  function SetStatus(text) {
    status.textContent = text;
  }

  async function LoadTable() {
    try {
      const { status: code, body } =
          await Ask(`api/top?deal=${encodeURIComponent(deal.deal)}&n=${kShown}`, kTableWait);
      if (code !== 200 || body === null || !Array.isArray(body.entries)) {
        throw new Error(`status ${code}`);
      }
      ShowTable(body.entries);
      if (status.dataset.offline) SetStatus("");
      delete status.dataset.offline;
    } catch {
      // The table stays as it was; the game goes on.
      if (status.textContent === "") {
        SetStatus("The hall of fame is offline; the game goes on.");
        status.dataset.offline = "yes";
      }
    }
  }

  // What the player reads of a refused or failed send.
  function Refusal(code, body) {
    const reason = body !== null && typeof body.error === "string" ? body.error : `status ${code}`;
    if (code === 429 || code === 503) {
      return `The hall of fame is busy (${reason}); try again soon.`;
    }
    return `The hall of fame did not take this session: ${reason}`;
  }

  async function Send() {
    sendButton.disabled = true;
    SetStatus("Sending the session; the server plays it through…");
    let retry = true;
    try {
      const { status: code, body } = await Ask("api/sessions", kSendWait,
        { method: "POST", body: offered, headers: { "Content-Type": "text/plain" } });
      if (code === 200 && body !== null && Array.isArray(body.entries)) {
        retry = false;
        sentPlaces = new Set(body.entries.map(({ place }) => place));
        SetStatus(body.entries.length === 0
          ? "The replay found no won game with a name in this session."
          : body.entries.map(({ place, score, name }) =>
            `${name}: ${score} took place ${place} of the deal of ${deal.deal}.`).join("\n"));
        // The latest win of the session, the one just offered, can be shared with its place.
        if (body.entries.length > 0) {
          Share.Offer(panel, deal.deal, body.entries.at(-1), body.count);
        }
        await LoadTable();
      } else {
        retry = code === 429 || code === 503;
        SetStatus(Refusal(code, body));
      }
    } catch {
      SetStatus("The hall of fame cannot be reached now; the game goes on. Try again later.");
    }
    sendButton.disabled = false;
    sendButton.hidden = !retry;
  }

  sendButton.addEventListener("click", () => {
    Send();
    // The keyboard goes back to the game.
    document.getElementById("screen").focus();
  });

  // Shows the panel and leaves the page to lay the game out beside it.
  function ShowPanel() {
    document.head.append(style);
    document.body.append(panel);
    panel.hidden = false;
    dealLine.textContent = `Deal of ${deal.deal} (UTC)`;
    window.dispatchEvent(new Event("resize"));
    LoadTable();
    setInterval(() => { if (!document.hidden) LoadTable(); }, kRefresh);
  }

  // A quiet note where the hall of fame would be, when its server does not answer.
  function ShowOffline() {
    document.head.append(style);
    document.body.append(Element("div", "hall-of-fame-offline", "hall of fame offline"));
  }

  let dealAsked = null;

  // Whether the page's server keeps a hall of fame: pathloom-server marks every file it serves
  // with kMark, and a HEAD of the page itself succeeds on any server, so a static host is never
  // asked for an API it does not have (its 404 would be an error on the console).
  const kMark = "X-Pathloom-Hall-Of-Fame";
  // Resolves to whether the page's server keeps a hall of fame; rejects when it cannot be
  // reached in time.
  async function KeepsHallOfFame() {
    const response = await fetch(location.href, {
      method: "HEAD", cache: "no-store", signal: AbortSignal.timeout(kDealWait),
    });
    return response.ok && response.headers.has(kMark);
  }

  return {
    // Starts asking the page's server for its deal of the day, as the page opens.
    Open() {
      const started = performance.now();
      dealAsked = KeepsHallOfFame().then(async (keeps) => {
        // A server without a hall of fame: nothing to show.
        if (!keeps) return null;
        const left = Math.max(0, kDealWait - (performance.now() - started));
        const { status: code, body } = await Ask("api/deal", left);
        if (code === 200 && IsDeal(body)) return body;
        ShowOffline();
        return null;
      }).catch(() => {
        ShowOffline();
        return null;
      });
      return this;
    },

    // The deal's start clock, or null when there is none; read is how the page gets the text of
    // the session the game records.
    async Deal(read) {
      deal = await dealAsked;
      if (deal === null) return null;
      readSession = read;
      ShowPanel();
      return deal.clock;
    },

    // Lays the panel out on a page of that size (CSS pixels); the strip it takes at the page's
    // right or bottom. Below the game it takes what the game leaves, or with touchControls only
    // its least, so that the touch controls have the room between.
    LayOut(width, height, touchControls) {
      if (panel.hidden) return { right: 0, bottom: 0 };
      const landscape = width >= height;
      const right = landscape ? Math.min(kPanelWidth, width / 2) : 0;
      const bottom = landscape ? 0 :
        touchControls ? kPanelHeight : Math.max(kPanelHeight, height - width * 3 / 4);
      // The page lays the game out at every frame it draws; the panel's style changes only
      // with the page's size.
      const key = `${right} ${bottom}`;
      if (panel.dataset.laidOut !== key) {
        panel.dataset.laidOut = key;
        panel.classList.toggle("below", !landscape);
        panel.style.top = landscape ? "0" : "auto";
        panel.style.left = landscape ? "auto" : "0";
        panel.style.width = landscape ? `${right}px` : "auto";
        panel.style.height = landscape ? "auto" : `${bottom}px`;
      }
      return { right, bottom };
    },

    // The session holds a new won game with a name: the panel offers to send it.
    // The server keeps each won game once, by the session up to its name, so a longer session
    // sent after a shorter one adds only its later games.
    Offer(score, name) {
      try {
        offered = readSession();
      } catch (error) {
        SetStatus(`The session cannot be read: ${error}`);
        return;
      }
      Share.Withdraw();
      sendButton.textContent = `Send ${name}'s ${score} to the hall of fame`;
      sendButton.hidden = false;
      sendButton.disabled = false;
      SetStatus("");
    },

    // The text of the session recorded so far; null when the page plays no deal.
    Session() {
      return readSession === null ? null : readSession();
    },
  };
})();
