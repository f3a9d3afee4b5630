// The hall of fame beside the game, on a page from pathloom-server: the deal of the day, the day's
// table, and a won session sent for its place. A page from any other server shows none of it.
// Its styles are in hall_of_fame.css; its place is the page's layout's (web/layout.js).
"use strict";

var HallOfFame = (function () {
  const kDealWait = 3000;     // how long the game's start waits for the deal, at most (ms)
  const kTableWait = 5000;
  const kSendWait = 20000;
  const kRefresh = 60000;     // the table is read again this often while the page is visible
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

  // The panel, unseen until the page's layout has placed it, and the page's button that shows it
  // on a page too small to give it its room unasked.
  const panel = Element("aside", "hall-of-fame");
  panel.hidden = true;
  const panelButton = document.getElementById("show-hall-of-fame");
  const dealLine = Element("p", "hall-of-fame-deal");
  const table = Element("table", "hall-of-fame-table");
  // Short enough for one line of the narrowest panel, so that it never outgrows the page's
  // first text as the largest paint.
  const empty = Element("p", "hall-of-fame-empty", "No won game sent yet.");
  empty.hidden = true;
  const status = Element("p", "hall-of-fame-status");
  status.setAttribute("aria-live", "polite");
  const sendButton = Element("button", "hall-of-fame-send");
  sendButton.type = "button";
  sendButton.hidden = true;
  panel.append(Element("h2", null, "HALL OF FAME"), dealLine, table, empty, status, sendButton);

  let deal = null;            // the server's deal of the day: { deal, clock }
  let offline = false;        // the table could not be read at its last try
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
      if (offline) SetStatus("");
      offline = false;
    } catch {
      // The table stays as it was; the game goes on.
      if (status.textContent === "") {
        SetStatus("The hall of fame is offline; the game goes on.");
        offline = true;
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
    if (!retry) panelButton.classList.remove("offered");
  }

  sendButton.addEventListener("click", () => {
    Send();
    // The keyboard goes back to the game.
    document.getElementById("screen").focus();
  });

  // Fills the panel with the deal and its table, kept up to date while the page is visible.
  function ShowDeal() {
    dealLine.textContent = `Deal of ${deal.deal} (UTC)`;
    LoadTable();
    setInterval(() => { if (!document.hidden) LoadTable(); }, kRefresh);
  }

  // A quiet note in the panel's place, when the hall of fame this host had does not answer.
  function ShowOffline() {
    panel.append(Element("p", "hall-of-fame-offline", "hall of fame offline"));
  }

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

  // Where a hall of fame answered once, the page's local storage keeps it: a host that cannot
  // be reached (the page played offline) is one only if it was one before.
  const kAnsweredKey = "pathloom.hallOfFame";

  // Whether this host's hall of fame has answered the page before.
  function AnsweredBefore() {
    try {
      return window.localStorage.getItem(kAnsweredKey) === "answered";
    } catch {
      return false;
    }
  }

  // Keeps that this host's hall of fame has answered.
  function RememberAnswered() {
    try {
      window.localStorage.setItem(kAnsweredKey, "answered");
    } catch {
      // Not kept: an offline visit shows no note.
    }
  }

  // The player's choice of the panel's button (null: the layout decides), and the listener told
  // when it changes.
  let panelWanted = null;
  let changed = () => {};
  panelButton.addEventListener("click", () => {
    panelWanted = panelButton.getAttribute("aria-pressed") !== "true";
    changed();
    document.getElementById("screen").focus();
  });

  // Whether the page keeps a hall of fame (it shows the panel and its button), known once the
  // page's server answered the HEAD or did not, and the deal of the day asked for then.
  let known = null;
  let dealAsked = null;

  return {
    // Starts asking the page's server whether it keeps a hall of fame, and then for its deal of
    // the day, as the page opens.
    Open() {
      const started = performance.now();
      const keeps = KeepsHallOfFame().then((answer) => {
        if (answer) RememberAnswered();
        return answer;
      });
      known = keeps.then((answer) => answer, () => AnsweredBefore());
      known.then((shown) => {
        if (!shown) return;
        document.body.append(panel);
        panelButton.hidden = false;
      });
      dealAsked = keeps.then(async (answer) => {
        // A server without a hall of fame: nothing to show.
        if (!answer) return null;
        const left = Math.max(0, kDealWait - (performance.now() - started));
        const { status: code, body } = await Ask("api/deal", left);
        if (code === 200 && IsDeal(body)) return body;
        throw new Error(`status ${code}`);
      }).catch(async () => {
        if (await known) ShowOffline();
        return null;
      });
      return this;
    },

    // Resolves to whether the page keeps a hall of fame, once that is known.
    Known: () => known,

    // The deal's start clock, or null when there is none; read is how the page gets the text of
    // the session the game records.
    async Deal(read) {
      deal = await dealAsked;
      if (deal === null) return null;
      readSession = read;
      ShowDeal();
      return deal.clock;
    },

    // The player's choice of whether the panel shows, null where it is left to the layout.
    Wanted: () => panelWanted,
    // Calls listener whenever the player chose to show or hide the panel.
    OnChange(listener) { changed = listener; },

    // Shows the panel in the rectangle of the page (CSS pixels) the layout gives it, or hides it.
    Place(box) {
      panel.hidden = box === null;
      panelButton.setAttribute("aria-pressed", String(box !== null));
      if (box === null) return;
      panel.classList.toggle("below", box.y > 0);
      panel.style.left = `${box.x}px`;
      panel.style.top = `${box.y}px`;
      panel.style.width = `${box.width}px`;
      panel.style.height = `${box.height}px`;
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
      panelButton.classList.add("offered");
      SetStatus("");
    },
  };
})();
