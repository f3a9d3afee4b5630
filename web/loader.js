// The page's loading: the game's code and assets fetched at once with their progress on the
// page, every failure while loading shown in the page's failure display with what to do, and the
// service worker that keeps the site for offline play.
"use strict";

var PathloomLoader = (function () {
  // The page's loading and failure display, and whether it shows a failure (which stays).
  const message = document.getElementById("message");
  let failed = false;

  // The failure display: the text in red in place of the screen, for good.
  function ShowFailure(text) {
    failed = true;
    message.textContent = text;
    message.className = "failure";
    message.setAttribute("role", "alert");
    message.hidden = false;
  }

  // A file of the site's that did not arrive: what failed, and what to do about it (a server
  // that answered lacks the file; otherwise the connection or a blocker kept it away).
  function FileFailed(name, why, answered) {
    ShowFailure(`PATHLOOM stopped: ${name} could not be loaded (${why}). ` + (answered ?
      "Reload the page; if this stays, the site is missing the file: tell whoever keeps it." :
      "Check the connection and anything that blocks a page's files (a content blocker, a " +
      "firewall), then reload the page."));
  }

  // A part that did not arrive, or that the page's content security policy refused to run.
  function PartFailed({ part, why, answered, policy }) {
    if (!policy) {
      FileFailed(part.name, why, answered);
      return;
    }
    ShowFailure(`PATHLOOM stopped: the page's content security policy does not let ${part.name} ` +
      "run. Tell whoever keeps the site: the policy's script-src needs 'wasm-unsafe-eval'.");
  }

  // The file's own name in a URL (the content-hashed name the site serves it under).
  const FileName = (url) => decodeURIComponent(new URL(url, location.href).pathname
    .split("/").pop());

  // A script of the page's that cannot load (missing, blocked) fires its error on the element.
  window.addEventListener("error", (event) => {
    if (event.target instanceof HTMLScriptElement) {
      FileFailed(FileName(event.target.src), "missing on the server, or blocked", false);
    }
  }, true);

  // The game's files, as the page names them (data-file) with their sizes in bytes (data-size),
  // among the files its head preloads (PathloomFilesRequested says when).
  const gameFiles = document.getElementById("game-files").content;
  const FileLink = (name) => gameFiles.querySelector(`link[data-file="${name}"]`);
  const Address = (link) => new URL(link.getAttribute("href"), document.baseURI).href;
  const kParts = ["pathloom.wasm", "pathloom.data"].map((name) => {
    const link = FileLink(name);
    return { name, url: Address(link), size: Number(link.dataset.size) || 0, received: 0 };
  });
  // The game's script, preloaded by the page and run once the assets are in.
  const script = Address(FileLink("pathloom.js"));

  // How much of the game's files has come, on a line of its own below "Loading PATHLOOM…" (which
  // stays as it is, the page's first and largest text).
  const progress = document.createElement("div");
  progress.id = "progress";

  // Shows the bytes come so far of all the parts, and the share of their total.
  function ShowProgress() {
    if (failed) return;
    const total = kParts.reduce((sum, part) => sum + part.size, 0);
    const received = kParts.reduce((sum, part) => sum + part.received, 0);
    const KB = (bytes) => Math.round(bytes / 1024);
    progress.textContent = `${KB(received)} of ${KB(total)} KB ` + (received >= total ?
      "in, starting" : `(${Math.floor(100 * received / total)} %)`);
    if (!progress.isConnected) message.append(progress);
  }

  // When the page's head has preloaded the game's files; where its script could not run (a
  // content security policy that forbids inline scripts), this script fetches them itself.
  const filesRequested = typeof PathloomFilesRequested === "object" ? PathloomFilesRequested :
    Promise.resolve();

  // The body of a part as a stream that counts its bytes (after any decompression) as they come:
  // the page's preload of it, once that has begun.
  async function Fetch(part) {
    await filesRequested;
    let response;
    try {
      response = await fetch(part.url, { credentials: "same-origin" });
    } catch {
      throw { part, why: "the network failed, or something blocked it" };
    }
    if (!response.ok) {
      throw { part, answered: true, why: `HTTP ${response.status}${response.statusText ?
        " " + response.statusText : ""}` };
    }
    return response.body.pipeThrough(new TransformStream({
      transform(chunk, controller) {
        part.received += chunk.byteLength;
        ShowProgress();
        controller.enqueue(chunk);
      },
    }));
  }

  // A body that breaks off (the connection lost halfway) or is not what the part should be, or
  // code the page's content security policy does not let compile (each browser says so in its
  // own words, all naming the policy or the source it lacks).
  const kPolicyRefusal = /content security policy|\bCSP\b|unsafe-eval/i;
  const Broken = (part) => (error) => {
    const answered = error instanceof WebAssembly.CompileError;
    if (answered && kPolicyRefusal.test(error.message)) throw { part, policy: true };
    throw { part, answered, why: answered ? "what arrived is not a WebAssembly module" :
      "the download broke off" };
  };

  // Refuses a page that cannot load the game, else fetches the parts and starts the game.
  function Load() {
    if (location.protocol === "file:") {
      ShowFailure("PATHLOOM stopped: the page was opened as a file (file://), from where " +
        "browsers do not let it load the game. Serve its folder over HTTP (scripts/web.sh " +
        "serves build/web/ at http://127.0.0.1:8000/) and open the page from there.");
      return;
    }
    if (typeof WebAssembly !== "object") {
      ShowFailure("PATHLOOM stopped: this browser cannot run WebAssembly (it lacks it, or it " +
        "is switched off). Open the page in a current browser with WebAssembly on.");
      return;
    }
    ShowProgress();
    const [wasm, data] = kParts;
    // The code compiles while it downloads.
    const compiled = Fetch(wasm).then((body) => WebAssembly.compileStreaming(
      new Response(body, { headers: { "Content-Type": "application/wasm" } }))
      .catch(Broken(wasm)));
    const assets = Fetch(data).then((body) => new Response(body).arrayBuffer()
      .catch(Broken(data)));
    // Resolves once the page's own scripts (page.js, which makes Module) have run: this one
    // runs deferred, as they do, before the document's DOMContentLoaded.
    const pageReady = new Promise((resolve) => {
      document.addEventListener("DOMContentLoaded", resolve, { once: true });
    });
    // The game starts once its assets are in and the page's own scripts have run; it takes the
    // code compiled above when it is ready.
    Promise.all([assets, pageReady]).then(([buffer]) => {
      if (failed || typeof Module !== "object") return;
      Module.getPreloadedPackage = () => buffer;
      // With a status hook set, emscripten starts the program in a task of its own after the
      // runtime's set-up, which splits the start-up's long stretch of work in two. Its status
      // texts are not shown: the page's progress says it all.
      Module.setStatus = () => {};
      Module.instantiateWasm = (imports, receive) => {
        compiled.then((module) => WebAssembly.instantiate(module, imports).then(receive,
          (error) => ShowFailure(`PATHLOOM stopped: pathloom.wasm cannot start here (${error}). ` +
            "Reload the page; if this stays, open it in a current browser.")), () => {});
        return {};
      };
      const element = document.createElement("script");
      element.src = script;
      document.body.append(element);
    }, PartFailed);
    compiled.catch(PartFailed);
  }

  // After the first visit the service worker serves the whole site, one build's files together,
  // so that the game plays offline.
  function KeepOffline() {
    if (!("serviceWorker" in navigator) || location.protocol === "file:") return;
    window.addEventListener("load", () => {
      navigator.serviceWorker.register("sw.js").catch((error) => {
        console.warn(`PATHLOOM will not play offline: ${error}`);
      });
    });
  }

  Load();
  KeepOffline();
  return { showFailure: ShowFailure };
})();
